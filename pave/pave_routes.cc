/*
 * Groups a run's pieces by carrier route and packs the groups into letter trays, from the
 * narrowest destination to the widest. tray_std_ecr_letters first places the trays planned by
 * route_direct_trays, then hands runs of neighbouring groups to tray_std_cr_run, by ZIP5 and then
 * by 3-digit area. What links the passes is each group's remaining count: what one pass leaves,
 * the next may take. Every placement goes through place_route, which advances the shared tallies,
 * prints a line and writes the list back. The container number must be raised before a tray's
 * first placement, and label_tray called before it is raised again.
 */
#include "pave/pave_routes.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/config.h"
#include "common/log.h"
#include "pave/pave_lines.h"
#include "pave/pave_pieces.h"
#include "presort/core/labeling_lookup.h"
#include "presort/core/route_groups.h"
#include "presort/flat_sacks.h"
#include "presort/std_letters.h"

namespace pave {
namespace {

bool emm() { return nuv_config.EMM_TRAY != 0; }

// The run's letter limits in the form of the shared tray arithmetic.
::letter_tray_limits tray_limits(const pave_run& run) {
  ::letter_tray_limits l;
  // The two-foot fields serve EMM trays as well: tray_std_cr_run reads one_foot_max only for kind
  // '1'.
  l.two_foot_max = run.limits.tray_max;
  l.two_foot_min = run.limits.tray_min;
  l.one_foot_max = run.limits.one_foot_max;
  l.one_foot_min = run.limits.one_foot_min;
  l.emm = emm();
  return l;
}

// The least run total of a 5-digit carrier-route tray.
int32_t five_digit_minimum(const pave_run& run) { return emm() ? run.limits.tray_min : run.limits.one_foot_min; }

// Periodicals: a route keeps one more direct tray when more than this is left.
constexpr int32_t kPeriodicalsRouteRest = 24;

// One placement of route pieces in a tray: the line, the statement counts,
// the write-back. 0 or -999.
int place_route(container_target& t, SORT_GROUP& g, int32_t n, char kind, const char* word, const std::string& dest,
                const std::string& second) {
  pave_run& run = t.run;
  run_tallies& tally = run.tallies;
  // Judged by the total at grouping, not by what is left, so a route of 130 with 10 pieces
  // remaining still reports in the large column.
  const bool large = g.total >= kLargeRoute;
  run.cr_small_route = !large;
  // The counts advance before the line and the write-back, so after -999 they already include this
  // portion; callers stop instead of trying it again.
  g.remaining -= n;
  tally.running_total += n;
  placement line;
  line.number = tally.container;
  line.container = std::string(1, kind);
  line.word = word;
  line.texts[0] = dest;
  line.texts[1] = second;
  line.column = large ? kColumnLargeRoute : kColumnSmallRoute;
  line.pieces = n;
  line.running_total = tally.running_total;
  if (is_periodicals(run)) {
    line.zone = package_zone_text(run, *g.first);  // Periodicals count nothing for the statement
  } else {
    line.scf = scf_flag(run.tables, g.first->zip5, run.entry.scf.code) != 0;
    tally.add(line.column, n, line.scf);
  }
  const std::string text = placement_text(run.cls, kShapeLetter, line);
  if (std::fputs(text.c_str(), run.q_rprt) < 0) return -999;
  return UpdList(run, t.upd, g, n, tally.running_total, tally.container) == 0 ? 0 : -999;
}

int label_tray(container_target& t, const SORT_GROUP& g, int level, int32_t pieces, char kind) {
  container_tag tag;
  tag.first = g.first;
  tag.level = level;
  tag.pieces = pieces;
  // Number, running total and the small-route flag are read as the last place_route left them, so
  // a tray is labelled after its last placement.
  tag.number = t.run.tallies.container;
  tag.running_total = t.run.tallies.running_total;
  tag.line_of_travel = t.run.cr_small_route;
  return t.labels.Tray_LTR_TLBL(tag, kind) == kTagLabelOk ? 0 : -1000;
}

std::string route_pair(const PIECE& p) { return std::string(p.zip5) + " " + p.route; }

}  // namespace

int Group_NON_FCM_CR(grouping_engine& engine, pave_run& run) {
  std::vector<PIECE*> pieces;
  for (PIECE* p : link_pieces(run)) {
    if (p->mark == 0) pieces.push_back(p);
  }
  std::vector<SORT_GROUP*> made;
  if (!build_route_groups(engine, std::move(pieces), run.limits.route_package_size, "add_group()", &made)) {
    NUVLog("Group_NON_FCM_CR()", "ERROR: add_group()", nullptr);
    return -1;
  }
  return static_cast<int>(made.size());
}

int cr_leftover_check(const pave_run& run, const std::vector<SORT_GROUP*>& groups, std::size_t index,
                      leftover_cache* cache) {
  const int32_t area = groups[index]->zip3;
  // The area is the whole key: a later index in the same area gets the first answer, even if trays
  // have taken pieces since.
  if (area == cache->area) return cache->answer;
  cache->area = area;
  cache->answer = 0;
  const ::letter_tray_limits limits = tray_limits(run);
  // The scan starts after the given group and ends at the first other area, so groups of one area
  // must stand side by side.
  for (std::size_t i = index + 1; i < groups.size() && groups[i]->zip3 == area; ++i) {
    const int32_t v = groups[i]->remaining;
    if (v >= kRouteKeep && std_route_keeps_leftover(limits, v)) {
      cache->answer = 1;
      break;
    }
  }
  return cache->answer;
}

route_tray_plan route_direct_trays(const pave_run& run, int32_t remaining) {
  route_tray_plan plan;
  ::letter_tray_limits limits = tray_limits(run);
  const int32_t max = limits.two_foot_max;
  if (max > 0 && remaining >= limits.two_foot_min) {
    // These two figures feed only the log line in tray_std_ecr_letters. With a maximum of 400 and
    // a minimum of 300, 405 pieces give one full tray, a rest of 5 and an adjustment of 5. For 710
    // the remainder 310 earns a second tray, the rest is negative and adjusted stays -1.
    plan.full_trays = remaining / max + (remaining % max >= limits.two_foot_min ? 1 : 0);
    const int32_t rest = remaining - plan.full_trays * max;
    if (rest > 0) plan.adjusted = rest < kRouteKeep ? kRouteKeep - rest : 0;
  }
  const bool per = is_periodicals(run);
  // Changes the local copy only, so that std_direct_trays adds no 1-foot tray of its own.
  if (per) limits.one_foot_min = INT32_MAX;  // the Periodicals rest tray follows below
  for (const direct_tray& d : std_direct_trays(limits, remaining)) plan.trays.push_back({d.size, d.pieces});
  if (per) {
    int32_t left = remaining;
    for (const route_tray& r : plan.trays) left -= r.pieces;
    const char kind = limits.emm ? 'E' : '1';
    const int32_t take = std_route_take(left, limits.emm ? max : limits.one_foot_max);
    if (left > kPeriodicalsRouteRest && take > 0) plan.trays.push_back({kind, take});
  }
  return plan;
}

int sack_split(const pave_run& run, int32_t count, int32_t* sacks, int32_t* per_sack) {
  const route_sack_split split = split_route_sacks(count, run.limits.tray_max, run.limits.tray_min);
  *sacks = static_cast<int32_t>(split.sacks.size());
  *per_sack = split.sacks.empty() ? 0 : split.sacks.front();
  // Both outputs are filled in even when the result is -1.
  return split.heavy ? -1 : 0;
}

int tray_std_cr_run(container_target& t, std::vector<SORT_GROUP*>& groups, std::size_t first, std::size_t last,
                    int32_t run_total, int label_level, leftover_cache* cache) {
  const pave_run& run = t.run;
  const bool per = is_periodicals(run);
  const bool heavy = !per && std_heavy_piece(nuv_config.WSP_10000THS);
  const ::letter_tray_limits limits = tray_limits(run);
  const char* word = label_level == LEVEL_CR5 ? "CR5" : "CR3";
  char kind = 0;  // 0: no tray open
  int32_t space = 0;
  int32_t in_tray = 0;
  const SORT_GROUP* last_group = nullptr;
  for (std::size_t i = first; i <= last; ++i) {
    SORT_GROUP& g = *groups[i];
    while (g.remaining > 0) {
      if (kind == 0) {
        // 3-digit trays and ordinary Standard Mail letters open without a test. For Periodicals
        // and heavy letters, run_total has shrunk with each placement, so the minimum is asked of
        // what is left; below it, a tray opens only if no later route of the area keeps a
        // leftover.
        const bool open = label_level != LEVEL_CR5 || (!per && !heavy) || run_total >= five_digit_minimum(run) ||
                          cr_leftover_check(run, groups, i, cache) == 0;
        if (!open) break;  // left for the 3-digit trays
        if (limits.emm) {
          kind = 'E';
        } else if (per) {
          // Periodicals take the larger tray only when the rest overflows a 1-foot tray; Standard
          // Mail takes it once the two-foot minimum is reached.
          kind = run_total > limits.one_foot_max ? '2' : '1';
        } else {
          kind = run_total < limits.two_foot_min ? '1' : '2';
        }
        space = kind == '1' ? limits.one_foot_max : limits.two_foot_max;
      }
      const int32_t n = std_route_take(g.remaining, space);
      if (n == 0 && in_tray == 0) break;  // a tray too small for this route: its pieces stay for the log
      if (n > 0) {
        if (in_tray == 0) ++t.run.tallies.container;  // numbered at its first placement, so no empty tray is counted
        const PIECE& head = *g.first;
        const int rc = label_level == LEVEL_CR5
                           ? place_route(t, g, n, kind, word, head.zip5, head.route)
                           : place_route(t, g, n, kind, word, std::string(head.zip5, 3), route_pair(head));
        if (rc != 0) return rc;
        run_total -= n;
        in_tray += n;
        last_group = &g;
      }
      // Pieces still remaining mean the tray could not take the whole route, so it closes even
      // with spaces left and the loop opens another. This also covers n of 0 in a tray already
      // holding pieces, so each turn places pieces, closes a tray or leaves the loop.
      space = g.remaining > 0 ? 0 : space - n;  // a route cut by the tray fills it
      if (space < kRouteKeep) {
        if (label_tray(t, g, label_level, in_tray, kind) != 0) return -1000;
        kind = 0;
        in_tray = 0;
      }
    }
  }
  // The loop labels only trays it closes as full; the last, partly filled one gets its label here.
  if (in_tray > 0 && last_group != nullptr && label_tray(t, *groups[first], label_level, in_tray, kind) != 0) {
    return -1000;
  }
  return 0;
}

int tray_std_ecr_letters(container_target& t, std::vector<SORT_GROUP*>& groups) {
  pave_run& run = t.run;
  const bool per = is_periodicals(run);
  const char* title = per ? "tray_cr_level()" : "tray_std_ecr_letters()";
  for (SORT_GROUP* g : groups) {
    const route_tray_plan plan = route_direct_trays(run, g->remaining);
    if (plan.adjusted >= 0) {
      char text[128];
      std::snprintf(text, sizeof text, "mail-piece adjust(%d) tray_num(%d) cnt(%d) trays_needed(%d)", plan.adjusted,
                    t.run.tallies.container, g->remaining, plan.full_trays);
      NUVLog(title, text, nullptr);
    }
    for (const route_tray& tray : plan.trays) {
      ++t.run.tallies.container;
      const PIECE& head = *g->first;
      if (const int rc = place_route(t, *g, tray.pieces, tray.kind, "CRD", head.zip5, head.route); rc != 0) return rc;
      if (label_tray(t, *g, LEVEL_CRD, tray.pieces, tray.kind) != 0) return -1000;
    }
  }
  // Created after the direct trays, so its answers rest on what they left; both later passes share
  // it.
  leftover_cache cache;
  const bool heavy = !per && std_heavy_piece(nuv_config.WSP_10000THS);
  const auto same_zip = [](const SORT_GROUP& a, const SORT_GROUP& b) {
    return std::string_view(a.first->zip5) == b.first->zip5;
  };
  for (std::size_t begin = 0; begin < groups.size();) {
    int32_t sum = 0;
    // Routes already used up stay in the run and add 0. Passing end - 1 to the leftover check
    // makes it look only at later ZIPs of the area.
    const std::size_t end = route_run_end(groups, begin, same_zip, &sum);
    const bool tray = sum > 0 && (sum >= five_digit_minimum(run) ||
                                  ((per || heavy) && cr_leftover_check(run, groups, end - 1, &cache) == 0));
    if (tray && tray_std_cr_run(t, groups, begin, end - 1, sum, LEVEL_CR5, &cache) != 0) return -6;
    begin = end;
  }
  // Three-digit trays of what is left; a failure is passed on (a lost
  // result would leave pieces unsequenced behind a reported success).
  const auto same_area = [](const SORT_GROUP& a, const SORT_GROUP& b) { return a.zip3 == b.zip3; };
  for (std::size_t begin = 0; begin < groups.size();) {
    // Starting at a route with pieces left keeps the sum above zero, so no run is empty.
    if (groups[begin]->remaining == 0) {
      ++begin;
      continue;
    }
    int32_t sum = 0;
    const std::size_t end = route_run_end(groups, begin, same_area, &sum);
    if (tray_std_cr_run(t, groups, begin, end - 1, sum, LEVEL_CR3, &cache) != 0) return -6;
    begin = end;
  }
  char text[128];
  // Pieces get here when even an empty tray could not take their route; they are logged and the
  // result is still 0.
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const SORT_GROUP& g = *groups[i];
    if (g.remaining <= 0) continue;
    std::snprintf(text, sizeof text, "YIPES what about %s %s cnt(%d) g(%zu/%zu)", g.first->zip5, g.first->route,
                  g.remaining, i, groups.size());
    NUVLogErr(0, title, text, nullptr);
  }
  return 0;
}

}  // namespace pave
