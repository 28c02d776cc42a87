/*
 * Splits the pieces of each pack into containers without leaving bundles or following containers
 * too small. fill_level collects the packs of a level and gives each one its own pack_filler, so a
 * container never spans two packs. Inside fill, every pass describes the current group, package
 * and open container to bundle_fit, places the number it returns, and then goes on, closes or
 * stops by the state it wrote. Group remainders, the open container and the caller's tally change
 * as pieces are placed, so each request must be built afresh from them.
 */
#include "presort/core/container_fill.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/log.h"

int32_t bundle_fit(int32_t* state, const bundle_request& r) {
  // Read before the next line overwrites it: the same variable carries the package's pieces in and
  // the decision out.
  const int32_t bundle = *state;
  *state = kBundleGoOn;
  const int32_t cmin = r.container_minimum;
  const int32_t bmin = r.bundle_minimum;
  // A First-Class pack whose rest is under cmin could not fill another container to its minimum,
  // so a close becomes a stop.
  auto close = [&]() -> int32_t {
    *state = r.first_class && r.pack_left < cmin ? kBundleStop : kBundleClose;
    return 0;
  };
  // Nothing to place is a close: a "go on" with 0 pieces would never end.
  auto result = [&](int32_t n) -> int32_t { return n > 0 ? std::min(n, r.group) : close(); };

  if (r.in_container == 0 && r.first_class && r.pack_left < cmin) {
    *state = kBundleStop;
    return 0;
  }
  int32_t room = r.room;
  bool reserve = false;
  bool split = false;
  if (bundle > 0) {
    // Nothing is held back for First-Class, when the room takes the whole rest of the pack, or
    // when the packages after this one reach cmin by themselves.
    if (r.first_class || room >= r.pack_left || r.pack_left - r.package_left >= cmin) {
      split = room < r.package_left;
    } else {
      // Goes to zero or below once the pack has no pieces to spare over cmin; result() then turns
      // that into a close.
      room = std::min(room, r.pack_left - cmin);
      reserve = true;
    }
  } else {
    if (room < bmin) return close();
    // Taking this package whole would leave the next container under cmin. With pack_left 200,
    // package_left 60 and cmin 150, only 140 pieces would follow.
    if (room < r.pack_left && r.pack_left - r.package_left < cmin && r.pack_left >= cmin) {
      // This container can already stand alone, so it closes and the package starts whole in the
      // next one.
      if (r.in_container >= cmin) {
        *state = kBundleClose;
        return 0;
      }
      if (!r.first_class) {
        // In the example above with room 100, this gives 50. The next call sees pack_left 150 and
        // a room of 0, closes, and the last 10 pieces join the other 140.
        room = std::min(room, r.pack_left - cmin);
        reserve = true;
      }
    }
    split = r.sack ? room < r.group : room < r.package_left;
    // Both parts of a split need bmin pieces: with bmin 10, a package of 19 waits for the next
    // container while one of 20 may go 10 and 10. A bmin of 0 never closes here.
    if (split && r.package_left < 2 * bmin) return close();
  }

  int32_t place = std::min(room, r.group);
  if (!split && !reserve) return result(place);

  if (reserve && !r.first_class && r.pack_left - place < cmin) {
    if (bundle + (r.pack_left - cmin) < bmin) {
      NUVLog(nullptr, "DOES THIS HAPPEN???", nullptr);
      return close();
    }
    place = r.pack_left - cmin;
    *state = kBundleClose;
  }
  if (bmin != 0) {
    if (r.sack) {
      if (room < r.group) {
        // Repeated here because a started bundle skips the earlier checks, and because the group
        // can be smaller than the package tested there.
        if (room < bmin || r.group - bmin < bmin) return close();
        return result(std::min(room, r.group - bmin));
      }
    } else if (room < r.package_left && r.package_left - r.group < bmin) {
      // The groups behind this one cannot make up a bundle alone, so part of this group stays back
      // for them. With group and package_left 20, room 15 and bmin 10, it places 10 and leaves 10.
      return result(std::min({r.group, room, r.package_left - bmin}));
    }
  }
  return r.package_left >= bmin ? result(place) : close();
}

int check_container_fill(const char* caller, int level, int32_t count, int32_t minimum, int32_t maximum, int scf,
                         int32_t container) {
  const char* what = nullptr;
  // Both limits are inclusive: with 150 and 500, counts of 150 and 500 log nothing, while 149 and
  // 501 do.
  if (count < minimum) {
    if (scf != 0 && (level == LEVEL_AUTO_3DG || level == LEVEL_PRS_3DG)) {
      what = "SCF Light Container OK - ";
    } else if (is_mixed_level(level)) {
      what = "MXD Light Container OK - ";
    } else {
      what = "ERROR Light Container";
    }
  } else if (count > maximum) {
    what = "ERROR Heavy Container";
  } else {
    return 0;
  }
  char text[192];
  std::snprintf(text, sizeof text, "%s container=%d cnt=%d min=%d max=%d scf=%d", what, int(container), int(count),
                int(minimum), int(maximum), scf);
  NUVLog(nullptr, text, caller);
  return 1;
}

int short_bundle_check(int32_t count, int32_t minimum, int32_t container) {
  if (count == 0 || count >= minimum) return 0;
  char text[128];
  std::snprintf(text, sizeof text, "ERROR Short Bundle container=%d cnt=%d min=%d", int(container), int(count),
                int(minimum));
  NUVLog(nullptr, text, nullptr);
  return 1;
}

void log_small_bundle(bool in_filling_loop, int32_t small_bundle, int32_t sack, int group_level, int tray_level,
                      int32_t bundle_minimum, int32_t container_minimum, const char* builder) {
  char error[96];
  char detail[160];
  std::snprintf(error, sizeof error, "*** ERROR *** small-bundle=%d %s=%d", int(small_bundle),
                builder != nullptr ? "tray" : "sack", int(sack));
  const std::string name = std::string(builder != nullptr ? builder : "tray") + (in_filling_loop ? ".while" : "");
  std::snprintf(detail, sizeof detail, "%s  group_level=%d  tray_level=%d  bundle_minimum=%d  container_minimum=%d",
                name.c_str(), group_level, tray_level, int(bundle_minimum), int(container_minimum));
  NUVLog(nullptr, error, detail);
}

namespace {

bool package_minimum_free(package_minimum_rule rule, int level) {
  // A rule not listed falls through to false, which keeps the package minimum in force.
  switch (rule) {
    case package_minimum_rule::mixed_adc_free: return level == LEVEL_AUTO_MADC;
    case package_minimum_rule::mixed_levels_free: return is_mixed_level(level) || is_origin_mixed_level(level);
    // Compares level numbers, so this case depends on the numeric order of the LEVEL values.
    case package_minimum_rule::from_mixed_adc_free: return level >= LEVEL_AUTO_MADC;
  }
  return false;
}

// The remaining pieces of the consecutive groups around members[at] that
// share its group number: one package.
int64_t package_left(const std::vector<SORT_GROUP*>& members, size_t at) {
  const int32_t number = members[at]->group_number;
  // Walks back to the package's first group, then sums forward to its last. Groups already emptied
  // add 0, and an equal number elsewhere in the pack, not adjacent, counts as another package.
  size_t begin = at;
  while (begin > 0 && members[begin - 1]->group_number == number) --begin;
  int64_t left = 0;
  for (size_t i = begin; i < members.size() && members[i]->group_number == number; ++i) left += members[i]->remaining;
  return left;
}

}  // namespace

int64_t package_pieces_left(const grouping_engine& engine, const PACK& pack, const SORT_GROUP& group) {
  const std::vector<SORT_GROUP*>& members = engine.pack_groups(pack);
  for (size_t i = 0; i < members.size(); ++i) {
    // Matches by address, so a copy of a group is not found and gives 0.
    if (members[i] == &group) return package_left(members, i);
  }
  return 0;
}

namespace {

// One container being filled.
struct open_container {
  int32_t number = 0;  // 0 until its first piece
  int32_t count = 0;
  int32_t room = 0;
};

class pack_filler {
 public:
  pack_filler(grouping_engine& engine, const PACK& pack, bool sack, const char* caller, const container_sink& sink,
              fill_tally& tally)
      : engine_(engine), pack_(pack), sack_(sack), caller_(caller), sink_(sink), tally_(tally) {
    const engine_settings& s = engine.settings;
    // With 0, bundle_fit neither reserves pieces for a next container nor stops a short
    // First-Class pack, so even a pack of two pieces is filled.
    minimum_ = (is_three_digit_level(pack.level) && pack.scf != 0) || is_mixed_level(pack.level) ? 0
                                                                                                 : s.container_minimum;
    container_.room = s.container_maximum;
  }

  // Places what bundle_fit allows; returns the pieces left unplaced.
  int64_t fill() {
    const std::vector<SORT_GROUP*>& members = engine_.pack_groups(pack_);
    int64_t pack_left = 0;
    for (const SORT_GROUP* g : members) pack_left += g->remaining;
    int32_t bundle = 0;
    int32_t previous_minimum = 0;
    for (size_t i = 0; i < members.size(); ++i) {
      SORT_GROUP& g = *members[i];
      if (i > 0 && members[i - 1]->group_number != g.group_number) {
        // Runs before the reset and with the previous group's minimum, because the new group's
        // level may be freed from it.
        note_small_bundle(false, bundle, previous_minimum, *members[i - 1]);
        bundle = 0;
      }
      const bool free = package_minimum_free(engine_.settings.package_minimum, g.level);
      const int32_t bundle_minimum = free ? 0 : engine_.settings.package_size;
      previous_minimum = bundle_minimum;
      while (g.remaining > 0) {
        // Asked only while the container is empty; once it holds pieces, its room just shrinks
        // with each placement.
        if (container_.count == 0 && sink_.room != nullptr) {
          container_.room = sink_.room(sink_.context, pack_, g, int32_t(package_left(members, i)));
        }
        // Sacks too judge a split against the package (tray mode): a package
        // of several groups, such as an ADC package cut by 3-digit prefix,
        // never starts in a sack that cannot take it whole. Only the route
        // runs (flat_sacks.h) judge it against the group.
        const bundle_request request{engine_.settings.class_code == kClassFirstClass,
                                     false,
                                     int32_t(pack_left),
                                     int32_t(package_left(members, i)),
                                     g.remaining,
                                     container_.room,
                                     bundle_minimum,
                                     minimum_,
                                     container_.count};
        // A copy, since bundle_fit overwrites it while the running count in bundle is still needed
        // below.
        int32_t state = bundle;
        const int32_t n = bundle_fit(&state, request);
        if (n > 0) {
          place(g, n);
          pack_left -= n;
          bundle += n;
        }
        if (state == kBundleStop) {
          close();
          return pack_left;
        }
        if (state == kBundleClose) {
          if (container_.count == 0) {
            // Nothing of this pack fits an empty container: its pieces stay
            // unplaced (and counted) instead of opening containers forever.
            NUVLogErr(-1, caller_, "ERROR: nothing fits an empty container", nullptr);
            return pack_left;
          }
          // Closing first clears the container number, so the small-bundle line that follows names
          // the number the next container would take.
          close();
          note_small_bundle(true, bundle, bundle_minimum, g);
          bundle = 0;
        }
      }
    }
    // Logged before close() so that the line can still name the open container.
    if (!members.empty()) note_small_bundle(false, bundle, previous_minimum, *members.back());
    close();
    return pack_left;
  }

 private:
  void place(SORT_GROUP& g, int32_t n) {
    // Numbers are taken at the first piece, so a container that stays empty uses none, and the
    // engine's counter runs on across packs.
    if (container_.number == 0) container_.number = ++engine_.container_counter;
    // Kept before current moves on, because the sink needs the start of this run; the next part of
    // the group begins where it ends.
    PIECE* first = g.current;
    for (int32_t k = 0; k < n && g.current != nullptr; ++k) g.current = g.current->next;
    g.remaining -= n;
    container_.count += n;
    container_.room -= n;
    engine_.pieces_placed += n;
    tally_.placed += n;
    if (sink_.place != nullptr) sink_.place(sink_.context, pack_, g, first, n, container_.number);
  }

  // Tray builders log a package that ends in a container with fewer pieces
  // than its minimum; `sack` names the container it ended in, or the next
  // one when none is open.
  void note_small_bundle(bool in_filling_loop, int32_t bundle, int32_t minimum, const SORT_GROUP& g) {
    // A freed group has minimum 0 and so never logs.
    if (sack_ || bundle <= 0 || bundle >= minimum) return;
    const int32_t container = container_.number != 0 ? container_.number : engine_.container_counter + 1;
    log_small_bundle(in_filling_loop, bundle, container, g.level, pack_.level, minimum, minimum_, sink_.builder);
  }

  void close() {
    if (container_.count > 0) {
      const engine_settings& s = engine_.settings;
      if (sink_.fill_check) {
        // Checks against the engine's minimum, not minimum_, so a pack filled with minimum 0 still
        // gets its light-container line.
        check_container_fill(caller_, pack_.level, container_.count, s.container_minimum, s.container_maximum,
                             pack_.scf, container_.number);
      }
      if (sink_.close != nullptr) sink_.close(sink_.context, pack_, container_.number, container_.count);
      ++tally_.containers;
    }
    // Number 0 makes the next placement draw a new one.
    container_ = {};
    container_.room = engine_.settings.container_maximum;
  }

  grouping_engine& engine_;
  const PACK& pack_;
  bool sack_;
  const char* caller_;
  const container_sink& sink_;
  fill_tally& tally_;
  int32_t minimum_ = 0;
  open_container container_;
};

}  // namespace

int fill_level(grouping_engine& engine, LEVEL level, bool sack, const char* caller, const container_sink& sink,
               fill_tally* tally) {
  fill_tally local;
  fill_tally& t = tally != nullptr ? *tally : local;
  // Cleared before collecting, so a failed collection leaves no counts from an earlier level.
  t = {};
  std::vector<PACK*> packs;
  const int n = CollectContainerLevel(engine, level, &packs, &t.pieces);
  if (n < 0) return n;
  for (PACK* pack : packs) t.unplaced += pack_filler(engine, *pack, sack, caller, sink, t).fill();
  return t.containers;
}
