// The presort plan: the configured mail piece checked against the limits
// of its class and shape, with defaults for what is not configured and the
// pieces per 2-foot letter tray, written as the "Presort Parameters" report.
//
// Piece type and shape: CLASS "FCM_..." First-Class (CRIS_SORT is switched
// off), "STD_..." Standard Mail, "PER_..." Periodicals ("NEWS" with NEWS
// set); CLASS ending "LTRS" is a letter, a card when CARDS is set and the
// class is First-Class; any other is a flat.
//
// Limits (inches; weight in ten-thousandths of a pound):
//   check       card                 letter                  flat
//   weight      none                 default 625, max 2188   default 625; max FCM 8125,
//                                                            STD 9999, PER 12500
//   height      3.5 (3.5 - 4.25)     3.5 (3.5 - 6.125)       6.125 (5 - 12)
//   length      5 (5 - 6)            5 (5 - 11.5)            11.5 (6 - 15)
//   per tray    computed from the thickness (below)          First-Class only: must be set
//   thickness   0.007 - 0.016        0.007 (0.009 when the   0.25 (0.009 - 0.75)
//                                    height > 4.25 or the
//                                    length > 6) - 0.25
// A value of 0 or below is not configured (default in brackets' front).
// Letters and cards: with a thickness t the tray holds (0.5 t + 21) / t
// pieces (integer part); a configured PER_TRAY within 96 % to 104 % of that
// is accepted, outside it warns and stays; with no thickness PER_TRAY must
// be set. A flat must pass at least one letter maximum (height 6.125,
// length 11.5, thickness 0.25). Standard Mail letters above 2188 with
// NON_AUTO lose NON_AUTO.
//
// Result: 1 for each "ERROR" line and for the flat inconsistency warning,
// plus 100 for each fatal error (a weight above the maximum, no PER_TRAY
// where it is needed). A result of 100 or more ends the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/config.h"

inline constexpr int kPresortPlanFatal = 100;
inline constexpr const char* kPresortPlanTitle = "Presort Parameters";
inline constexpr const char* kPresortPlanFatalMessage =
    "-abort- Given Weight Ozs to high - function ravov_init.PresortPlan()";

// The settings the plan reads and may change.
struct presort_plan_settings {
  int32_t per_tray = 0;  // PER_TRAY
  int32_t weight = 0;    // WSP_LBS in ten-thousandths of a pound
  float height = 0;      // HEIGHT
  float width = 0;       // WIDTH (the piece's length)
  float thickness = 0;   // THICKNESS
  unsigned char cris_sort = 0;
  unsigned char non_auto = 0;
};

presort_plan_settings plan_settings_of(const nuv_config_record& config);

// Writes the settings back (WSP_LBS and its ten-thousandths both).
void apply_plan_settings(const presort_plan_settings& settings, nuv_config_record& config);

// Checks the settings, writing one line per check to *report (replacing
// its content; the last line has no line feed) and changing the settings
// where a default or a computed value applies. Returns the result above.
[[nodiscard]] int PresortPlan(std::string* report, std::string_view mail_class, bool news, bool cards,
                              presort_plan_settings& settings);
