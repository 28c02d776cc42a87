// The residual step of a run: every piece of one kind (automation or not)
// still unplaced, left in a group or never grouped, goes into new groups of
// the kind's mixed level under one run number, so that no piece of the run
// ends without a container. Each new group is logged under "Residual":
//   "%d pieces of level %d group %d (%s) go to level %d group %d"
//   "%d pieces never grouped (first %s) go to level %d group %d"
//
// Thread-safety: as the engine, one run on one thread.
#pragma once

#include <vector>

#include "common/limb.h"
#include "presort/core/grouping_engine.h"

// The pieces of `pieces` (may be null) that no group has marked, in tree order.
std::vector<PIECE*> ungrouped_pieces(const LIMB* pieces);

// Makes the residual groups of the kind in *made (none when nothing is
// left): first the rest of every group of the kind that still holds pieces
// (its remaining count moves to the new group), then one group of the
// never-grouped (unmarked) pieces of `pieces` (may be null). False on an
// engine error (logged under `builder`); *made then holds what was made.
[[nodiscard]] bool make_residual_groups(grouping_engine& engine, const LIMB* pieces, bool automation,
                                        LEVEL mixed_level, const char* builder, std::vector<SORT_GROUP*>* made);
