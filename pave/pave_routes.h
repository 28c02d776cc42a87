// Carrier-route containers of the PAVE presort for Standard Mail and
// Periodicals: one set of builders, with the Periodicals differences chosen
// by the run's class.
//
// Carrier-route groups are the SORT_GROUPs of LEVEL_CRD (0); a route is
// large when its total at grouping is 125 or more, small otherwise. The
// run's cr_small_route follows the route being placed, so that UpdList and
// the tag labels choose the LOT texts of small routes.
//
// Groups (Group_NON_FCM_CR): with CRIS_SORT, every run of one ZIP5 and one
// route of at least the run's route package size, in list order, is one
// LEVEL_CRD group (presort/core/route_groups.h).
//
// Letter trays of one level's route groups (tray_std_ecr_letters):
//   1. direct trays per route ("CRD"): while the route reaches the tray
//      minimum, full trays of the maximum, the rest (at least 10 pieces,
//      taken from the last full tray: "mail-piece adjust(...)") kept for
//      later; then, without EMM trays, one 1-foot tray when more than the
//      1-foot minimum is left (Periodicals: one 1-foot or EMM tray when
//      more than 24 pieces are left), keeping 10 behind when it cannot
//      take them all;
//   2. 5-digit trays ("CR5") of the routes of one ZIP5 whose sum reaches
//      the 1-foot minimum (EMM: the tray minimum), or whose 3-digit area
//      keeps no leftover (cr_leftover_check; Standard Mail: only for heavy
//      letters, over 1875 ten-thousandths of a pound);
//   3. 3-digit trays ("CR3") of the rest, by 3-digit area;
//   4. route pieces still left are logged "YIPES what about ...".
// A tray with fewer than 10 spaces left is closed; a route is never split
// so that fewer than 10 of its pieces stay behind.
//
// q_rprt.txt lines (pave_lines.h), the pieces in the large-route or the
// small-route column: CRD ZIP route, CR5 ZIP route, CR3 3-digit ZIP and
// "ZIP route". Standard Mail counts the pieces in the same statement
// columns with their entry-SCF parts; Periodicals count nothing.
//
// Results: 0; -999 a line or the write-back into the list failed; -1000 a
// tag label failed; -6 a 5-digit or 3-digit run failed (the 3-digit
// result is passed on like the 5-digit one).
//
// Thread-safety: one run at a time (pave_run.h).
#pragma once

#include <cstdint>
#include <vector>

#include "pave/pave_run.h"
#include "pave/pave_upd_list.h"
#include "presort/core/grouping_engine.h"
#include "presort/core/tag_label.h"

namespace pave {

// A route group of this total or more is a large route.
inline constexpr int32_t kLargeRoute = 125;
// Pieces of a route that are never left behind alone.
inline constexpr int32_t kRouteKeep = 10;

// Where the builders put their containers: the run (its files and
// run_tallies: tray number, running total, statement counts), the
// write-back state and the label writer of the level steps.
struct container_target {
  pave_run& run;
  upd_list_state& upd;
  tag_label_writer& labels;
};

// Sums the remaining pieces of the route groups[begin..] while
// same(groups[begin], next) holds (one ZIP5, one 3-digit area); returns the
// index after the run.
template <class Same>
std::size_t route_run_end(const std::vector<SORT_GROUP*>& groups, std::size_t begin, Same same, int32_t* sum) {
  std::size_t end = begin;
  *sum = 0;
  while (end < groups.size() && same(*groups[begin], *groups[end])) *sum += groups[end++]->remaining;
  return end;
}

// The carrier-route groups of the run's ungrouped pieces; the number made,
// or -1 after "ERROR: add_group()" under "Group_NON_FCM_CR()".
int Group_NON_FCM_CR(grouping_engine& engine, pave_run& run);

// The remembered answer of cr_leftover_check; one per collected level.
struct leftover_cache {
  int32_t area = -1;
  int answer = 0;
};

// 1 when a route group after groups[index] in the same 3-digit area keeps
// pieces over after the trays its own count would fill (groups of fewer
// than 10 remaining pieces are passed over); else 0. The answer of an area
// is remembered in *cache.
int cr_leftover_check(const pave_run& run, const std::vector<SORT_GROUP*>& groups, std::size_t index,
                      leftover_cache* cache);

// A direct carrier-route tray: its kind ('2', '1' or 'E') and pieces.
struct route_tray {
  char kind;
  int32_t pieces;
};
struct route_tray_plan {
  std::vector<route_tray> trays;
  int32_t full_trays = 0;  // trays of the maximum asked for
  int32_t adjusted = -1;   // pieces moved out of the last full tray; -1 when no rest was kept
};

// The direct trays of a route of `remaining` pieces (module comment, step 1).
route_tray_plan route_direct_trays(const pave_run& run, int32_t remaining);

// Splits a route group of `count` pieces (more than the sack maximum) into
// *sacks sacks of *per_sack pieces, the last taking the rest. 0; -1 when
// the last sack reaches the sack minimum only with sacks above the maximum.
int sack_split(const pave_run& run, int32_t count, int32_t* sacks, int32_t* per_sack);

// Trays of one run of route groups, groups[first..last] holding `run_total`
// pieces, label LEVEL 2 (5-digit, "CR5") or 1 (3-digit, "CR3").
int tray_std_cr_run(container_target& target, std::vector<SORT_GROUP*>& groups, std::size_t first,
                    std::size_t last, int32_t run_total, int label_level, leftover_cache* cache);

// The carrier-route trays of one collected level (module comment).
int tray_std_ecr_letters(container_target& target, std::vector<SORT_GROUP*>& groups);

}  // namespace pave
