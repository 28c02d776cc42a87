// Which label a container gets: its content identifier number (CIN), the
// labeling-list text that becomes its destination line, and its extra text,
// by the container's LEVEL and the run's mail class.
//
// Letter trays (letter_tray_label; First-Class / Standard / Periodicals /
// Periodicals news):
//   LEVEL  FCM  STD  PER        NEWS       destination line, extra
//   0      -    557  366 / 370  466 / 470  5-digit line 1, extra the route
//   1      -    565  368        468        3-digit destination text
//   2      -    564  367        467        5-digit line 1
//   3      242  542  342        442        5-digit line 1
//   4      241  541  341        441        letters 5-digit scheme line 1
//   5      244  544  344        444        3-digit destination text
//   6      243  543  343        443        3-digit scheme tray label, extra
//                                          the scheme marker
//   7      245  545  345        445        AADC destination text
//   10     246  546  346        446        origin mixed destination line
//   12     -    -    350        450        5-digit line 1
//   14     255  555  353        453        3-digit destination text
//   16     258  558  -          -          AADC destination text
//   17     -    -    356        456        ADC destination text
//   19     260  560  -          -          origin mixed destination line
//   20     -    -    359        459        origin mixed destination line
// (366/466 and the Standard Mail content "STD LTR BC LOT" when the
// carrier-route sequence is line of travel.) A "-" and every other level is
// an error with its own text.
//
// First-Class flat trays (flat_tray_label): 3 -> 272 flats 5-digit line 1;
// 4 -> 272 flats 5-digit scheme line 1; 5 -> 273 3-digit destination text;
// 8 -> 274 ADC destination text; 11 -> 275 origin mixed destination line;
// 12 -> 278, 14 -> 279, 17 -> 280, 20 -> 282 with the lines of 3, 5, 8, 11.
//
// Flat sacks (flat_sack_label; Standard / Periodicals / news; First-Class
// runs have no sacks and take the Standard column at levels 0 to 11):
//   LEVEL   STD        PER        NEWS       destination line, extra
//   0       589 / 588  385 / 388  485 / 488  5-digit line 1, extra the route
//   1       451        351        451        3-digit destination text
//   2       586        386        486        5-digit line 1
//   3       572        372        472        5-digit line 1
//   4       572        372        472        flats 5-digit scheme line 1, "S"
//   5       573        373        473        3-digit destination text
//   6       573        373        473        flats-sack SCF table text
//   8       574        374        474        ADC destination text
//   9       481        381        481        origin's L201A destination line
//   11      575        375        475        origin mixed destination line
//   12, 13  578        378        478        5-digit line 1; "S" at 13 for
//                                            PER and NEWS
//   14, 15  579        379        479        3-digit destination text
//   17      580        380        480        ADC destination text
//   18      foul       381        481        origin's L201A line, extra "N"
//   20      582        382        482        origin mixed destination line
// (the first of two CINs when the carrier-route sequence is line of
// travel). A First-Class sack at 12 to 20 and a Standard Mail sack at 18
// are "foul": a log text and CIN 0, which set_tag_label refuses.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <string>

#include "presort/core/presort_levels.h"

// The labeling-list text that becomes a label's destination line.
enum class label_destination : uint8_t {
  five_digit_line1,          // l00.dat line 1 of the ZIP5 (letters)
  flats_five_digit_line1,    // l00.dat line 1 of the ZIP5 (flats)
  letters_scheme_line1,      // l00.dat line 1 of the letters 5-digit scheme
  flats_scheme_line1,        // l00.dat line 1 of the flats 5-digit scheme
  three_digit,               // destination text of the 3-digit prefix
  three_digit_scheme_label,  // 3-digit scheme tray label
  aadc,                      // AADC destination text
  adc,                       // ADC destination text
  sack_scf,                  // flats-sack SCF table text
  origin_mixed,              // the run's origin mixed destination line
  origin_l201a,              // the origin's L201A destination line
};
inline constexpr int kLabelDestinations = 11;

// The extra text of a label.
enum class label_extra : uint8_t {
  none,
  route,          // the carrier route of the container's first piece
  scheme_marker,  // the 3-digit scheme marker of its ZIP ('S' or nothing)
  letter_s,       // "S"
  letter_n,       // "N"
};

struct label_choice {
  int cin = 0;  // 0: no label (see error)
  label_destination destination = label_destination::five_digit_line1;
  label_extra extra = label_extra::none;
  // With cin 0: the text to log. foul: the label is still attempted with
  // CIN 0 (and refused there); otherwise the level is an error (-2).
  std::string error;
  bool foul = false;
};

// The class column of the letter tray rows: First-Class 0, Standard Mail
// 1, Periodicals 2, Periodicals news 3.
int label_class_column(mail_class cls);

label_choice letter_tray_label(mail_class cls, int level, bool line_of_travel);
label_choice flat_tray_label(int level);
label_choice flat_sack_label(mail_class cls, int level, bool line_of_travel);
