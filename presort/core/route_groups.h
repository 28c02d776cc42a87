// Carrier-route groups: the finest level of the Standard Mail and
// Periodicals presorts, made outside the keyed levels of the grouping
// engine because a route is not a destination of the labeling lists.
//
// The pieces are taken in ZIP5 and route order (a stable sort keeps the
// caller's order within a route); every run of one ZIP5 and one route (not
// blank) of at least the package size becomes one group of LEVEL_CRD,
// sequence 1, under a new group number, its pieces linked among themselves
// and marked with that number. Shorter runs stay ungrouped for the next
// levels.
//
// Thread-safety: as the engine, one run on one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "presort/core/grouping_engine.h"

// Groups the routes of `pieces` (the ungrouped pieces of a run). *made gets
// the groups in order. False when a group number or a group cannot be had
// (add_group has logged under add_routine); the groups made before stay.
[[nodiscard]] bool build_route_groups(grouping_engine& engine, std::vector<PIECE*> pieces, int32_t package,
                                      const char* add_routine, std::vector<SORT_GROUP*>* made);
