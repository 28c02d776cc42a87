// The lookup of a city text by name and the choice of its best row.
#include "matching/city_name_search.h"

#include <string_view>

#include "common/log.h"
#include "common/word_compare.h"
#include "matching/city_pick.h"
#include "matching/match_slot.h"
#include "matching/query_rows_reader.h"
#include "matching/thread_record.h"
#include "refdata/city_by_name.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr int kFoundByName = 1;
constexpr int kFoundBySound = 2;
// Fields of a row: name, name key, city key (empty for a non-postal name);
// found by sound, the score line follows: score, first and last token, the
// third result and the three unmatched words.
constexpr int kNameFields = 3;
constexpr int kSoundFields = 10;

// Reads one row into *row; false when it does not split into its fields.
bool read_row(const std::string_view* f, int fields, int method, int text_first, int text_last, city_pick* row) {
  if (fields != (method == kFoundByName ? kNameFields : kSoundFields)) return false;
  if (f[0].empty() || !read_field_int(f[1], &row->name_key)) return false;
  row->city_key = -1;
  if (!f[2].empty() && !read_field_int(f[2], &row->city_key)) return false;
  copy_field(f[0], row->name, sizeof row->name);
  if (method == kFoundByName) {
    row->score = 100;
    row->first = text_first;
    row->last = text_last;
    return true;
  }
  if (!read_field_int(f[3], &row->score) || !read_field_int(f[4], &row->first) || !read_field_int(f[5], &row->last)) return false;
  if (row->score > 49) {
    if (row->first > text_first) row->score -= CITY_PARTIAL_PENALTY;
    if (row->last < text_last) row->score -= CITY_PARTIAL_PENALTY;
  }
  return true;
}

}  // namespace

int is_city_name(thread_record& r, int probe, bool zip_found, int state_key, const char* text, int* first, int* last,
                 std::uint8_t* postal, std::uint8_t* nonpostal) {
  *postal = 0;
  *nonpostal = 0;
  const int text_first = *first;
  const int text_last = *last;
  int rows = 0;
  int method = 0;
  const char* found = CityByName(text_last, text, state_key, &rows, &method);
  if (method < 0) {
    sql_log(method, "is_city_name()", "CityByName()");
    r.data_failure = 1;
    return 0;
  }
  if (method != kFoundByName && method != kFoundBySound) return 0;

  city_pick best;
  query_rows_reader reader(found);
  std::string_view f[kSoundFields];
  for (int n = reader.next(f, kSoundFields); n >= 0; n = reader.next(f, kSoundFields)) {
    city_pick row;
    if (!read_row(f, n, method, text_first, text_last, &row)) {
      NUVLog(nullptr, "ERROR: is_city_name(mbuf)", nullptr);
      LogSvcAddress();
      r.data_failure = 1;
      return 0;
    }
    if (row.score > best.score) {
      best = row;
      continue;
    }
    if (row.score < best.score) continue;
    const int closer = fcmn_closer(text, row.name, best.name);
    int outcome = closer == 1 ? CITY_TIE_ROW : closer == 2 ? CITY_TIE_BEST : CITY_TIE_OPEN;
    if (outcome == CITY_TIE_OPEN) outcome = city_tie_break(r, probe, zip_found, state_key, row.candidate(), best.candidate());
    if (outcome == CITY_TIE_ROW) {
      const bool open = best.open_tie;
      best = row;
      best.open_tie = open;
    } else if (outcome == CITY_TIE_OPEN) {
      best.open_tie = true;
    }
  }
  if (best.score <= 0) return 0;
  int result = best.score;
  if (best.first > text_first) result += CITY_PARTIAL_BONUS;
  if (best.last < text_last) result += CITY_PARTIAL_BONUS;
  *first = best.first;
  *last = best.last;
  return city_pick_finish(r, probe, state_key, best, result, postal, nonpostal);
}
