// The presort levels, mail class codes and shape codes.
//
// A LEVEL is the destination kind of a package, from the finest (carrier
// route, direct) to the coarsest (mixed ADC); the PAVE presort numbers its
// levels the same way. Each level carries the optional endorsement line
// (OEL) printed on its pieces and the digit that becomes the first
// character of a piece's barcode identifier.
//
//   LEVEL  name              OEL text                       digit  counted with
//   0      LEVEL_CRD         carrier route (see below)      1      0
//   1      LEVEL_CR3         carrier route                  1      1
//   2      LEVEL_CR5         carrier route                  1      2
//   3      LEVEL_AUTO_5DG    "***** 5-DIGIT %s"             2      3
//   4      LEVEL_AUTO_5DGS   "***** SCH 5-DIGIT %05d"       2      3
//   5      LEVEL_AUTO_3DG    "***** 3-DIGIT %03d"           3      5
//   6      LEVEL_AUTO_3DGS   "***** SCH 3-DIGIT %03d"       3      5
//   7      LEVEL_AUTO_AADC   "***** ALL FOR AADC %s"        4      7
//   8      LEVEL_AUTO_ADC    "***** ALL FOR ADC %s"         4      8
//   9      LEVEL_AUTO_OMX    "***** ORIGIN MIXED ADC %s"    5      9
//   10     LEVEL_AUTO_MAAD   "***** MIXED AADC %s"          5      10
//   11     LEVEL_AUTO_MADC   "***** MIXED ADC %s"           5      11
//   12-20  LEVEL_PRS_...     as 3 to 11 (non-automation)    as 3-11
//
// Carrier-route OEL: "***** CAR-RT WSH ** %c-%s", or "***** CAR-RT LOT **
// %c-%s" for a line-of-travel container; Standard Mail "***** ECRWSH **
// %c-%s" and "***** ECRLOT ** %c-%s" (route type letter, route digits).
// A scheme level counts in the per-level statistics with its plain level;
// groups and packs keep the exact level.
#pragma once

#include <cstdint>

enum LEVEL : uint8_t {
  LEVEL_CRD = 0,
  LEVEL_CR3 = 1,
  LEVEL_CR5 = 2,
  LEVEL_AUTO_5DG = 3,
  LEVEL_AUTO_5DGS = 4,
  LEVEL_AUTO_3DG = 5,
  LEVEL_AUTO_3DGS = 6,
  LEVEL_AUTO_AADC = 7,
  LEVEL_AUTO_ADC = 8,
  LEVEL_AUTO_OMX = 9,
  LEVEL_AUTO_MAAD = 10,
  LEVEL_AUTO_MADC = 11,
  LEVEL_PRS_5DG = 12,
  LEVEL_PRS_5DGS = 13,
  LEVEL_PRS_3DG = 14,
  LEVEL_PRS_3DGS = 15,
  LEVEL_PRS_AADC = 16,
  LEVEL_PRS_ADC = 17,
  LEVEL_PRS_OMX = 18,
  LEVEL_PRS_MAAD = 19,
  LEVEL_PRS_MADC = 20,
};

inline constexpr int kLevelCount = 21;

struct level_info {
  LEVEL level;
  const char* name;        // "LEVEL_CRD", ...
  const char* meaning;     // "carrier route, direct", ...
  const char* oel;         // printf form of the OEL text (carrier-route levels: the WSH form)
  char barcode_digit;      // '1' to '5'
  LEVEL statistics_level;  // the level it counts with in the statistics
};

// One row per LEVEL, indexed by the level's number.
extern const level_info kLevels[kLevelCount];

// True for the carrier-route levels 0 to 2.
constexpr bool is_carrier_route_level(int level) { return level >= LEVEL_CRD && level <= LEVEL_CR5; }

// The level word of a First-Class flats tray or package: "5DG", "5DGS",
// "3DG", "ADC", "MADC" (automation and non-automation alike); nullptr for
// a level without flat trays.
const char* fcm_flats_level_word(int level);

// The carrier-route OEL form for the class and the container's sequence.
const char* carrier_route_oel(bool standard_mail, bool line_of_travel);

// Mail class codes, set by the class driver.
enum mail_class : uint8_t {
  kClassFirstClass = 0,
  kClassStandard = 1,
  kClassPeriodicals = 2,
  kClassPeriodicalsNews = 3,
};

// Shape codes, set by the class driver.
enum mail_shape : uint8_t { kShapeCard = 0, kShapeLetter = 1, kShapeFlat = 2 };
