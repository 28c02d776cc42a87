/*
 * Orders pieces by walking a chain of keys from ZIP5 downward and returning at the first one that
 * differs. Both comparators end on the input offset, so 0 comes back only for equal offsets.
 */
#include "presort/core/piece_order.h"

#include <cstring>

#include "common/config.h"
#include "presort/core/presort_records.h"

namespace {

// Compares instead of subtracting, since the difference of two 64-bit offsets need not fit an int.
int compare_numbers(long long a, long long b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

int compare_auto_pieces(const void* key, const void* item) {
  const PIECE& a = *static_cast<const PIECE*>(key);
  const PIECE& b = *static_cast<const PIECE*>(item);
  if (const int c = std::strcmp(a.zip5, b.zip5)) return c;
  if (nuv_config.CRIS_SORT != 0) {
    if (const int c = std::strcmp(a.route, b.route)) return c;
    if (const int c = compare_numbers(a.elot_sequence, b.elot_sequence)) return c;
    // Text order: "15" sorts before "2".
    if (const int c = std::strcmp(a.primary, b.primary)) return a.elot_direction == 'A' ? c : -c;
    if (const int c = compare_numbers(a.zip4, b.zip4)) return c;
  }
  return compare_numbers(a.offset, b.offset);
}

int compare_nonauto_pieces(const void* key, const void* item) {
  const PIECE& a = *static_cast<const PIECE*>(key);
  const PIECE& b = *static_cast<const PIECE*>(item);
  if (const int c = std::strcmp(a.zip5, b.zip5)) return c;
  return compare_numbers(a.offset, b.offset);
}
