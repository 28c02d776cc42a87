/*
 * Fills sacks from sorted groups, numbers the placed pieces in the list and labels each sack as it
 * closes. Route groups go through route_sacks and sack_cr_run; the other levels go through
 * level_sacks, which supplies the hooks of the flat_fill base. Both paths share run.tallies, where
 * sacks counts the closed sacks, so closing must raise it before the label is made. A group's
 * remaining count carries unplaced pieces from one step to the next.
 */
#include "pave/pave_sacks.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "common/log.h"
#include "pave/pave_fcm.h"
#include "pave/pave_flat_fill.h"
#include "pave/pave_lines.h"
#include "pave/pave_per_sacks.h"
#include "pave/pave_routes.h"
#include "presort/flat_sacks.h"

namespace pave {

namespace {

bool mixed_sack(int level) { return level == LEVEL_AUTO_MADC || level == LEVEL_PRS_MADC; }

// Writes a placement's line (Periodicals with the zone text of the
// package's first piece) and numbers its pieces; 0 or -999.
int write_placement(level_run& lr, SORT_GROUP& g, placement& line) {
  pave_run& run = lr.run;
  // Taken from the tallies, not from the caller's line, so the total must already include these
  // pieces; place_route adds them before it calls here.
  line.running_total = run.tallies.running_total;
  if (is_periodicals(run)) line.zone = package_zone_text(run, *g.first);
  const std::string text = placement_text(run.cls, kShapeFlat, line);
  if (std::fputs(text.c_str(), run.q_rprt) < 0) return kTrayNotWritten;
  return UpdList(run, lr.upd, g, line.pieces, run.tallies.running_total, line.number) == 0 ? 0 : kTrayNotWritten;
}

// Closes the sack being filled: numbered, labelled at label_level by g's
// first piece; false when the label failed.
bool label_sack(level_run& lr, const SORT_GROUP& g, int label_level, int32_t pieces) {
  pave_run& run = lr.run;
  container_tag tag;
  tag.first = g.first;
  tag.level = label_level;
  tag.pieces = pieces;
  // The caller has already raised the counter, so this is the closed sack's own number, the one
  // its lines carried as sacks + 1.
  tag.number = run.tallies.sacks;
  tag.running_total = run.tallies.running_total;
  tag.line_of_travel = run.cr_small_route;
  return lr.labels.Sack_FLT_SLBL(tag) == kTagLabelOk;
}

// n pieces of route group g placed in the sack being filled ("CRD", "CR5"
// or "CR3"); Standard Mail counts them. 0 or -999.
int place_route(level_run& lr, SORT_GROUP& g, int32_t n, const char* sack_word, const std::string (&texts)[3],
                bool large) {
  pave_run& run = lr.run;
  // label_sack reads this flag when the sack closes, so a route sack is tagged by the size class
  // of the route placed last.
  run.cr_small_route = !large;
  g.remaining -= n;
  run.tallies.running_total += n;
  placement line;
  line.number = run.tallies.sacks + 1;
  line.container = sack_word;
  line.word = "CR";
  for (int i = 0; i < 3; ++i) line.texts[i] = texts[i];
  line.column = large ? kColumnLargeRoute : kColumnSmallRoute;
  line.pieces = n;
  if (!is_periodicals(run)) {
    line.scf = in_entry_scf(lr, *g.first);
    run.tallies.add(line.column, n, line.scf, run.entry.zip == g.first->zip5);
  }
  return write_placement(lr, g, line);
}

// Makes three passes over one list of route groups: direct sacks, runs of one ZIP5, runs of one
// 3-digit area. Each pass sees only what the earlier ones left in remaining, so their order
// decides which sack a piece gets.
class route_sacks {
 public:
  explicit route_sacks(level_run& lr)
      : lr_(lr),
        run_(lr.run),
        per_(is_periodicals(lr.run)),
        location_(per_ ? "Sack_PER_FLTS_CR()" : "Sack_STD_FLTS_CR()") {}

  int make() {
    std::vector<SORT_GROUP*> groups;
    const int n = CollectGroupLevel(lr_.engine, LEVEL_CRD, &groups);
    if (n < 0) return kTrayNotCollected;
    for (SORT_GROUP* g : groups) {
      if (g->remaining >= run_.limits.tray_min) {
        if (const int rc = direct(*g); rc != 0) return rc;
      }
    }
    const auto same_zip = [](const SORT_GROUP& a, const SORT_GROUP& b) {
      return std::string_view(a.first->zip5) == b.first->zip5;
    };
    for (std::size_t begin = 0; begin < groups.size();) {
      int32_t sum = 0;
      const std::size_t end = route_run_end(groups, begin, same_zip, &sum);
      const bool sack = sum > 0 && (!per_ || sum >= run_.limits.tray_min);
      // route_run_end returns the index after the run, while sack_cr_run takes an inclusive last
      // index, hence end - 1. Its -999 and -1000 are both reported as -6.
      if (sack && sack_cr_run(lr_, groups, begin, end - 1, sum, LEVEL_CR5) != 0) return -6;
      begin = end;
    }
    const auto same_area = [](const SORT_GROUP& a, const SORT_GROUP& b) {
      return std::string_view(a.first->zip5, 3) == std::string_view(b.first->zip5, 3);
    };
    for (std::size_t begin = 0; begin < groups.size();) {
      int32_t sum = 0;
      const std::size_t end = route_run_end(groups, begin, same_area, &sum);
      if (sum > 0) {
        if (!per_) {
          // Left for the residual step (mixed ADC sacks).
          NUVLog(nullptr, "WARNING: There should be no 3DG ECR groups", nullptr);
        } else if (sack_cr_run(lr_, groups, begin, end - 1, sum, LEVEL_CR3) != 0) {
          return -6;
        }
      }
      begin = end;
    }
    return 0;
  }

 private:
  // The direct sacks of one route.
  int direct(SORT_GROUP& g) {
    const int32_t remaining = g.remaining;
    int32_t sacks = 1;
    int32_t per_sack = remaining;
    const int32_t first_sack = run_.tallies.sacks + 1;
    // sack_split is asked only when the route exceeds one sack; otherwise the preset single sack
    // with all the pieces stands. With a maximum of 300, a route of 450 becomes two sacks of 225.
    const bool heavy = remaining > run_.limits.tray_max && sack_split(run_, remaining, &sacks, &per_sack) != 0;
    // Judged by the route's total, not by what remains, so a route keeps its column however many
    // of its pieces are already placed.
    const bool large = g.total >= kLargeRoute;
    const PIECE& head = *g.first;
    const std::string texts[3] = {head.zip5, head.route, ""};
    for (int32_t s = 1; s <= sacks; ++s) {
      // The last sack takes whatever place_route has left in remaining, which absorbs an uneven
      // split and empties the group. For 450 pieces in 27 sacks of 17, the first 26 take 442 and
      // the last takes 8.
      const int32_t pieces = s < sacks ? per_sack : g.remaining;
      if (const int rc = place_route(lr_, g, pieces, "CRD", texts, large); rc != 0) return rc;
      const int32_t sack = ++run_.tallies.sacks;
      check_container_fill(location_, LEVEL_CRD, pieces, run_.limits.tray_min, run_.limits.tray_max, 0, sack);
      if (!label_sack(lr_, g, LEVEL_CRD, pieces)) return kTrayNotLabelled;
    }
    if (heavy) {
      char text[64];
      std::snprintf(text, sizeof text, "HEAVY WARNING sacks (%d-%d)", int(first_sack), int(run_.tallies.sacks));
      NUVLog(nullptr, text, nullptr);
    }
    return 0;
  }

  level_run& lr_;
  pave_run& run_;
  bool per_;
  const char* location_;
};

// The sacks of one level.
class level_sacks : public flat_fill {
 public:
  level_sacks(level_run& lr, LEVEL level)
      : flat_fill(lr, level, is_periodicals(lr.run) ? "Sack_PER_FLTS_AUTO" : "Sack_STD_FLTS_AUTO", "sack"),
        per_(is_periodicals(lr.run)),
        location_(std::string(per_ ? "Sack_PER_FLTS_AUTO" : "Sack_STD_FLTS_AUTO") + "()") {
    lookups_.tables = &run_.tables;
    lookups_.columns = &run_.columns;
    lookups_.mixed_label = run_.entry.mixed_text;
    // Only the Periodicals origin mixed levels get this label; for other sacks the lookup keeps
    // its default.
    if (per_ && (level == LEVEL_AUTO_OMX || level == LEVEL_PRS_OMX))
      lookups_.origin_mixed_label = lr.keys.origin_code();
  }

 private:
  void begin_pack(const PACK& pack, const SORT_GROUP& lead) override {
    heading_ = level_sack_heading(pack, lead, *lead.first, lookups_);
  }

  int32_t bundle_minimum(const SORT_GROUP& g) const override {
    // Decided by the group's own level, not by the level of the sack being filled. A Periodicals
    // group of level 14 needs a full package, while a Standard Mail group of that level has no
    // minimum.
    const bool bundled = per_ ? g.level < LEVEL_AUTO_OMX || (g.level >= LEVEL_PRS_5DG && g.level <= LEVEL_PRS_ADC)
                              : g.level < LEVEL_AUTO_MADC;
    return bundled ? run_.limits.package_size : 0;
  }

  char flag(const SORT_GROUP& g) const override {
    return !mixed_sack(level_) && in_entry_scf(lr_, *g.first) ? 'S' : ' ';
  }

  // With a sack minimum of 24, ten Periodicals pieces of the entry SCF may still form a 3-digit
  // sack; without the 'S' flag the 24 applies.
  int32_t container_minimum(const SORT_GROUP&, char flag) const override {
    if (mixed_sack(level_)) return 0;
    // Periodicals: a 3-digit sack of the entry SCF may stay short.
    if (per_ && flag == 'S' && is_three_digit_level(level_)) return 0;
    return run_.limits.tray_min;
  }

  int small_bundle(int32_t group_number, int32_t bundle) override {
    // The sack is still open here, so its number is one above the count of closed sacks.
    const int32_t sack = run_.tallies.sacks + 1;
    return per_ ? per_bundle_check(lr_.engine, run_, group_number, bundle, sack, run_.tallies.running_total)
                : small_bundle_check(run_, bundle, sack);
  }

  int placed(SORT_GROUP& g, int32_t n, char flag) override {
    placement line;
    line.number = run_.tallies.sacks + 1;
    line.container = heading_.level_text;
    line.texts[0] = heading_.zip_text;
    line.pieces = n;
    line.scf = flag == 'S';
    // This case must be handled before the served test, because these levels would otherwise be
    // reported as BAD LEVEL and end the run of sacks.
    const bool nonauto = !per_ && ((g.level >= LEVEL_PRS_5DG && g.level <= LEVEL_PRS_3DGS) ||
                                   g.level == LEVEL_PRS_ADC || g.level == LEVEL_PRS_MADC);
    const std::optional<level_line> at = automation_line(g.level, false);
    // A level passes only if automation_line knows it, which is what makes the later reads through
    // at valid. The origin mixed level passes for Periodicals alone.
    const bool served =
        at && g.level != LEVEL_AUTO_AADC && g.level != LEVEL_AUTO_MAAD && (per_ || g.level != LEVEL_AUTO_OMX);
    if (nonauto) {
      // No line (module comment).
      return UpdList(run_, lr_.upd, g, n, run_.tallies.running_total, line.number) == 0 ? 0 : kTrayNotWritten;
    }
    if (!served) {
      char text[32];
      std::snprintf(text, sizeof text, "BAD LEVEL(%d)", int(g.level));
      NUVLogErr(-1, location_.c_str(), text, nullptr);
      return kTrayNotCollected;
    }
    const package_heading texts = placement_heading(g, *g.first, lookups_);
    line.word = at->word;
    line.column = at->column;
    line.texts[1] = texts.destination;
    line.texts[2] = texts.extra;
    // Pieces in the mixed column are not counted in the entry-SCF part, even if the sack's flag is
    // 'S'.
    if (!per_) run_.tallies.add(line.column, n, line.scf && line.column != kColumnMixed);
    return write_placement(lr_, g, line);
  }

  bool close(const PACK& pack, const SORT_GROUP& g, int32_t pieces) override {
    // Raised first because both the fill check and the label use the number of the sack now
    // closing.
    const int32_t sack = ++run_.tallies.sacks;
    // Periodicals check the fill only below the origin mixed level (9); Standard Mail checks every
    // level except the two mixed ADC ones.
    const bool checked = per_ ? level_ < LEVEL_AUTO_OMX : !mixed_sack(level_);
    if (checked) {
      check_container_fill(location_.c_str(), pack.level, pieces, run_.limits.tray_min, run_.limits.tray_max, pack.scf,
                           sack);
    }
    return label_sack(lr_, g, heading_.label_level, pieces);
  }

  // Must stay declared before location_: members are initialized in declaration order, and the
  // constructor builds location_ from per_.
  bool per_;
  std::string location_;
  sack_text_lookups lookups_;
  sack_heading heading_;
};

}  // namespace

int sack_cr_run(level_run& lr, std::vector<SORT_GROUP*>& groups, std::size_t first, std::size_t last, int32_t run_total,
                int label_level) {
  pave_run& run = lr.run;
  const bool per = is_periodicals(run);
  const char* word = label_level == LEVEL_CR5 ? "CR5" : "CR3";
  // Periodicals 5-digit route sacks keep the sack minimum; the others have none.
  const int32_t container_minimum = per && label_level == LEVEL_CR5 ? run.limits.tray_min : 0;
  // Both counts outlive a single route, so several routes can share a sack. With a maximum of 300,
  // routes of 12, 10 and 10 pieces in one sack bring in_sack to 32 and space to 268.
  int32_t in_sack = 0;
  int32_t space = 0;
  const SORT_GROUP* last_group = nullptr;
  const auto close = [&](const SORT_GROUP& g) {
    const int32_t sack = ++run.tallies.sacks;
    if (per && label_level == LEVEL_CR5) {
      check_container_fill("sack_per_cr_3_5()", LEVEL_CR5, in_sack, run.limits.tray_min, run.limits.tray_max, 0, sack);
    }
    // The label needs the piece count, so in_sack is cleared only afterwards; the zero then makes
    // the loop open a fresh sack with full space.
    const bool ok = label_sack(lr, g, label_level, in_sack);
    in_sack = 0;
    return ok;
  };
  for (std::size_t i = first; i <= last; ++i) {
    SORT_GROUP& g = *groups[i];
    int32_t bundle = 0;  // this route's pieces in the sack being filled
    while (g.remaining > 0) {
      if (in_sack == 0) {
        space = run.limits.tray_max;
        bundle = 0;
      }
      // Works both ways: it carries this route's count in the open sack into space_place and
      // brings back the code that says whether filling may go on.
      int32_t status = bundle;
      const place_request request{
          false, run_total, run_total, g.remaining, space, run.limits.route_package_size, container_minimum, in_sack};
      const int32_t n = space_place(&status, request);
      if (n > 0) {
        const PIECE& head = *g.first;
        const std::string texts[3] = {label_level == LEVEL_CR5 ? std::string(head.zip5) : std::string(head.zip5, 3),
                                      label_level == LEVEL_CR5 ? std::string(head.route) : std::string(head.zip5),
                                      label_level == LEVEL_CR5 ? std::string() : std::string(head.route)};
        // Lowers g.remaining by n, which is what ends the while loop; run_total is lowered
        // alongside so that the next request describes only unplaced pieces.
        if (const int rc = place_route(lr, g, n, word, texts, false); rc != 0) return rc;
        run_total -= n;
        space -= n;
        in_sack += n;
        bundle += n;
        last_group = &g;
      }
      // Must be taken before close, which zeroes in_sack. If 290 pieces are in the sack and
      // nothing more fits, the sack closes and the route is tried again in an empty one; testing
      // after the close would abandon the route instead.
      const bool was_empty = in_sack == 0;
      if (in_sack > 0 && (space == 0 || status != kPlaceGoOn || n == 0) && !close(g)) return kTrayNotLabelled;
      // Nothing fits an empty sack: the route's pieces stay for the residual step.
      if (n == 0 && was_empty) break;
    }
  }
  // Closes a sack still open when the routes run out. Any group of the run can supply the label's
  // ZIP, since route_sacks passes runs that share the ZIP5 or the 3-digit area.
  if (in_sack > 0 && last_group != nullptr && !close(*groups[first])) return kTrayNotLabelled;
  return 0;
}

int Sack_FLTS_CR(level_run& lr) { return route_sacks(lr).make(); }

// The object lives for one call and make() comes from flat_fill, so whatever must survive until
// the next level is kept in lr and its run.
int Sack_FLTS_AUTO(level_run& lr, LEVEL sack_level) { return level_sacks(lr, sack_level).make(); }

}  // namespace pave
