/*
 * Finds the street rows of a military unit name and turns each usable row into a candidate.
 * unit_name tries the token windows of military_windows, and the first one that names streets
 * leaves its rows waiting; query_military then marks those tokens, reads the rows and evaluates
 * the candidates. The steps share the state of one thread_record, so the count, the reading and
 * the evaluation have to run in this order.
 */
#include "matching/military_search.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "matching/candidate_eval.h"
#include "matching/delivery_parse.h"
#include "matching/query_rows_reader.h"
#include "matching/record_candidate.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"
#include "refdata/name_search.h"

namespace {

constexpr const char* kWhere = "query_military()";
constexpr std::size_t UNIT_NAME_MAX = 64;
constexpr int STREETS_WAITING = 1;  // Apc2StrCount left the street rows' statement
enum military_column { MIL_NAME, MIL_RNG, MIL_STREET, MIL_ZIP, MIL_COLUMNS };

void drop_default_mark(candidate_address& a) {
  char* d = std::strchr(a.z4_notes, 'D');
  // Moves the rest with its terminator, so "XDY" becomes "XY"; just the first D goes.
  if (d != nullptr) std::memmove(d, d + 1, std::strlen(d + 1) + 1);
}

// The window that names streets, its rows' statement waiting; first -1
// when none does or a lookup failed.
military_window unit_name(thread_record& r) {
  const delivery_forms& f = r.analysis.forms;
  const int box = f.military_number;
  const bool marker = box > 0 && r.tokens[box].text[0] != '#';
  military_window windows[2];
  const int n = military_windows(r.analysis.delivery_last, box, marker, windows);
  const cityzip_record& cz = r.search.search_cz;
  for (int i = 0; i < n; ++i) {
    char name[UNIT_NAME_MAX + 1];
    if (!join_tokens(r, windows[i].first, windows[i].last, name, sizeof name)) continue;  // too long to search
    const int count = Apc2StrCount(name, cz.city_key, record_city_list(r));
    if (count < 0) {
      r.data_failure = 1;  // logged by the count
      break;
    }
    // Returns at once, since the caller reads the rows this count left waiting.
    if (count == STREETS_WAITING) return windows[i];
  }
  return {};
}

}  // namespace

int military_windows(int delivery_last, int box, bool box_marker, military_window (&out)[2]) {
  // UNIT 2050 BOX 4190 has box 3 and its own marker, giving 1; with #4190 joined, box is 2 and the
  // result is 1 again.
  const int last = box < 0 ? delivery_last : box - (box_marker ? 2 : 1);
  if (last < 0) return 0;
  out[0] = {0, last};
  // For two tokens the second window would repeat the first, and for one it would start at -1.
  if (last < 2) return 1;
  out[1] = {last - 1, last};
  return 2;
}

int query_military(thread_record& r) {
  record_usage_scope usage(r);
  const delivery_forms& f = r.analysis.forms;
  if (record_form_start(r, TYPE_MILITARY, "", f.military_first, f.military_last) > RECORD_POINTS_MAX) return 0;
  const military_window w = unit_name(r);
  if (w.last < 0) return 0;
  usage_positions& p = r.search.positions;
  for (int t = w.first; t <= w.last; ++t) {
    // A position already marked keeps its value.
    if (p.taken[t] == 0) p.taken[t] = 1;
  }
  (void)record_points(r);
  int count = 0;
  std::unique_ptr<char[]> buffer;
  query_rows_reader reader(record_pending_rows(r, kWhere, &count, buffer));
  candidate_address& a = r.current.a;
  std::string_view row[MIL_COLUMNS];
  int kept = 0;
  while (reader.next(row, MIL_COLUMNS) == MIL_COLUMNS) {
    int rng = 0;
    int street = -1;
    if (!read_field_int(row[MIL_RNG], &rng) || !read_field_int(row[MIL_STREET], &street) ||
        !record_row_zip(r, row[MIL_ZIP]))
      continue;
    a.street_key = street;
    copy_field(row[MIL_NAME], a.street, sizeof a.street);
    record_box_number(r, f.military_number, f.military_fraction > 0);
    if (record_zip4_step(r, rng, false)) drop_default_mark(a);
    // Keeps the 1 of an earlier row when a later one gives 0.
    kept |= evaluate_candidate(r, nullptr);
  }
  return kept;
}
