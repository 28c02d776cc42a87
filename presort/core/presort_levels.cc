/*
 * Supplies the texts and codes that belong to presort levels: a constant table with one row per
 * level and two lookups for wording that depends on more than the table holds. The label forms are
 * printf formats whose arguments differ by level, so whoever prints one must pass matching types:
 * a character and a string for carrier routes, a number for schemes and 3-digit levels, a string
 * for the others. Scheme rows name their plain level as the one to count with, so LEVEL_AUTO_5DGS
 * adds to LEVEL_AUTO_5DG.
 */
#include "presort/core/presort_levels.h"

// Columns: level, name, meaning, OEL form, barcode identifier digit, the
// level it counts with in the per-level statistics.
const level_info kLevels[kLevelCount] = {
    {LEVEL_CRD, "LEVEL_CRD", "carrier route, direct", "***** CAR-RT WSH ** %c-%s", '1', LEVEL_CRD},
    {LEVEL_CR3, "LEVEL_CR3", "carrier routes in a 3-digit container", "***** CAR-RT WSH ** %c-%s", '1', LEVEL_CR3},
    {LEVEL_CR5, "LEVEL_CR5", "carrier routes in a 5-digit container", "***** CAR-RT WSH ** %c-%s", '1', LEVEL_CR5},
    {LEVEL_AUTO_5DG, "LEVEL_AUTO_5DG", "automation 5-digit", "***** 5-DIGIT %s", '2', LEVEL_AUTO_5DG},
    {LEVEL_AUTO_5DGS, "LEVEL_AUTO_5DGS", "automation 5-digit scheme", "***** SCH 5-DIGIT %05d", '2', LEVEL_AUTO_5DG},
    {LEVEL_AUTO_3DG, "LEVEL_AUTO_3DG", "automation 3-digit", "***** 3-DIGIT %03d", '3', LEVEL_AUTO_3DG},
    {LEVEL_AUTO_3DGS, "LEVEL_AUTO_3DGS", "automation 3-digit scheme", "***** SCH 3-DIGIT %03d", '3', LEVEL_AUTO_3DG},
    {LEVEL_AUTO_AADC, "LEVEL_AUTO_AADC", "automation AADC", "***** ALL FOR AADC %s", '4', LEVEL_AUTO_AADC},
    {LEVEL_AUTO_ADC, "LEVEL_AUTO_ADC", "automation ADC", "***** ALL FOR ADC %s", '4', LEVEL_AUTO_ADC},
    {LEVEL_AUTO_OMX, "LEVEL_AUTO_OMX", "automation origin mixed ADC", "***** ORIGIN MIXED ADC %s", '5', LEVEL_AUTO_OMX},
    {LEVEL_AUTO_MAAD, "LEVEL_AUTO_MAAD", "automation mixed AADC", "***** MIXED AADC %s", '5', LEVEL_AUTO_MAAD},
    {LEVEL_AUTO_MADC, "LEVEL_AUTO_MADC", "automation mixed ADC", "***** MIXED ADC %s", '5', LEVEL_AUTO_MADC},
    {LEVEL_PRS_5DG, "LEVEL_PRS_5DG", "non-automation 5-digit", "***** 5-DIGIT %s", '2', LEVEL_PRS_5DG},
    {LEVEL_PRS_5DGS, "LEVEL_PRS_5DGS", "non-automation 5-digit scheme", "***** SCH 5-DIGIT %05d", '2', LEVEL_PRS_5DG},
    {LEVEL_PRS_3DG, "LEVEL_PRS_3DG", "non-automation 3-digit", "***** 3-DIGIT %03d", '3', LEVEL_PRS_3DG},
    {LEVEL_PRS_3DGS, "LEVEL_PRS_3DGS", "non-automation 3-digit scheme", "***** SCH 3-DIGIT %03d", '3', LEVEL_PRS_3DG},
    {LEVEL_PRS_AADC, "LEVEL_PRS_AADC", "non-automation AADC", "***** ALL FOR AADC %s", '4', LEVEL_PRS_AADC},
    {LEVEL_PRS_ADC, "LEVEL_PRS_ADC", "non-automation ADC", "***** ALL FOR ADC %s", '4', LEVEL_PRS_ADC},
    {LEVEL_PRS_OMX, "LEVEL_PRS_OMX", "non-automation origin mixed ADC", "***** ORIGIN MIXED ADC %s", '5',
     LEVEL_PRS_OMX},
    {LEVEL_PRS_MAAD, "LEVEL_PRS_MAAD", "non-automation mixed AADC", "***** MIXED AADC %s", '5', LEVEL_PRS_MAAD},
    {LEVEL_PRS_MADC, "LEVEL_PRS_MADC", "non-automation mixed ADC", "***** MIXED ADC %s", '5', LEVEL_PRS_MADC},
};

// The table holds just the CAR-RT WSH form for carrier routes; this picks among four by mail class
// and sequence. All four take the same character and string, so they are interchangeable in one
// print call.
const char* carrier_route_oel(bool standard_mail, bool line_of_travel) {
  if (standard_mail) return line_of_travel ? "***** ECRLOT ** %c-%s" : "***** ECRWSH ** %c-%s";
  return line_of_travel ? "***** CAR-RT LOT ** %c-%s" : "***** CAR-RT WSH ** %c-%s";
}

// Automation and non-automation levels share a word where both are listed. Levels without one,
// such as carrier routes and AADC, give nullptr, so test the result before printing it.
const char* fcm_flats_level_word(int level) {
  switch (level) {
    case LEVEL_AUTO_5DG:
    case LEVEL_PRS_5DG: return "5DG";
    case LEVEL_AUTO_5DGS: return "5DGS";
    case LEVEL_AUTO_3DG:
    case LEVEL_PRS_3DG: return "3DG";
    case LEVEL_AUTO_ADC:
    case LEVEL_PRS_ADC: return "ADC";
    case LEVEL_AUTO_MADC:
    case LEVEL_PRS_MADC: return "MADC";
    default: return nullptr;
  }
}
