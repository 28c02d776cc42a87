// USPS zone charts of generated data: the postal zone from one origin
// prefix to every destination prefix, by the distance between the prefix
// centres.
//
// | miles        | zone                                            |
// |--------------|-------------------------------------------------|
// | up to 150    | 1 within the origin's SCF, else 2               |
// | up to 300    | 3                                               |
// | up to 600    | 4                                               |
// | up to 1000   | 5                                               |
// | up to 1400   | 6                                               |
// | up to 1800   | 7                                               |
// | beyond       | 8                                               |
// A prefix without a located centre takes the centre of the nearest
// numbered prefix that has one (prefix numbers follow geography); with
// none at all the zone is 8.
//
// Chart text, lines ending CR LF, as the zone chart parser reads it (it
// starts at the last "005" of the text):
//
//   ZONE CHART FOR ORIGIN ZIP CODE PREFIX ppp
//   PREFIXES ZONE
//   005-011 4          a range of prefixes: from, '-', to, one blank, zone
//   012 5              a single prefix: prefix, one blank, zone
//   ...                up to 999, ascending, every prefix 005-999 covered once
//
// Adjacent prefixes of one zone share one range line. No other line follows
// the table, and "005" appears in it only as its first prefix.
//
// Thread-safety: pure; any thread.
#pragma once

#include <array>
#include <string>

#include "tools/presortgen/tables_hierarchy.h"

// The zone for a distance; `same_scf` selects zone 1 over 2.
int zone_for_miles(double miles, bool same_scf);

// The zone chart of origin prefix `origin`.
std::string zone_chart_text(int origin, const generated_labeling& g);
