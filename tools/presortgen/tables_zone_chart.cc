/*
 * Builds the zone chart text of one origin prefix. zone_chart_text looks up the origin's centre
 * once, then asks centre_for and zone_for_miles about each destination from 005 up and merges
 * neighbours of equal zone into one line.
 */
#include "tools/presortgen/tables_zone_chart.h"

#include <cstdio>

namespace {

constexpr int kFirstChartPrefix = 5;

// The centre used for prefix p, or nullptr when no prefix is located.
const prefix_centre* centre_for(const generated_labeling& g, int p) {
  // Searches outward from p, the lower side first: with only 98 and 102 located, p = 100 gets 98.
  for (int step = 0; step < kPrefixCount; ++step) {
    for (int q : {p - step, p + step}) {
      if (q >= 0 && q < kPrefixCount && g.centres[static_cast<std::size_t>(q)].located) {
        return &g.centres[static_cast<std::size_t>(q)];
      }
    }
  }
  return nullptr;
}

}  // namespace

int zone_for_miles(double miles, bool same_scf) {
  constexpr struct {
    double miles;
    int zone;
  } kBands[] = {{150, 2}, {300, 3}, {600, 4}, {1000, 5}, {1400, 6}, {1800, 7}};
  for (const auto& band : kBands) {
    // Limits are inclusive, and same_scf matters in the first band only: 150 miles gives 1 or 2,
    // 151 gives 3.
    if (miles <= band.miles) return band.zone == 2 && same_scf ? 1 : band.zone;
  }
  return 8;
}

std::string zone_chart_text(int origin, const generated_labeling& g) {
  char line[64];
  std::snprintf(line, sizeof line, "ZONE CHART FOR ORIGIN ZIP CODE PREFIX %03d\r\nPREFIXES ZONE\r\n", origin);
  std::string text = line;
  const prefix_centre* from = centre_for(g, origin);
  const int origin_scf = g.tables.three_digit[static_cast<std::size_t>(origin)].scf;
  auto zone_of = [&](int p) {
    const prefix_centre* to = centre_for(g, p);
    if (!from || !to) return 8;
    // Two prefixes that both hold scf 0 do not count as sharing an SCF; the origin always matches
    // itself.
    const bool same_scf =
        p == origin || (origin_scf != 0 && g.tables.three_digit[static_cast<std::size_t>(p)].scf == origin_scf);
    return zone_for_miles(miles_between(from->lat, from->lon, to->lat, to->lon), same_scf);
  };
  for (int first = kFirstChartPrefix; first < kPrefixCount;) {
    const int zone = zone_of(first);
    int last = first;
    while (last + 1 < kPrefixCount && zone_of(last + 1) == zone) ++last;
    if (last == first) {
      std::snprintf(line, sizeof line, "%03d %d\r\n", first, zone);
    } else {
      std::snprintf(line, sizeof line, "%03d-%03d %d\r\n", first, last, zone);
    }
    text += line;
    first = last + 1;
  }
  return text;
}
