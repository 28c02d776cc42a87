/*
 * Sorts its own copy of the piece pointers so that equal ZIP5 and route stand together, then walks
 * the runs and turns each one that is long enough into a linked, marked group. The caller's vector
 * keeps its order, but the pieces themselves are changed.
 */
#include "presort/core/route_groups.h"

#include <algorithm>
#include <cstring>

bool build_route_groups(grouping_engine& engine, std::vector<PIECE*> pieces, int32_t package,
                        const char* add_routine, std::vector<SORT_GROUP*>* made) {
  made->clear();
  const auto same_route = [](const PIECE* a, const PIECE* b) {
    return std::strcmp(a->zip5, b->zip5) == 0 && std::strcmp(a->route, b->route) == 0;
  };
  std::stable_sort(pieces.begin(), pieces.end(), [](const PIECE* a, const PIECE* b) {
    const int z = std::strcmp(a->zip5, b->zip5);
    return z != 0 ? z < 0 : std::strcmp(a->route, b->route) < 0;
  });
  for (size_t begin = 0; begin < pieces.size();) {
    size_t end = begin + 1;
    while (end < pieces.size() && same_route(pieces[end], pieces[begin])) ++end;
    // A piece without a route has no carrier-route group.
    const char* route = pieces[begin]->route;
    // With a package of 10, a run of 9 is passed over with its links and marks untouched and takes
    // no group number.
    if (end - begin >= size_t(package) && route[0] != '\0' && route[0] != ' ') {
      const int32_t number = engine.next_run_number();
      if (number == 0) return false;
      for (size_t i = begin; i < end; ++i) {
        // Null links at both ends stop a walk along the chain from entering a neighbouring route.
        pieces[i]->previous = i > begin ? pieces[i - 1] : nullptr;
        pieces[i]->next = i + 1 < end ? pieces[i + 1] : nullptr;
        pieces[i]->mark = number;
      }
      SORT_GROUP* g =
          engine.add_group(add_routine, pieces[begin], pieces[end - 1], number, 1, int32_t(end - begin), LEVEL_CRD, 0);
      if (g == nullptr) return false;
      made->push_back(g);
    }
    begin = end;
  }
  return true;
}
