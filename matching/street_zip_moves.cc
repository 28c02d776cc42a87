/*
 * Turns the rows of a ZIP-move lookup into the list of ZIPs that a house number of the street
 * moved to. Pub28ExecuteZipMove runs the lookup for the context's ZIP and the chosen street
 * reading and hands the text to zip_move_entries, which parses, filters and formats it. The list's
 * count is zeroed before the lookup and set again only at the end, so a failed lookup leaves no
 * stale entries counted.
 */
#include "matching/street_zip_moves.h"

#include <cstdio>
#include <string_view>

#include "common/log.h"
#include "matching/query_rows_reader.h"
#include "matching/thread_record.h"
#include "refdata/alias_lookups.h"
#include "refdata/zip4_ranges.h"

namespace {

constexpr const char* kWhere = "Pub28ExecuteZipMove()";

static_assert(ZIP_MOVE_LIST_SIZE >= ZIP_MOVE_ROWS_MAX, "the list holds every row the lookup admits");

// A ZIP-move row (IsPhyZipMove, IsRhcZipMove): new ZIP, poe, prl, prh.
enum move_field { kNewZip, kOddEven, kLow, kHigh, kMoveFields };

}  // namespace

int zip_move_entries(const char* rows, int row_count, const char* number, const char* street, const char* where,
                     zip_move_entry* list) {
  if (row_count > ZIP_MOVE_ROWS_MAX) {
    NUVLogErr(row_count, where, "Too Many ZipMOVE records", nullptr);
    return 0;
  }
  query_rows_reader reader(rows);
  std::string_view f[kMoveFields];
  int count = 0;
  // A row with fewer than four fields ends the loop just as the end of the text does.
  while (count < ZIP_MOVE_LIST_SIZE && reader.next(f, kMoveFields) == kMoveFields) {
    zip_move_entry& e = list[count];
    copy_field(f[kOddEven], e.odd_even, sizeof e.odd_even);
    copy_field(f[kLow], e.low, sizeof e.low);
    copy_field(f[kHigh], e.high, sizeof e.high);
    int zip = 0;
    // Skipping leaves count as it is, so the next row overwrites the entry half filled here.
    if (!read_field_int(f[kNewZip], &zip) || num_in_range(number, e.low, e.high, e.odd_even[0]) < 1) continue;
    // Padding restores leading zeros lost in the integer: 501 becomes "00501".
    std::snprintf(e.zip, sizeof e.zip, "%05d", zip);
    copy_field(street, e.street, sizeof e.street);
    ++count;
  }
  return count;
}

const char* context_zip_text(const thread_record& r) { return r.search.search_cz.zip_code; }

int Pub28ExecuteZipMove(thread_record& r) {
  r.search.counts.street_moves = 0;
  const street_reading& s = r.parse.chosen_street;
  int rows = 0;
  const char* text = IsPhyZipMove(context_zip_text(r), s.predir, s.name, s.suffix, s.postdir, nullptr, 0, &rows);
  // Only a negative count is a failure; zero rows simply give an empty list.
  if (rows < 0) {
    NUVLogErr(rows, kWhere, "IsPhyZipMove()", nullptr);
    r.data_failure = 1;
    return 0;
  }
  const int count = zip_move_entries(text, rows, s.number, s.name, kWhere, r.search.street_zip_moves);
  r.search.counts.street_moves = static_cast<std::uint8_t>(count);
  return count;
}
