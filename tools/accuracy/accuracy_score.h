// Scoring a burst result line against an expectation, and the accuracy
// report.
//
// From the result line ("RESULT\tEXTRA\tDELIVERY\tLAST", server/reply_forms.h):
// the category (RESULT's first word), the ZIP and add-on (LAST's last
// word, "ZIP" or "ZIP-ADDON"), the delivery point (the two digits of D=
// before its check digit) and the DPV letter
// (the first character of F=; a result without F= confirms no point and
// counts as N).
//
// Outcomes:
//   | outcome   | when                                                   |
//   |-----------|--------------------------------------------------------|
//   | right     | code: the expected ZIP+4 (a nonpoint: no ZIP+4);       |
//   |           | nocode: no ZIP+4 given                                 |
//   | wrong     | code: a ZIP+4 other than the expected (a nonpoint: any)|
//   | uncoded   | code: a ZIP+4 expected, none given                     |
//   | overcoded | nocode: a ZIP+4 given                                  |
//   | either    | either: not scored                                     |
//   | failed    | no result reached; scored, never right                 |
// dpv_right: a scored code expectation whose DPV letter, and delivery
// point when one is expected, the result gives: the delivery point is
// scored with the point, the ZIP+4 alone in right and wrong.
// false_zip4: wrong + overcoded, the ZIP+4 given that the universe does not
// support.
//
// Thread-safety: pure functions; any thread.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/accuracy/accuracy_input.h"

struct result_fields {
  std::string category, zip, addon, dp;
  char dpv = 'N';
};

// The fields of one result line (with or without its LF); false when it
// has not four TAB-separated texts.
bool parse_result_line(std::string_view line, result_fields* out);

enum class outcome { right, wrong, uncoded, overcoded, either, failed };

// result: the record's result line, or nullptr when none was reached.
outcome score(const accuracy_record& r, const std::string* result, bool* dpv_right);

struct kind_tally {
  long records = 0, right = 0, wrong = 0, uncoded = 0, overcoded = 0, either = 0, failed = 0, dpv_right = 0,
       code_scored = 0;
};

struct accuracy_tally {
  std::vector<std::string> kind_order;  // rows in order
  std::map<std::string, kind_tally> kinds;
  kind_tally all;
};

// Counts every record in each of its kinds' rows and once in "all".
// results[i] is records[i]'s line; failed[i] true when it has none.
accuracy_tally tally(const std::vector<accuracy_record>& records, const std::vector<std::string>& results,
                     const std::vector<bool>& failed);

// The report: line 1 ("records %d scored %d zip4_agreement %.2f%% ..."),
// then the header "kind records right wrong uncoded overcoded either
// dpv_right", one row per kind in the kinds table's order (others after,
// by name), then "all"; blank-separated, or TAB-separated with tsv.
std::string format_report(const accuracy_tally& t, double seconds, bool tsv);

// The misses file: a header, then one line per scored record that is not
// right, or right with another DPV letter or delivery point (outcome
// "dpv"): id, outcome, kinds, the expectation, the input lines joined by
// "::" and the result line (its four texts; empty when failed).
std::string format_misses(const std::vector<accuracy_record>& records, const std::vector<std::string>& results,
                          const std::vector<bool>& failed);

// The results file: "id<TAB>result line" per record ("failed" for none),
// to compare two runs line by line.
std::string format_results(const std::vector<accuracy_record>& records, const std::vector<std::string>& results,
                           const std::vector<bool>& failed);
