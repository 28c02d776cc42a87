// The First-Class containers of a PAVE run, the letter trays of every
// class, and the placement decision and fill check every flats container
// builder of the run uses.
//
// Each placement of a package portion adds the pieces to the run tallies
// (pave_run.h), writes one line of twelve TAB-separated fields to
// q_rprt.txt and numbers the pieces in the list (UpdList); each closed tray
// gets its tag label. Fields: 1 tray number; 2 container word (flats:
// "5DG", "3DG", "ADC", "MADC") or tray kind (letters: '1', '2', 'E');
// 3 package level word; 4 tray or package destination; 5 and 6 further
// destination texts; 7 pieces at five-digit rate; 8 three-digit; 9 AADC or
// ADC; 10 mixed; 11 running total after the placement; 12 SCF flag ('S'
// for a destination in the entry SCF, else a blank).
//
// Flat trays are numbered when closed (a line carries number + 1), letter
// trays when opened. Non-automation placements (flats LEVELs 12, 14, 17,
// 20; letters 14, 16, 19) get no line and no statement count.
// Decision: they are numbered in the list like every other placement, so
// every placed piece has its sequence.
//
// Thread-safety: one run at a time (pave_run.h).
#pragma once

#include <cstdint>
#include <vector>

#include "pave/pave_groups.h"
#include "presort/core/presort_records.h"

namespace pave {

// space_place's status on return.
enum place_status : int32_t {
  kPlaceStop = -1,   // stop filling this destination from this group
  kPlaceGoOn = 0,
  kPlaceClose = 1,   // close the container after this placement
};

// What space_place decides on (pieces).
struct place_request {
  bool first_class = false;
  int32_t pack_pending = 0;       // P: pieces of the destination not yet placed
  int32_t group_pending = 0;      // G: pieces of the package not yet placed
  int32_t remaining = 0;          // R: remaining pieces of the current group record
  int32_t space = 0;              // S: space left in the container
  int32_t bundle_minimum = 0;     // B
  int32_t container_minimum = 0;  // C
  int32_t in_container = 0;       // T
};

// The number of pieces of the group to place now (0 for none). *status
// holds on entry the package's pieces already in this container and on
// return a place_status. A package smaller than a bundle is never split
// ("-- DO_NOT_SHORT_THIS --"); a split never leaves 1 to B-1 pieces of a
// package. Never more than R nor below 0.
[[nodiscard]] int32_t space_place(int32_t* status, const place_request& request);

// Logs a closed flats container outside minimum..maximum as "ERROR Light"
// or "ERROR Heavy" with " container=%d cnt=%d min=%d max=%d scf=%d"; a
// short container is silent when scf is set or at the mixed LEVELs 10,
// 11, 19 and 20.
void check_container_fill(const char* location, int level, int32_t count, int32_t minimum, int32_t maximum, int scf,
                          int32_t container);

// The remaining pieces of groups[at] and of the following groups of its
// group number (one package of a PACK's groups).
int32_t group_pending(const std::vector<SORT_GROUP*>& groups, std::size_t at);

// Logs "*** ERROR *** small-bundle=%d sack=%d" when bundle is neither 0
// nor up to the package size and returns -1; else 0.
int small_bundle_check(const pave_run& run, int32_t bundle, int32_t container);

// Results of the tray builders below 0.
enum tray_result : int {
  kTrayNotCollected = -1,  // the level cannot be collected, or a LEVEL it does not handle
  kTrayRoutesFailed = -2,  // tray_std_ecr_letters failed
  kTrayLettersFailed = -3,
  kTrayNotWritten = -999,  // a line or the sequence write-back failed
  kTrayNotLabelled = -1000,
};

// The flat trays of one LEVEL (3, 5, 8, 11; non-automation 12, 14, 17,
// 20) from its packs. 0 or a tray_result. A package that nothing of fits
// an empty tray stays unplaced (for the residual step), so no destination
// is tried without end.
[[nodiscard]] int Tray_FCM_FLTS(level_run& lr, LEVEL tray_level);

// The letter trays of every class (Tray_FCM_LTRS, Tray_STD_LTRS and
// Tray_PER_LTRS are this one builder): LEVELs 0 to 20 in order, the route
// levels 0 to 2 by tray_std_ecr_letters (pave_routes.h), the others by
// tray_letters. The number of trays made, or a tray_result.
[[nodiscard]] int Tray_LTRS(level_run& lr);

// The automation letter trays of collected groups, run by run (consecutive
// groups of one group number); 0, or -1 after logging "ERROR: <where>" at
// the class's "tray_fcm_letters()", "tray_std_letters()" or
// "tray_auto_per_level()". Standard Mail and Periodicals differ from
// First-Class only in the line (pave_lines.h: route columns, Periodicals
// the zone text in place of the SCF flag and no statement count) and in
// having no LEVEL 16 case.
[[nodiscard]] int tray_letters(level_run& lr, const std::vector<SORT_GROUP*>& groups);

// The trays of groups[first..last], one package destination of
// run_total pieces; 0, kTrayNotWritten or kTrayNotLabelled.
[[nodiscard]] int tray_letters_run(level_run& lr, const std::vector<SORT_GROUP*>& groups, std::size_t first,
                                   std::size_t last, int32_t run_total);

}  // namespace pave
