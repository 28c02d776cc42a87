// Origin mixed ADC service from L201A.txt (layout in labeling_tables.h).
//
// One run keeps the line of one origin prefix at a time in an l201a_origin
// of its own; loading another origin reads its line from the file again.
// The line of origin p is line number p - skip(p) of the file, so an origin
// without a line reads the line of the next origin that has one, and is
// refused as misplaced (-5).
//
// Thread-safety: an l201a_origin belongs to one run (one thread); the
// tables are only read.
#pragma once

#include <string>
#include <string_view>

#include "presort/core/labeling_lookup.h"
#include "presort/core/labeling_tables.h"

// Results of set_l201a.
enum l201a_result : int {
  kL201aOk = 0,
  kL201aOpenFailure = -2,    // "L201A TXT OPEN FAILURE"
  kL201aSeekFailure = -3,    // "L201A SEEK FAILURE": the line lies past the end of the file
  kL201aReadFailure = -4,    // "L201A READ FAILURE": fewer than 1039 characters read
  kL201aOffsetFailure = -5,  // "L201A TXT OFFSET FAILURE": the line read is another origin's
};

struct l201a_origin {
  int origin = -1;          // the origin prefix loaded; -1 none
  std::string line;         // its first 1039 characters
  std::string destination;  // destination line: name, one blank, code
  std::string code;         // the origin mixed ADC code, 3 or 5 digits
};

// Loads the line of origin prefix `origin` (0 to 999) into `state`; nothing
// to do when it is the one loaded. The destination line is the name field
// without its trailing blanks, one blank and the code: 3 digits when the
// character at 1037 is a blank, else 5. Returns 0 or an l201a_result, the
// failure logged with its code under "set_l201a()"; on failure `state` holds
// no origin.
[[nodiscard]] int set_l201a(const labeling_tables& t, l201a_origin& state, int origin);

// 1 when the loaded origin line marks the destination ZIP's prefix '1';
// 0 when not, when no line is loaded or the ZIP is not one.
int omx_marked(const l201a_origin& state, std::string_view destination_zip);

// Loads origin `origin_prefix` and tests destination prefix
// `destination_prefix`: 1 marked, 0 not, -1 when the origin's line cannot
// be loaded ("L201A set_l201a() FAILURE" under "Is_PER_FLTS_OMX_L201()").
int Is_PER_FLTS_OMX_L201(const labeling_tables& t, l201a_origin& state, int origin_prefix, int destination_prefix);

// Loads the entry ZIP's prefix line and writes "MXD" over the first three
// characters of its destination line. 0, or -1 with "L201A set_l201a()
// FAILURE" under "Set_FCM_L201()".
int Set_FCM_L201(const labeling_tables& t, l201a_origin& state, std::string_view entry_zip);

// The run's origin mixed destination: the destination line and code of
// Set_FCM_L201. An entry prefix without an L201A line takes the entry ZIP's
// mixed ADC destination of the run's shape instead (logged "No L201A line
// for the entry prefix: mixed containers go to " and that text, titled
// "origin_mixed_destination()"), so that no mixed container is labelled
// without a destination; both texts are empty only when that has none
// either.
struct mixed_destination {
  std::string text;
  std::string code;
};
mixed_destination origin_mixed_destination(const labeling_tables& t, const labeling_columns& columns,
                                           std::string_view entry_zip, bool flats);
