/*
 * Sweeps what earlier grouping left over into new groups of one mixed level. It scans the engine's
 * pool for groups with pieces remaining, gathers the unmarked pieces of the tree, and hands both
 * to the engine under a single run number with rising sequence numbers. A piece's mark of 0 is
 * what tells it was never grouped.
 */
#include "presort/core/residual_groups.h"

#include <cstdio>

#include "common/log.h"

namespace {

void collect_ungrouped(void* item, void* user) {
  auto* piece = static_cast<PIECE*>(item);
  if (piece->mark == 0) static_cast<std::vector<PIECE*>*>(user)->push_back(piece);
}

}  // namespace

std::vector<PIECE*> ungrouped_pieces(const LIMB* pieces) {
  std::vector<PIECE*> out;
  if (pieces != nullptr) walklimb(pieces, collect_ungrouped, &out, 0);
  return out;
}

// The automation flag selects among groups only; every unmarked piece of the tree is taken
// whatever its kind, so the caller chooses the tree to match, or passes null.
bool make_residual_groups(grouping_engine& engine, const LIMB* pieces, bool automation, LEVEL mixed_level,
                          const char* builder, std::vector<SORT_GROUP*>* made) {
  made->clear();
  // The old groups are collected before any is added, so the scan cannot pick up the residual
  // groups made below.
  std::vector<SORT_GROUP*> left;
  const level_pool<SORT_GROUP>& pool = engine.groups();
  for (size_t i = 0; i < pool.size(); ++i) {
    SORT_GROUP* g = pool.at({i / kPoolBlockRecords, i % kPoolBlockRecords});
    if (g->remaining > 0 && g->current != nullptr && (g->level < LEVEL_PRS_5DG) == automation) left.push_back(g);
  }
  std::vector<PIECE*> ungrouped = ungrouped_pieces(pieces);
  // Returning here keeps an empty step from using up a run number.
  if (left.empty() && ungrouped.empty()) return true;

  const int32_t number = engine.next_run_number();
  if (number == 0) return false;
  int32_t sequence = 0;
  char text[160];
  for (SORT_GROUP* g : left) {
    SORT_GROUP* r = engine.add_group(builder, g->current, g->last, number, ++sequence, g->remaining, mixed_level, 0);
    if (r == nullptr) return false;
    std::snprintf(text, sizeof text, "%d pieces of level %d group %d (%s) go to level %d group %d", int(g->remaining),
                  int(g->level), int(g->group_number), g->current->zip5, int(mixed_level), int(number));
    NUVLog("Residual", text, nullptr);
    // Emptied only after add_group and the log text have used these values; a failed add leaves
    // the old group's rest in place.
    g->remaining = 0;
    g->current = nullptr;
    made->push_back(r);
  }
  if (!ungrouped.empty()) {
    for (size_t i = 0; i < ungrouped.size(); ++i) {
      ungrouped[i]->previous = i > 0 ? ungrouped[i - 1] : nullptr;
      ungrouped[i]->next = i + 1 < ungrouped.size() ? ungrouped[i + 1] : nullptr;
      // The nonzero mark keeps a later ungrouped_pieces from returning these pieces again.
      ungrouped[i]->mark = number;
    }
    SORT_GROUP* r = engine.add_group(builder, ungrouped.front(), ungrouped.back(), number, ++sequence,
                                     int32_t(ungrouped.size()), mixed_level, 0);
    if (r == nullptr) return false;
    std::snprintf(text, sizeof text, "%d pieces never grouped (first %s) go to level %d group %d",
                  int(ungrouped.size()), ungrouped.front()->zip5, int(mixed_level), int(number));
    NUVLog("Residual", text, nullptr);
    made->push_back(r);
  }
  return true;
}
