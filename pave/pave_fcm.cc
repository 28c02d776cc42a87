/*
 * Builds the flat and letter trays of a run and decides how many pieces go into a flats container
 * at a time. For flats, flat_fill::make() drives the loop and asks space_place() for a count,
 * while flat_trays supplies the minimums, the report line and the label. For letters, Tray_LTRS()
 * collects groups level by level, tray_letters() cuts them into runs of one group number, and
 * letter_trays fills trays from a run. Both paths share the run's tallies, and the running total
 * must be raised before a placement is written, because the line and the list numbering read it.
 */
#include "pave/pave_fcm.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "common/config.h"
#include "common/log.h"
#include "pave/pave_flat_fill.h"
#include "pave/pave_lines.h"
#include "pave/pave_routes.h"
#include "presort/core/labeling_lookup.h"

namespace pave {

namespace {

constexpr const char* kFlatsLocation = "Tray_FCM_FLTS()";
constexpr int32_t kSmallThreeDigit = 150;  // a 3-digit letters run below it goes at the AADC rate

// Ends a try that places nothing. A First-Class destination with fewer pending pieces than the
// minimum could not fill another tray, so it stops; otherwise the container is to be closed and
// the caller can ask again with an empty one. With a minimum of 71, 50 pending First-Class pieces
// stop and 80 close.
int32_t refuse(int32_t* status, const place_request& r) {
  *status = r.first_class && r.pack_pending < r.container_minimum ? kPlaceStop : kPlaceClose;
  return 0;
}

std::string zip3_of(const PIECE& piece) { return std::string(piece.zip5).substr(0, 3); }

// The SCF test of a group's destination (flag 'S').
bool entry_scf(const level_run& lr, const SORT_GROUP& g) { return in_entry_scf(lr, *g.first); }

std::string adc_text(const level_run& lr, const PIECE& piece, destination_level level) {
  return destination_of(lr.run.tables, lr.run.columns, level, piece.zip5).text;
}

// Numbers n placed pieces of g in the list; false when the write-back fails.
bool number_pieces(level_run& lr, SORT_GROUP& g, int32_t n, int32_t container) {
  // Both fill loops add n to running_total before they call placed(), so the total passed here
  // already includes these pieces.
  return UpdList(lr.run, lr.upd, g, n, lr.run.tallies.running_total, container) == 0;
}

// The flat trays of one level.
class flat_trays : public flat_fill {
 public:
  flat_trays(level_run& lr, LEVEL tray_level) : flat_fill(lr, tray_level, "Tray_FCM_FLTS", "tray") {}

 private:
  bool prepare(int packs) override {
    word_ = fcm_flats_level_word(level_);
    // A level without a word is refused only when it has packs; an empty level passes, and make()
    // then returns 0.
    return packs == 0 || word_ != nullptr;
  }

  void begin_pack(const PACK&, const SORT_GROUP& lead) override {
    // The tray destination is fixed here from the lead group and the tray's level; placed() goes
    // by the level and first piece of the group at hand.
    const PIECE& first = *lead.first;
    switch (level_) {
      case LEVEL_AUTO_5DG:
      case LEVEL_PRS_5DG: destination_ = first.zip5; break;
      case LEVEL_AUTO_3DG:
      case LEVEL_PRS_3DG: destination_ = zip3_of(first); break;
      case LEVEL_AUTO_ADC:
      case LEVEL_PRS_ADC: destination_ = adc_text(lr_, first, destination_level::adc); break;
      default: destination_ = run_.entry.mixed_text; break;
    }
  }

  bool mixed() const { return level_ == LEVEL_AUTO_MADC || level_ == LEVEL_PRS_MADC; }

  // Goes by the group's own level, not the tray's. Levels from LEVEL_AUTO_MADC up, the
  // non-automation ones included, get 0, so space_place() sets no smallest size for the parts of
  // their packages.
  int32_t bundle_minimum(const SORT_GROUP& g) const override {
    return g.level < LEVEL_AUTO_MADC ? run_.limits.package_size : 0;
  }

  char flag(const SORT_GROUP& g) const override { return !mixed() && entry_scf(lr_, g) ? 'S' : ' '; }

  // A zero minimum lets a short destination still get a tray. It applies to 3-digit trays in the
  // entry SCF and to mixed trays, whose flag is a blank; a 5-digit tray needs the full minimum
  // even in the SCF. With container_min 71, 50 First-Class pieces for a 3-digit destination get a
  // tray inside the SCF and none outside it.
  int32_t container_minimum(const SORT_GROUP&, char flag) const override {
    const bool three_digit = level_ == LEVEL_AUTO_3DG || level_ == LEVEL_PRS_3DG;
    return (flag == 'S' && three_digit) || (flag != 'S' && mixed()) ? 0 : run_.limits.container_min;
  }

  int small_bundle(int32_t, int32_t bundle) override {
    return small_bundle_check(run_, bundle, run_.tallies.container);
  }

  int placed(SORT_GROUP& g, int32_t n, char flag) override {
    // close() raises the tally by one when the tray is finished, so until then its number is one
    // ahead. Line, list and tag thus carry the same number.
    const int32_t container = run_.tallies.container + 1;
    const PIECE& first = *g.first;
    const int rt = run_.tallies.running_total;
    // Starts above 0 so that the non-automation levels, which write no line, pass the check after
    // the switch and still have their pieces numbered.
    int written = 1;
    switch (g.level) {
      case LEVEL_AUTO_5DG:
        // The tally column follows the package level, not the tray's: 2 for 5DG, 3 for 3DG, 4 for
        // ADC and 5 for MADC. The empty TAB fields put n in the matching rate field.
        run_.tallies.add(2, n, flag == 'S');
        written = std::fprintf(run_.q_rprt, "%d\t%s\t5DG\t%s\t%s\t\t%d\t\t\t\t%d\t%c\n", int(container), word_,
                               destination_.c_str(), first.zip5, int(n), rt, flag);
        break;
      case LEVEL_AUTO_3DG:
        run_.tallies.add(3, n, flag == 'S');
        written = std::fprintf(run_.q_rprt, "%d\t%s\t3DG\t%s\t%.3s\t\t\t%d\t\t\t%d\t%c\n", int(container), word_,
                               destination_.c_str(), first.zip5, int(n), rt, flag);
        break;
      case LEVEL_AUTO_ADC:
        run_.tallies.add(4, n, flag == 'S');
        written = std::fprintf(run_.q_rprt, "%d\t%s\tADC\t%s\t%s\t%.3s\t\t\t%d\t\t%d\t%c\n", int(container), word_,
                               destination_.c_str(), adc_text(lr_, first, destination_level::adc).c_str(),
                               first.zip5, int(n), rt, flag);
        break;
      case LEVEL_AUTO_MADC:
        run_.tallies.add(5, n, false);
        written = std::fprintf(run_.q_rprt, "%d\t%s\tMADC\t%s\t%s\t%s\t\t\t\t%d\t%d\t%c\n", int(container), word_,
                               destination_.c_str(), run_.entry.mixed_text.c_str(),
                               adc_text(lr_, first, destination_level::adc).c_str(), int(n), rt, flag);
        break;
      case LEVEL_PRS_5DG:
      case LEVEL_PRS_3DG:
      case LEVEL_PRS_ADC:
      case LEVEL_PRS_MADC: break;  // no line (module comment)
      default: {
        char text[32];
        std::snprintf(text, sizeof text, "BAD LEVEL(%d)", int(g.level));
        NUVLogErr(-1, kFlatsLocation, text, nullptr);
        return kTrayNotCollected;
      }
    }
    // If the line fails, the || ends the test there and the pieces are not numbered.
    if (written <= 0 || !number_pieces(lr_, g, n, container)) return kTrayNotWritten;
    return 0;
  }

  bool close(const PACK& pack, const SORT_GROUP& g, int32_t pieces) override {
    const int32_t container = ++run_.tallies.container;
    // This only logs; a light or heavy tray is still labelled and counted.
    check_container_fill(kFlatsLocation, pack.level, pieces, run_.limits.tray_min, run_.limits.tray_max, pack.scf,
                         container);
    container_tag tag;
    tag.first = g.first;
    tag.level = pack.level;
    tag.pieces = pieces;
    tag.number = container;
    tag.running_total = run_.tallies.running_total;
    const bool ok = lr_.labels.Tray_FLT_TLBL(tag) == 0;
    run_.tallies.trays = lr_.labels.trays();
    return ok;
  }

  const char* word_ = nullptr;
  std::string destination_;
};

// The letter trays of one run of groups.
class letter_trays {
 public:
  letter_trays(level_run& lr, const std::vector<SORT_GROUP*>& groups, std::size_t first, std::size_t last,
               int32_t total)
      : lr_(lr), run_(lr.run), groups_(groups), first_(first), last_(last), total_(total) {}

  int make() {
    const LEVEL first_level = groups_[first_]->level;
    // Fixed once from the full total, since total_ shrinks with each placement. A 3-digit run of
    // 400 pieces keeps its rate even for a last tray of 100, while a run of 149 is small
    // throughout.
    small_ = (first_level == LEVEL_AUTO_3DG || first_level == LEVEL_AUTO_3DGS) && total_ < kSmallThreeDigit;
    for (std::size_t i = first_; i <= last_; ++i) {
      SORT_GROUP& g = *groups_[i];
      const char flag = entry_scf(lr_, g) ? 'S' : ' ';
      // A tray stays open from one group to the next and is closed as soon as it is full. An open
      // tray therefore has space left, which keeps n above 0 and lets the loop end.
      while (g.remaining > 0) {
        if (!open_ && !open(g)) break;  // no tray: the pieces stay where they are
        const int32_t n = std::min(g.remaining, space_);
        g.remaining -= n;
        space_ -= n;
        in_tray_ += n;
        run_.tallies.running_total += n;
        if (const int rc = placed(g, n, flag); rc != 0) return rc;
        if (space_ == 0 && !close(g)) return kTrayNotLabelled;
        total_ -= n;
      }
    }
    // Closes a partly filled tray. One that came out exactly full was closed in the loop, which
    // cleared open_.
    if (open_ && !close(*groups_[last_])) return kTrayNotLabelled;
    return 0;
  }

 private:
  // Picks the tray by total_, the pieces of the run not yet placed. Without EMM trays, and with
  // tray_max 300 and one_foot_max 150, an automation run of 400 starts a '2' tray for 300, and the
  // last 100 get a '1' tray. First-Class non-automation AADC groups must also reach a minimum:
  // tray_min for a '2' or 'E' tray, one_foot_min for a '1' tray. A false return leaves the tray
  // number unchanged.
  bool open(const SORT_GROUP& g) {
    const run_limits& l = run_.limits;
    // Only First-Class letters have non-automation AADC groups.
    const bool nonauto_aadc = run_.cls == kClassFirstClass && g.level == LEVEL_PRS_AADC;
    if (nuv_config.EMM_TRAY != 0) {
      if (nonauto_aadc && total_ < l.tray_min) return false;
      kind_ = 'E';
      space_ = l.tray_max;
    } else if (nonauto_aadc) {
      if (total_ >= l.tray_min) {
        kind_ = '2';
        space_ = l.tray_max;
      } else if (total_ >= l.one_foot_min) {
        kind_ = '1';
        space_ = l.one_foot_max;
      } else {
        return false;
      }
    } else if (total_ > l.one_foot_max) {
      kind_ = '2';
      space_ = l.tray_max;
    } else {
      kind_ = '1';
      space_ = l.one_foot_max;
    }
    open_ = true;
    in_tray_ = 0;
    ++run_.tallies.container;
    return true;
  }

  // Labels the tray by g, the group that filled it or, at the end, the last of the run. The tray
  // may hold pieces of earlier groups too, so tag.pieces can exceed what g put in.
  bool close(const SORT_GROUP& g) {
    container_tag tag;
    tag.first = g.first;
    tag.level = g.level;
    tag.pieces = in_tray_;
    tag.number = run_.tallies.container;
    tag.running_total = run_.tallies.running_total;
    open_ = false;
    in_tray_ = 0;
    const bool ok = lr_.labels.Tray_LTR_TLBL(tag, kind_) == 0;
    run_.tallies.trays = lr_.labels.trays();
    return ok;
  }

  // The line, statement count and sequence of n pieces of g placed in the
  // open tray; 0 or kTrayNotWritten.
  int placed(SORT_GROUP& g, int32_t n, char flag) {
    const PIECE& first = *g.first;
    // small_ moves a 3-digit run to another rate column: 120 pieces count in column 4 instead of
    // 3, though the level word stays 3DG.
    const std::optional<level_line> at = automation_line(g.level, small_);
    placement line;
    line.number = run_.tallies.container;
    line.container = std::string(1, kind_);
    line.pieces = n;
    line.running_total = run_.tallies.running_total;
    line.scf = flag == 'S';
    if (at) {
      line.word = at->word;
      line.column = at->column;
    }
    const std::string zip3 = zip3_of(first);
    switch (g.level) {
      case LEVEL_AUTO_5DG: line.texts[0] = first.zip5; break;
      case LEVEL_AUTO_5DGS:
        line.texts[0] = letters_scheme5_text(run_.tables, first.zip5);
        line.texts[1] = first.zip5;
        break;
      case LEVEL_AUTO_3DG: line.texts[0] = zip3; break;
      case LEVEL_AUTO_3DGS:
        line.texts[0] = scheme3_code_text(run_.tables, run_.columns, first.zip5);
        line.texts[1] = zip3;
        break;
      case LEVEL_AUTO_AADC:
        line.texts[0] = adc_text(lr_, first, destination_level::aadc);
        line.texts[1] = zip3;
        break;
      case LEVEL_AUTO_MAAD:
        line.texts[0] = run_.entry.mixed_text;
        line.texts[1] = adc_text(lr_, first, destination_level::aadc);
        break;
      case LEVEL_PRS_3DG:
      case LEVEL_PRS_AADC:
      case LEVEL_PRS_MAAD:  // no line (module comment)
        return number_pieces(lr_, g, n, line.number) ? 0 : kTrayNotWritten;
      default: return 0;  // passed over silently: left for the check of the sequenced pieces
    }
    if (is_periodicals(run_)) {
      line.zone = package_zone_text(run_, first);  // Periodicals count nothing for the statement
    } else {
      run_.tallies.add(line.column, n, line.scf);
    }
    const std::string text = placement_text(run_.cls, kShapeLetter, line);
    if (std::fputs(text.c_str(), run_.q_rprt) < 0 || !number_pieces(lr_, g, n, line.number)) return kTrayNotWritten;
    return 0;
  }

  level_run& lr_;
  pave_run& run_;
  const std::vector<SORT_GROUP*>& groups_;
  std::size_t first_;
  std::size_t last_;
  int32_t total_;
  bool small_ = false;
  bool open_ = false;
  char kind_ = '2';
  int32_t space_ = 0;
  int32_t in_tray_ = 0;
};

}  // namespace

int32_t space_place(int32_t* status, const place_request& r) {
  // Saved first, because *status carries the package's pieces in on entry and the decision out on
  // return.
  const int32_t b = *status;
  *status = kPlaceGoOn;
  const bool fc = r.first_class;
  const int32_t P = r.pack_pending, G = r.group_pending, R = r.remaining, B = r.bundle_minimum,
                C = r.container_minimum, T = r.in_container;
  int32_t S = r.space;
  // Tested for an empty container only. With C 71, 50 pending pieces cannot start a tray, but the
  // last 50 of a destination may still join one that holds 40.
  if (T == 0 && fc && P < C) {
    *status = kPlaceStop;
    return 0;
  }
  bool keep = false;
  bool split = false;
  if (b == 0) {
    if (B > S) return refuse(status, r);
    // Taking this package would leave the destination fewer than C pieces for the next container.
    // A container that has its minimum is closed first. Otherwise classes other than First-Class
    // hold back C pieces: with P 300, G 200 and C 125, S falls from 250 to 300 - 125 = 175.
    if (P > S && P - G < C) {
      if (T >= C) return refuse(status, r);
      keep = true;
      if (!fc) S = std::min(S, P - C);
    }
    if (G > S) {
      // Below two bundles, a cut cannot leave a full bundle on both sides: 15 pieces with B 10 are
      // refused.
      if (G < 2 * B) return refuse(status, r);
      if (G <= C && P >= C && T >= C) return refuse(status, r);
      split = true;
    }
  } else if (!fc && P > S && P - G < C) {
    // The package already has pieces in this container, so a container at its minimum is no reason
    // to refuse; the reserve of C still applies.
    keep = true;
    S = std::min(S, P - C);
  } else if (G > S) {
    split = true;
  }
  int32_t n = std::min(S, R);
  // A reserve larger than the destination leaves nothing to place now.
  if (n <= 0) return refuse(status, r);
  if (keep) {
    // The branch for a package already begun sets no split of its own, so a reserve has to switch
    // on the bundle rules here.
    split = true;
    if (!fc && P - n < C) {
      if (P - C + b < B) {
        NUVLog("DOES THIS HAPPEN???", nullptr, nullptr);
        return refuse(status, r);
      }
      n = std::min(P - C, R);
      *status = kPlaceClose;
    }
  }
  // Without a split G fits into S, so n is all of R and the package's later groups can follow into
  // the same container.
  if (!split) return n;
  // Trims n so that a full bundle stays behind: G 30, S 25 and B 10 would leave 5, so n becomes 30
  // - 10 = 20.
  if (B != 0 && G - n != 0 && G - n < B && G - B < n) {
    n = G - B;
    if (n > R) {
      char text[96];
      std::snprintf(text, sizeof text, "space_place(%d) = sub_pending(%d)", int(R), int(R));
      NUVLog("--> space_place > sub_pending <--", text, nullptr);
      n = R;
    }
  }
  // Keeps a short rest together: 3 pending pieces with B 10 and space for 2 are refused, not cut.
  if (G < B) {
    char text[96];
    std::snprintf(text, sizeof text, "space_place=%d < bundle_min=%d", int(n), int(B));
    NUVLog("-- DO_NOT_SHORT_THIS --", text, nullptr);
    return refuse(status, r);
  }
  if (G - n != 0 && G - n < B) return refuse(status, r);
  // n is 0 when a package of exactly B pieces would have to be cut, as G - B leaves nothing to
  // place.
  return n > 0 ? n : refuse(status, r);
}

void check_container_fill(const char* location, int level, int32_t count, int32_t minimum, int32_t maximum, int scf,
                          int32_t container) {
  const char* word = nullptr;
  if (count < minimum) {
    const bool mixed = level == LEVEL_AUTO_MAAD || level == LEVEL_AUTO_MADC || level == LEVEL_PRS_MAAD ||
                       level == LEVEL_PRS_MADC;
    // The excuse covers a short count alone: 101 pieces against a maximum of 100 are logged even
    // with scf set.
    if (scf != 0 || mixed) return;
    word = "ERROR Light";
  } else if (count > maximum) {
    word = "ERROR Heavy";
  } else {
    return;
  }
  char text[160];
  std::snprintf(text, sizeof text, "%s container=%d cnt=%d min=%d max=%d scf=%d", word, int(container), int(count),
                int(minimum), int(maximum), scf);
  NUVLog(nullptr, text, location);
}

int32_t group_pending(const std::vector<SORT_GROUP*>& groups, std::size_t at) {
  int32_t pending = 0;
  // Stops at the first other number, so the groups of a package must lie side by side. Remaining
  // counts 40, 30 and 20 under numbers 7, 7 and 8 give 70 from index 0 and 30 from index 1; an
  // index past the end gives 0.
  for (std::size_t i = at; i < groups.size() && groups[i]->group_number == groups[at]->group_number; ++i) {
    pending += groups[i]->remaining;
  }
  return pending;
}

int small_bundle_check(const pave_run& run, int32_t bundle, int32_t container) {
  // With 0 pieces there is no bundle to judge, and one of exactly package_size passes.
  if (bundle == 0 || bundle >= run.limits.package_size) return 0;
  char text[96];
  std::snprintf(text, sizeof text, "*** ERROR *** small-bundle=%d sack=%d", int(bundle), int(container));
  NUVLog(nullptr, text, nullptr);
  return -1;
}

int Tray_FCM_FLTS(level_run& lr, LEVEL tray_level) { return flat_trays(lr, tray_level).make(); }

int tray_letters_run(level_run& lr, const std::vector<SORT_GROUP*>& groups, std::size_t first, std::size_t last,
                     int32_t run_total) {
  return letter_trays(lr, groups, first, last, run_total).make();
}

int tray_letters(level_run& lr, const std::vector<SORT_GROUP*>& groups) {
  for (std::size_t begin = 0; begin < groups.size();) {
    std::size_t end = begin;
    int32_t total = groups[begin]->remaining;
    // end stays on the last group of the run: numbers 4, 4, 9 give the runs 0..1 and 2..2.
    while (end + 1 < groups.size() && groups[end + 1]->group_number == groups[begin]->group_number) {
      total += groups[++end]->remaining;
    }
    if (total != 0 && tray_letters_run(lr, groups, begin, end, total) != 0) {
      const pave_run& run = lr.run;
      const char* where = run.cls == kClassFirstClass ? "tray_fcm_letters()"
                          : is_periodicals(run)       ? "tray_auto_per_level()"
                                                      : "tray_std_letters()";
      NUVLogErr(-1, where, (std::string("ERROR: ") + where).c_str(), nullptr);
      return -1;
    }
    begin = end + 1;
  }
  return 0;
}

int Tray_LTRS(level_run& lr) {
  container_target target{lr.run, lr.upd, lr.labels};
  for (int level = LEVEL_CRD; level < kLevelCount; ++level) {
    // A scheme level's groups are collected with its plain level.
    std::vector<SORT_GROUP*> groups;
    const int n = CollectGroupLevel(lr.engine, LEVEL(level), &groups);
    if (n < 0) return kTrayNotCollected;
    if (n == 0) continue;
    if (level <= LEVEL_CR5) {
      // Route trays; their labels are counted with the run's trays here.
      const int rc = tray_std_ecr_letters(target, groups);
      // Copied before rc is tested, so the tray count is brought up to date even when the route
      // trays fail.
      lr.run.tallies.trays = lr.labels.trays();
      if (rc != 0) return kTrayRoutesFailed;
    } else if (tray_letters(lr, groups) != 0) {
      return kTrayLettersFailed;
    }
  }
  // This is the run's own tally, not a count kept here, so containers tallied before the call are
  // included.
  return lr.run.tallies.container;
}

}  // namespace pave
