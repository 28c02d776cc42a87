// PAVE's own label rows: the CIN, destination line and extra text of a
// container by LEVEL and class, where they differ from the presort
// program's (presort/core/tag_label_choice.h), whose label_choice they
// give.
//
// Letter trays (First-Class / Standard / Periodicals / news):
//   LEVEL  FCM        STD  PER        NEWS       destination line, extra
//   0      470 / 466  557  370 / 366  470 / 466  5-digit line 1, the route
//   1      468        565  368        468        3-digit destination text
//   2      467        564  367        467        5-digit line 1
//   3      242        542  342        442        5-digit line 1
//   4      241        541  341        441        5-digit line 1 of the ZIP5
//   5      244        544  344        444        3-digit destination text
//   6      243        543  343        443        3-digit scheme tray label,
//                                                the scheme marker
//   7      245        545  345        445        AADC destination text
//   10     246        546  346        446        the run's mixed destination
//   14     255        555  255        255        3-digit destination text
//   16     258        558  258        258        AADC destination text
//   19     260        560  260        260        the run's mixed destination
// First-Class flat trays: 3 272, 5 273, 8 274, 11 275 and the
// non-automation 12 278, 14 279, 17 280, 20 282, with the flats 5-digit
// line 1, the 3-digit and ADC destination texts and the run's mixed
// destination.
// Flat sacks (Standard / Periodicals / news):
//   0       588 / 589  388 / 385  488 / 485  5-digit line 1, the route
//   1       451        351        451        3-digit destination text
//   2       586        386        486        5-digit line 1
//   3       572        372        472        5-digit line 1
//   4       572        372        472        flats 5-digit scheme line 1, "S"
//   5       573        373        473        3-digit destination text
//   6       573        373        473        flats-sack SCF text
//   8       574        374        474        ADC destination text
//   9, 18   481        381        481        the origin's L201A line
//   11      575        375        475        the run's mixed destination
//   12, 13  578        278        278        5-digit line 1
//   14, 15  579        279        279        3-digit destination text
//   17      580        280        280        ADC destination text
//   20      582        282        282        the run's mixed destination
// (the second of two CINs when the carrier-route sequence is line of
// travel). Decision: a First-Class run, which has no sacks, takes the
// Standard column. Every other level: "ERROR: Tray_LTR_TLBL(%d) bad level"
// (Tray_FLT_TLBL, Sack_FLT_SLBL), no label.
//
// Thread-safety: pure functions.
#pragma once

#include "presort/core/tag_label.h"

namespace pave {

label_choice pave_letter_tray_label(mail_class cls, int level, bool line_of_travel);
label_choice pave_flat_tray_label(int level);
label_choice pave_flat_sack_label(mail_class cls, int level, bool line_of_travel);

// The three as the label writer takes them.
inline constexpr label_rows kPaveLabelRows{pave_letter_tray_label, pave_flat_tray_label, pave_flat_sack_label};

}  // namespace pave
