// The optional endorsement line (OEL) and the barcode identifier digit of a
// group, chosen by the group's LEVEL and its first piece.
//
//   LEVEL            OEL text                            value filled in              digit
//   0-2 carrier rt   "***** CAR-RT WSH ** %c-%s"         route type letter, digits    1
//                    "***** CAR-RT LOT ** %c-%s"         (line-of-travel container)
//                    Standard Mail "***** ECRWSH ** %c-%s", "***** ECRLOT ** %c-%s"
//   3, 12            "***** 5-DIGIT %s"                  ZIP5                         2
//   4, 13            "***** SCH 5-DIGIT %05d"            scheme key                   2
//   5, 14            "***** 3-DIGIT %03d"                3-digit prefix of the ZIP5   3
//   6, 15            "***** SCH 3-DIGIT %03d"            scheme key / 100             3
//   7, 16            "***** ALL FOR AADC %s"             AADC code text               4
//   8, 17            "***** ALL FOR ADC %s"              ADC code text                4
//   9, 18            "***** ORIGIN MIXED ADC %s"         the origin's L201A code      5
//   10, 19           "***** MIXED AADC %s"               origin mixed destination     5
//   11, 20           "***** MIXED ADC %s"                origin mixed destination     5
//   any other        "***** BAD LEVEL %d"                the level                    none ('0')
// The scheme keys are the first piece's grouping key (its magnitude); the
// code texts of the ADC, AADC and mixed levels come from the labeling
// lists through the caller's lookup.
//
// Thread-safety: pure functions; the lookup is called on the caller's thread.
#pragma once

#include <string>

#include "presort/core/presort_records.h"

// The code text of a destination level (7 to 11, 16 to 20) for the ZIP of
// the group's first piece; "" when the labeling list has none.
struct oel_code_lookup {
  std::string (*code_text)(void* context, LEVEL level, const PIECE& first) = nullptr;  // null: ""
  void* context = nullptr;
};

struct level_endorsement {
  std::string text;         // the OEL text
  char digit = '0';         // barcode identifier digit; '0' for an unknown level
  bool carrier_route = false;  // the level's own OEL flag: carrier-route levels always print it
};

// The endorsement of a group at `level` whose first piece is `first`.
// line_of_travel: the carrier-route builder sequenced the container by line
// of travel.
level_endorsement level_oel(int level, const PIECE& first, mail_class cls, bool line_of_travel,
                            const oel_code_lookup& lookup);
