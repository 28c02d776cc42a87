/*
 * Finds fixed-width records by the key at their start and copies out the fields behind it. The
 * three lookups share find(), which gives a pointer into the loaded table, valid only while that
 * table is.
 */
#include "refdata/lacs_text_tables.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "refdata/lacs_data.h"

namespace lf = lacs_format;

namespace {

// The record of `table` whose key (its first key_size bytes) equals key,
// or null.
const char* find(lf::text_table table, const char* key) {
  const std::size_t width = static_cast<std::size_t>(lf::kText[table].key_size);
  // A short key is refused before the search, which would otherwise read past its end; of a longer
  // key only the first width bytes count.
  if (key == nullptr || strnlen(key, width) < width) return nullptr;
  return lacs_text(table).find(key, width);
}

// Copies `width` bytes (at most N - 1) and trims the trailing blanks.
template <std::size_t N>
void copy_trimmed(char (&out)[N], const char* from, int width) {
  // Leaves room for the terminator: city[14] takes at most 13 bytes.
  const std::size_t n = std::min(static_cast<std::size_t>(width), N - 1);
  std::memcpy(out, from, n);
  out[n] = '\0';
  fcmn_rtrim(out);
}

}  // namespace

bool lax_city(const char* last_line, char (&state)[3], char (&city)[14]) {
  // Cleared first, so a miss leaves both empty.
  state[0] = city[0] = '\0';
  const char* r = find(lf::kCln, last_line);
  if (r == nullptr) return false;
  copy_trimmed(state, r + lf::kCityState, 2);
  copy_trimmed(city, r + lf::kCityName, lf::kCityNameWidth);
  return true;
}

char lax_side(const char* zip4) {
  const char* r = find(lf::kLeftRite, zip4);
  return r == nullptr ? '\0' : r[lf::kText[lf::kLeftRite].key_size];
}

bool lax_urbanization(const char* zip4, char (&name)[29]) {
  name[0] = '\0';
  const char* r = find(lf::kUrbx, zip4);
  if (r == nullptr) return false;
  copy_trimmed(name, r + lf::kUrbanizationName, lf::kUrbanizationWidth);
  return true;
}
