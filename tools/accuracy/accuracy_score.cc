/*
 * Turns result lines and expectations into outcomes, counts and the texts of the report, results
 * and misses. parse_result_line takes a line apart and score weighs it against one record; tally
 * and format_misses both go through score, so the counts and the listed misses follow the same
 * rules. format_report works from the finished tally alone, while format_results copies lines
 * without scoring them. Results and failed flags are indexed in step with the records and must be
 * as long as the list.
 */
#include "tools/accuracy/accuracy_score.h"

#include <algorithm>
#include <cstdio>

#include "tools/perturb/perturb_kinds.h"
#include "common/split_fields.h"

namespace {

bool all_digits(std::string_view text) {
  // The empty test is needed because all_of is true for an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of "NAME=" among the blank-separated words of RESULT.
std::string tag(std::string_view result, std::string_view name) {
  for (std::size_t start = 0; start < result.size();) {
    std::size_t end = result.find(' ', start);
    if (end == std::string_view::npos) end = result.size();
    const std::string_view word = result.substr(start, end - start);
    // The '=' must directly follow the name, so "D" finds "D=123" but not "DX=123". The size test
    // comes first because it keeps the index within the word.
    if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == '=') {
      return std::string(word.substr(name.size() + 1));
    }
    start = end + 1;
  }
  return "";
}

// Indexed by the value of outcome, so the order must match the enum.
const char* const kOutcomeNames[] = {"right", "wrong", "uncoded", "overcoded", "either", "failed"};

// An empty list, or one with only "either" records, has nothing scored; it shows 0 instead of
// dividing by zero.
double percent(long part, long whole) { return whole == 0 ? 0.0 : 100.0 * double(part) / double(whole); }

}  // namespace

bool parse_result_line(std::string_view line, result_fields* out) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  const std::vector<std::string> texts = split_tabs(line);
  if (texts.size() != 4) return false;
  result_fields f;
  const std::string& result = texts[0];
  // Without a blank, find returns npos and the whole text becomes the category.
  f.category = result.substr(0, result.find(' '));
  const std::string last = texts[3];
  // "SPRINGFIELD IL 62704-1234" gives "62704-1234"; a text without a blank is taken whole. The
  // view points into last, which must therefore outlive it.
  const std::string_view code = std::string_view(last).substr(last.rfind(' ') == std::string::npos ? 0 : last.rfind(' ') + 1);
  // Five digits, a dash and four digits. Any other form, except a bare five-digit ZIP, leaves both
  // fields empty and so counts as not coded.
  if (code.size() == 10 && code[5] == '-' && all_digits(code.substr(0, 5)) && all_digits(code.substr(6))) {
    f.zip = code.substr(0, 5);
    f.addon = code.substr(6);
  } else if (code.size() == 5 && all_digits(code)) {
    f.zip = code;
  }
  // "D=123" gives "12"; without D= the delivery point stays empty.
  f.dp = tag(result, "D").substr(0, 2);  // D= ends with the check digit
  const std::string footnotes = tag(result, "F");
  f.dpv = footnotes.empty() ? 'N' : footnotes[0];
  *out = f;
  return true;
}

outcome score(const accuracy_record& r, const std::string* result, bool* dpv_right) {
  *dpv_right = false;
  // Tested before the result is looked at, so an "either" record without a line counts as either,
  // not failed.
  if (r.expect == "either") return outcome::either;
  result_fields f;
  // A line that does not parse is treated like a missing one.
  if (result == nullptr || !parse_result_line(*result, &f)) return outcome::failed;
  // Only an add-on makes a result coded; a ZIP alone is right for "nocode" and uncoded where a
  // ZIP+4 was expected.
  const bool coded = !f.addon.empty();
  if (r.expect == "nocode") return coded ? outcome::overcoded : outcome::right;
  *dpv_right = !r.dpv.empty() && f.dpv == r.dpv[0] && (r.dp.empty() || f.dp == r.dp);
  if (r.addon.empty()) return coded ? outcome::wrong : outcome::right;  // a nonpoint: its ZIP alone
  if (!coded) return outcome::uncoded;
  return f.zip == r.zip && f.addon == r.addon ? outcome::right : outcome::wrong;
}

accuracy_tally tally(const std::vector<accuracy_record>& records, const std::vector<std::string>& results,
                     const std::vector<bool>& failed) {
  accuracy_tally t;
  const auto count = [](kind_tally& k, outcome o, bool dpv, bool code) {
    ++k.records;
    // The cells stand in the order of the outcome enum, whose value picks the one to raise; a new
    // outcome needs its place in both.
    long* cells[] = {&k.right, &k.wrong, &k.uncoded, &k.overcoded, &k.either, &k.failed};
    ++*cells[static_cast<int>(o)];
    if (dpv) ++k.dpv_right;
    // The divisor of dpv_agreement. Failed "code" records count here too and lower the percentage.
    if (code && o != outcome::either) ++k.code_scored;
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    const accuracy_record& r = records[i];
    bool dpv = false;
    const outcome o = score(r, failed[i] ? nullptr : &results[i], &dpv);
    // A record with two kinds is counted in two rows, so the kind rows can add up to more than
    // "all".
    for (const std::string& kind : r.kinds) count(t.kinds[kind], o, dpv, r.expect == "code");
    count(t.all, o, dpv, r.expect == "code");
  }
  for (const perturb_kind& k : perturb_kinds()) {
    // Looks with count because operator[] would create an empty row for each kind the list lacks.
    if (t.kinds.count(std::string(k.name)) != 0) t.kind_order.emplace_back(k.name);
  }
  for (const auto& [name, k] : t.kinds) {
    // Kinds unknown to the table follow, sorted by name because the map iterates in key order.
    if (find_kind(name) == nullptr) t.kind_order.push_back(name);
  }
  return t;
}

std::string format_report(const accuracy_tally& t, double seconds, bool tsv) {
  const kind_tally& a = t.all;
  // Of 100 records with 20 "either" and 60 right, 80 are scored and the agreement is 75.00%.
  // Failed records stay in the divisor.
  const long scored = a.records - a.either;
  char line[512];
  std::snprintf(line, sizeof line,
                "records %ld scored %ld zip4_agreement %.2f%% dpv_agreement %.2f%% false_zip4 %ld failed %ld "
                "seconds %.1f addr_per_s %.0f\n",
                a.records, scored, percent(a.right, scored), percent(a.dpv_right, a.code_scored),
                a.wrong + a.overcoded, a.failed, seconds, seconds > 0 ? double(a.records) / seconds : 0.0);
  std::string out = line;
  const char* s = tsv ? "\t" : " ";
  std::snprintf(line, sizeof line, "kind%srecords%sright%swrong%suncoded%sovercoded%seither%sdpv_right\n", s, s, s, s,
                s, s, s);
  out += line;
  const auto row = [&](const std::string& name, const kind_tally& k) {
    std::snprintf(line, sizeof line, "%s%s%ld%s%ld%s%ld%s%ld%s%ld%s%ld%s%ld\n", name.c_str(), s, k.records, s, k.right,
                  s, k.wrong, s, k.uncoded, s, k.overcoded, s, k.either, s, k.dpv_right);
    out += line;
  };
  // at() cannot miss here, because tally takes the names in kind_order from the keys of the same
  // map.
  for (const std::string& name : t.kind_order) row(name, t.kinds.at(name));
  row("all", a);
  return out;
}

std::string format_results(const std::vector<accuracy_record>& records, const std::vector<std::string>& results,
                           const std::vector<bool>& failed) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    out += records[i].id + "\t" + (failed[i] ? "failed" : results[i]) + "\n";
  }
  return out;
}

std::string format_misses(const std::vector<accuracy_record>& records, const std::vector<std::string>& results,
                          const std::vector<bool>& failed) {
  // Thirteen columns: nine written here, and the last four filled by the result line, which brings
  // its own TABs.
  std::string out = "id\toutcome\tkinds\texpect\tzip\taddon\tdp\tdpv\tinput\tresult\textra\tdelivery\tlast\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const accuracy_record& r = records[i];
    bool dpv = false;
    const outcome o = score(r, failed[i] ? nullptr : &results[i], &dpv);
    // A right ZIP+4 is still listed when its DPV letter or delivery point differs. This applies to
    // "code" only, since score leaves dpv_right false for a right "nocode" record.
    const bool dpv_miss = o == outcome::right && r.expect == "code" && !dpv;
    if ((o == outcome::right && !dpv_miss) || o == outcome::either) continue;
    std::string kinds, input;
    for (const std::string& k : r.kinds) kinds += (kinds.empty() ? "" : ",") + k;
    for (const std::string& l : r.lines) input += (input.empty() ? "" : "::") + l;
    // Three TABs make four empty texts, so a failed record's row keeps all thirteen columns.
    std::string result = failed[i] ? "\t\t\t" : results[i];
    // An LF kept from the result line would leave a blank line after the row.
    if (result.ends_with('\n')) result.pop_back();
    out += r.id + "\t" + (dpv_miss ? "dpv" : kOutcomeNames[static_cast<int>(o)]) + "\t" + kinds + "\t" + r.expect + "\t" + r.zip + "\t" +
           r.addon + "\t" + r.dp + "\t" + r.dpv + "\t" + input + "\t" + result + "\n";
  }
  return out;
}
