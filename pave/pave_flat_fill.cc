/*
 * Fills flats containers from the packs of one level and leaves the details to the derived
 * builder's virtual methods. make() collects the packs; fill() walks the groups of a pack, asks
 * space_place() for a count, books it, passes it to placed() and calls close() when the container
 * is done. The package state (bundle_, group_pending_, last_group_) carries over between packs,
 * while in_container_ and the space start anew.
 */
#include "pave/pave_flat_fill.h"

#include <cstdio>

#include "common/log.h"
#include "pave/pave_fcm.h"

namespace pave {

flat_fill::flat_fill(level_run& lr, LEVEL level, const char* name, const char* container)
    : lr_(lr), run_(lr.run), level_(level), name_(name), container_(container), location_(std::string(name) + "()") {}

int flat_fill::make() {
  std::vector<PACK*> packs;
  int64_t pieces = 0;
  const int n = CollectContainerLevel(lr_.engine, level_, &packs, &pieces);
  // A failed collection is caught first, so prepare() does not see a negative count.
  if (n < 0 || !prepare(n)) return kTrayNotCollected;
  for (PACK* pack : packs) {
    if (const int rc = fill(*pack); rc != 0) return rc;
  }
  return 0;
}

void flat_fill::log_small_bundle(bool in_loop, const SORT_GROUP& g, int32_t bundle_minimum,
                                 int32_t container_minimum) const {
  char text[192];
  std::snprintf(text, sizeof text, "%s%s  group_level=%d  %s_level=%d  bundle_minimum=%d  container_minimum=%d", name_,
                in_loop ? ".while" : "", int(g.level), container_, int(level_), int(bundle_minimum),
                int(container_minimum));
  NUVLog(nullptr, text, nullptr);
}

int flat_fill::fill(const PACK& pack) {
  const std::vector<SORT_GROUP*>& groups = lr_.engine.pack_groups(pack);
  if (groups.empty()) return 0;
  begin_pack(pack, *groups.front());
  in_container_ = 0;
  int32_t pack_pending = pack.total;
  int32_t space = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    SORT_GROUP& g = *groups[i];
    const int32_t bundle_minimum = this->bundle_minimum(g);
    const char flag = this->flag(g);
    const int32_t container_minimum = this->container_minimum(g, flag);
    if (g.group_number != last_group_) {
      // The package that ends here is checked under its own number.
      if (bundle_minimum != 0 && small_bundle(last_group_, bundle_) != 0) {
        log_small_bundle(false, g, bundle_minimum, container_minimum);
      }
      bundle_ = 0;
      // Counted once, at the package's first group; placements then lower it as its other groups
      // follow.
      group_pending_ = group_pending(groups, i);
      last_group_ = g.group_number;
    }
    bool stop = false;
    while (g.remaining > 0 && !stop) {
      if (in_container_ == 0) {
        space = run_.limits.tray_max;
        // After a close in mid-package, bundle_ still holds the part in the closed container. It
        // is checked here, then reset for the new one.
        if (bundle_minimum != 0 && small_bundle(g.group_number, bundle_) != 0) {
          log_small_bundle(true, g, bundle_minimum, container_minimum);
        }
        bundle_ = 0;
      }
      int32_t status = bundle_;
      const place_request request{run_.cls == kClassFirstClass, pack_pending, group_pending_, g.remaining, space,
                                  bundle_minimum, container_minimum, in_container_};
      const int32_t n = space_place(&status, request);
      stop = status == kPlaceStop;
      if (n == 0) {
        // Zero space makes the test below close a container that has pieces. Unless stop is set,
        // the loop then asks again with an empty one.
        space = 0;
        if (in_container_ == 0) {
          // Nothing of the package fits an empty container: asking again
          // would never end; its pieces stay for the residual step.
          NUVLogErr(-1, location_.c_str(), "ERROR: nothing fits an empty container", g.first->zip5);
          stop = true;
        }
      } else {
        pack_pending -= n;
        group_pending_ -= n;
        g.remaining -= n;
        space -= n;
        bundle_ += n;
        in_container_ += n;
        run_.tallies.running_total += n;
        if (const int rc = placed(g, n, flag); rc != 0) return rc;
      }
      if (in_container_ > 0 && (space == 0 || status != kPlaceGoOn)) {
        const int32_t pieces = in_container_;
        in_container_ = 0;
        if (!close(pack, g, pieces)) return kTrayNotLabelled;
      }
    }
  }
  // Containers do not span packs, so a partly filled one is closed here, labelled by the pack's
  // last group.
  if (in_container_ > 0) {
    const int32_t pieces = in_container_;
    in_container_ = 0;
    if (!close(pack, *groups.back(), pieces)) return kTrayNotLabelled;
  }
  return 0;
}

}  // namespace pave
