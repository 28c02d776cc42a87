/*
 * Looks up where a route's boxes moved from the context's ZIP and keeps the moves that fit one box
 * in the thread record, where the list and its count must change together.
 */
#include "matching/rural_zip_moves.h"

#include "common/log.h"
#include "matching/street_zip_moves.h"
#include "matching/thread_record.h"
#include "refdata/alias_lookups.h"

namespace {

constexpr const char* kWhere = "query_rural_zip_move()";

}  // namespace

int rural_zip_move_entries(thread_record& r, const char* rows, int row_count, const char* route, const char* box) {
  // The box goes before the route here, the reverse of this function's own parameters.
  const int count = zip_move_entries(rows, row_count, box, route, kWhere, r.search.rural_zip_moves);
  r.search.counts.rural_moves = static_cast<std::uint8_t>(count);
  return count;
}

int query_rural_zip_move(thread_record& r, const char* route, const char* box) {
  // Emptied before the lookup, so a failure cannot leave an earlier route's moves counted.
  r.search.counts.rural_moves = 0;
  int rows = 0;
  const char* text = IsRhcZipMove(context_zip_text(r), route, nullptr, 0, &rows);
  if (rows < 0) {
    NUVLogErr(rows, kWhere, "IsRhcZipMove()", nullptr);
    r.data_failure = 1;
    return 0;
  }
  return rural_zip_move_entries(r, text, rows, route, box);
}
