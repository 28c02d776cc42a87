// Whether a run of tokens reads as a Puerto Rico urbanization name.
#include <cstdlib>
#include <cstring>

#include "matching/delivery_parse.h"
#include "matching/pr_urbanization_numbers.h"
#include "matching/thread_record.h"

namespace {

// Token 0 has no word before it, so the guard keeps tokens[t - 1] in range. City, preceding word
// and number must all equal one row exactly.
bool listed_number(const thread_record& r, int t) {
  if (t == 0) return false;
  for (const pr_urbanization_number& row : pr_urbanization_numbers) {
    if (std::strcmp(row.city, r.work_cz.city_name) == 0 && std::strcmp(row.before, r.tokens[t - 1].text) == 0 &&
        std::strcmp(row.number, r.tokens[t].text) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

int pr_urbanization_words(thread_record& r, int first, int last) {
  if (first < 0 || first > last || last >= r.analysis.token_count) return 0;
  if (first == last && r.tokens[first].pr_flags != 0) return 1;
  unit_reading units;
  int used = 0;
  // A run that unit_parse uses up whole is a unit, not a name.
  if (unit_parse(r, units, first, last, &used) > 0 && used == last - first + 1) return 0;
  for (int t = first; t <= last; ++t) {
    const input_token& tok = r.tokens[t];
    if (tok.kind <= 0) continue;
    // A number may only close the name, ending its line after at least one word: LAS 500 passes in
    // ARROYO by its row, a 5 needs none.
    if (tok.line_last == 0 || t == first) return 0;
    if (tok.kind == KIND_DIGITS && std::strtol(tok.text, nullptr, 10) >= 6 && !listed_number(r, t)) return 0;
    if (tok.kind == KIND_MIXED && !listed_number(r, t)) return 0;
  }
  return 1;
}
