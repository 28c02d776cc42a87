// The suffix words that streets carry in both the singular and the plural
// form, for the directional name variant (street_variants.h).
#include <cstring>

#include "matching/street_variant_steps.h"

namespace {

struct plural_row {
  const char* word;   // a suffix's full word, as the variant makes the name
  const char* other;  // the other form of that word
};

constexpr plural_row kPluralWords[] = {
    {"FOREST", "FORESTS"}, {"HOLLOW", "HOLLOWS"}, {"HEIGHTS", "HEIGHT"}, {"ISLE", "ISLES"},
    {"LANE", "LANES"},     {"LOOP", "LOOPS"},     {"PARK", "PARKS"},     {"PATH", "PATHS"},
    {"PIKE", "PIKES"},     {"PARKWAY", "PARKWAYS"}, {"RANCH", "RANCHES"}, {"SPUR", "SPURS"},
    {"TRACK", "TRACKS"},   {"TRACE", "TRACES"},   {"TRAIL", "TRAILS"},   {"TUNNEL", "TUNNELS"},
    {"WALK", "WALKS"},
};

}  // namespace

const char* plural_variant(const char* word) {
  for (const plural_row& row : kPluralWords) {
    if (std::strcmp(row.word, word) == 0) return row.other;
  }
  return nullptr;
}
