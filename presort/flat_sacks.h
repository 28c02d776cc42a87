// What the flats sack drivers (Standard Mail and Periodicals) share: the
// sack limits and their log, the even split of a carrier route's direct
// sacks, and the filling of sacks from a run of carrier-route packages.
//
// Thread-safety: the functions are pure except for their logs and the
// groups and record they are given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/config.h"
#include "presort/core/labeling_lookup.h"
#include "presort/core/presort_records.h"
#include "presort/driver_run.h"

// Raises SACK_MAX under 40 pounds to 40 in the record (for the rest of the
// run), with the warning; true when it did.
bool raise_sack_max(nuv_config_record &config);

struct sack_limits {
  int32_t minimum = 0;  // pieces a sack must reach
  int32_t maximum = 0;  // pieces a sack may hold
};

// SACK_MAX pounds (already raised) over w ten-thousandths of a pound a
// piece, in whole pieces; 0 when w is not above 0.
int32_t sack_maximum_pieces(int32_t sack_max, int32_t w);

// Logs the limits under "Sack Detail" and returns true, or, when either is
// 0, logs "ERROR: Sack limits must be greater than zero." under
// "sack_limits()" and "sack_limits() ERROR:" under `driver_log` and
// returns false.
bool log_sack_limits(const sack_limits &limits, const char *driver_log);

// The direct sacks of a route of d pieces with sack maximum m and minimum
// n: one sack when d <= m; else f = ceil(d / m) sacks of p = ceil(d / f),
// the last taking the rest, with f lowered while the last would hold fewer
// than n (heavy: sacks may then exceed m).
struct route_sack_split {
  std::vector<int32_t> sacks;
  bool heavy = false;
};
route_sack_split split_route_sacks(int32_t d, int32_t m, int32_t n);

// Where fill_route_sacks puts the pieces of a run.
struct route_sack_sink {
  // n pieces of g, from its current piece, go into the open sack; `opened`
  // says this is the sack's first placement. False ends the run (failed).
  bool (*place)(void *context, SORT_GROUP &g, int32_t n, bool opened) = nullptr;
  // The open sack is closed with `pieces`; the first piece of g names its
  // label. False ends the run.
  bool (*close)(void *context, const SORT_GROUP &g, int32_t pieces) = nullptr;
  void *context = nullptr;
};

// Sacks a run of route groups in order: bundle_fit in sack mode (a split
// is judged against the group) tells how many pieces of a group go into the
// open sack, with the run's pieces as pack and package, the sack maximum as
// room for a new sack, the package size and the sack minimum. A group of
// which nothing fits an empty sack, or that bundle_fit stops, keeps its
// other pieces, so the loop always ends (the driver's residual step places
// them). The last open sack is closed with the run's first group. False
// when the sink failed.
[[nodiscard]] bool fill_route_sacks(const std::vector<SORT_GROUP *> &run, int32_t maximum, int32_t package,
                                    int32_t minimum, const route_sack_sink &sink);

// The lookups the sack texts need: the run's labeling tables, and the
// labels of the entry ZIP5 for the origin mixed ADC and mixed ADC sacks.
struct sack_text_lookups {
  const labeling_tables *tables = nullptr;
  const labeling_columns *columns = nullptr;
  std::string origin_mixed_label;  // L201A code of the entry prefix
  std::string mixed_label;         // mixed ADC label of the entry ZIP5

  std::string adc_label(const PIECE &piece) const;
};

// The lookups of a run whose writers are made: the mixed ADC label is the
// entry ZIP5's line of the mixed flats list, or its origin mixed code when
// that list has none. The origin mixed ADC label is read only when the run
// has such sacks (`origin_mixed`).
sack_text_lookups flat_sack_lookups(driver_run &run, bool origin_mixed);

// A sack's level text, ZIP text and label level by its pack level, from its
// pack's first group and that group's first piece:
//   3, 12   "5DG" and the ZIP5, or "5DGS" and the scheme ("%05d"; label 4, 13)
//   5, 14   "3DG" and the prefix, or, when the pack key is a scheme (not
//           negative), "3DGS" and its first 3 digits (label 6, 15)
//   8, 17   "ADC" and the piece's ADC label
//   9, 18   "OMX" and the origin mixed ADC label
//   11, 20  "MADC" and the mixed ADC label
struct sack_heading {
  std::string level_text;
  std::string zip_text;
  int label_level = 0;
};
sack_heading level_sack_heading(const PACK &pack, const SORT_GROUP &lead, const PIECE &lead_piece,
                                const sack_text_lookups &lookups);

// The texts of a placement by its group's LEVEL: package level, destination
// and extra text (routes "CR" and the route; 5DG ZIP5; 5DGS scheme and
// ZIP5; 3DG prefix; 3DGS scheme and prefix; ADC label and prefix; OMX ADC
// label; MADC mixed label and ADC label).
struct package_heading {
  std::string level;
  std::string destination;
  std::string extra;
};
package_heading placement_heading(const SORT_GROUP &group, const PIECE &first, const sack_text_lookups &lookups);
