// The draw of perturb: N truth lines, 0 to 3 kinds each, the list and the
// expectations written, and the records counted per kind.
//
// Draw of one record, from one generator seeded with the seed (the same
// seed and truth give the same files):
//   1. the class of truth line: point 85 %, default 5 %, nonpoint 5 %,
//      lacs 5 % (a class the truth lacks gives a point);
//   2. the kinds: each kind, in an order drawn anew, is wanted with its
//      rate, unless 3 are wanted or it conflicts with one wanted;
//   3. the line: from the lines of the class that the rarest wanted kind
//      applies to, the first of 64 draws that every wanted kind applies
//      to; when none does, the last wanted kind is dropped and the line
//      drawn again. A kind that no line of the class takes (a unit of a
//      nonpoint) moves the record to the points;
//   4. the kinds applied in table order, then the expectation decided.
//
// Thread-safety: no shared state; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/perturb/expectation.h"
#include "tools/perturb/perturb_kinds.h"

struct perturb_options {
  int64_t count = 0;
  uint64_t seed = 1;
  std::map<std::string, double> rates;  // kind -> share; every kind of the table but none
  bool keep_records = false;            // also return the records (perturb_output::records)
};

// The table's default rates (the "--mix default"), none excluded.
std::map<std::string, double> default_rates();

// Parses "KIND=P,KIND=P" into rates (P from 0 to 1); kinds not named keep
// their rate in *rates (perturb starts --rates from the clean mix). Returns what is wrong ("unknown kind X", "bad rate
// for X"), or an empty text.
std::string parse_rates(const std::string& text, std::map<std::string, double>* rates);

// The mix of that name: "default", "clean" (every rate 0: kind none only).
// False for another name.
bool mix_rates(const std::string& name, std::map<std::string, double>* rates);

struct perturb_output {
  std::vector<std::string> list_lines;    // kListColumns, then one line per record
  std::vector<std::string> expect_lines;  // kExpectColumns, then one line per record
  std::map<std::string, int64_t> records_per_kind;  // every kind of the table; none: records without a kind
  std::vector<perturbed_record> records;            // with keep_records: each record as written
};

// Draws options.count records from `rows` (not empty).
perturb_output run_perturb(const std::vector<truth_row>& rows, const kind_context& context,
                           const perturb_options& options);

// The non-postal names of each city of the truth: the aliases of the city
// in the places file us-cities-aliases.csv that are not a postal city of
// the state, not "URB ..." and at most 28 characters.
std::string read_city_aliases_file(const std::string& path, const street_index& index, city_alias_map* aliases);
