/*
 * Presorts a run of standard-mail letters: sorts pieces into groups, fills trays from the groups,
 * and writes a label per tray plus the qualification report. Control enters at stdLetters, which
 * derives the tray limits and runs one driver object. The driver groups first, then trays the
 * automation levels and their leftovers, then the non-automation ones; that order matters because
 * the report turns to its non-automation pages just once. Placing pieces draws on shared state:
 * the engine's tray counter and running total, each group's current piece and remaining count, and
 * the SCF, density and entry-ZIP values set just before each report line. The free functions at
 * the end hold the tray-size arithmetic.
 */
#include "presort/std_letters.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "presort/core/grouping_engine.h"
#include "presort/core/label_texts.h"
#include "presort/core/labeling_keys.h"
#include "presort/core/rate_counts.h"
#include "presort/core/report_page.h"
#include "presort/core/tag_label.h"
#include "presort/core/upd_list.h"

namespace {

constexpr const char* kAdd = "add_std_ltrs_group";
constexpr int32_t kRoutePackageSize = 10;
constexpr int32_t kPackageSize = 150;
constexpr int32_t kKeptTogether = 10;  // route pieces never split below this

// In these tables the closing flag is true for automation levels and false for the others. Only
// the 5-digit entry names two different levels, so its groups may carry either one, and texts_of
// has a case for both.
const group_level kAuto5Digit{"group_std_letters_5dgs()", kAdd, piece_key_kind::five_digit_scheme_letters,
                              split_rule::by_zip5, LEVEL_AUTO_5DG, LEVEL_AUTO_5DGS, true};
const group_level kAutoAadc{"group_std_letters_aadc()", kAdd, piece_key_kind::aadc, split_rule::by_prefix,
                            LEVEL_AUTO_AADC, LEVEL_AUTO_AADC, true};
const group_level kAutoMixed{"group_std_letters_maad()", kAdd, piece_key_kind::mixed_aadc, split_rule::mixed,
                             LEVEL_AUTO_MAAD, LEVEL_AUTO_MAAD, true};
const group_level kPresort3Digit{"group_na_std_letters_3dg()", kAdd, piece_key_kind::origin_three_digit,
                                 split_rule::whole_run, LEVEL_PRS_3DG, LEVEL_PRS_3DG, false};
const group_level kPresortAadc{"group_na_std_letters_aadc()", kAdd, piece_key_kind::aadc, split_rule::by_prefix,
                               LEVEL_PRS_AADC, LEVEL_PRS_AADC, false};
const group_level kPresortMixed{"group_na_std_letters_maad()", kAdd, piece_key_kind::mixed_aadc, split_rule::mixed,
                                LEVEL_PRS_MAAD, LEVEL_PRS_MAAD, false};

// The format must consume exactly one int. The value is narrowed to int first, and text beyond 95
// characters is cut off.
std::string format_int(const char* format, int64_t value) {
  char text[96];
  std::snprintf(text, sizeof text, format, int(value));
  return text;
}

// Where the count of a rate column ends on a report line.
int count_end(int column) {
  // HP and HD share one end position on detail lines, so report() adds a "+" to tell HP apart. The
  // other ends must agree with kEnds in automation_totals() or the totals will not line up under
  // their columns.
  switch (column) {
    case kRateHP:
    case kRateHD: return 38;
    case kRateCR: return 45;
    case kRate5B: return 52;
    case kRate3B: return 59;
    case kRateAB:
    case kRateAD: return 65;
    default: return 71;  // MB, MD
  }
}

// Only these columns have an SCF discount.
bool scf_counted(int column) { return (column >= kRateHP && column <= kRateAB) || column == kRateAD; }

std::string head_text(std::initializer_list<std::pair<int, const char*>> texts) {
  report_line line;
  for (const auto& [column, text] : texts) line.put(column, text);
  return line.text();
}

// Callback for walklimb; the user pointer must be a vector of PIECE pointers, which receives the
// pieces in the order they are visited.
void collect_pieces(void* item, void* user) {
  static_cast<std::vector<PIECE*>*>(user)->push_back(static_cast<PIECE*>(item));
}

// Chains the half-open range begin..end and puts null at both outer ends. place() later steps
// through a group by these next pointers, so the chain must match the order in which groups were
// cut.
void link_pieces(const std::vector<PIECE*>& pieces, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i) {
    pieces[i]->previous = i > begin ? pieces[i - 1] : nullptr;
    pieces[i]->next = i + 1 < end ? pieces[i + 1] : nullptr;
  }
}

bool same_prefix(const SORT_GROUP& a, const SORT_GROUP& b) { return a.zip3 == b.zip3; }

// Carries one run from grouping to the final report. The base class supplies the engine, writers
// and failure record; this class adds the letter tray rules and the report layout. Report state
// and counts build up over the whole run, so an object serves a single run().
class std_letters_driver : public driver_run {
 public:
  std_letters_driver(const class_run& run, const letter_tray_limits& limits)
      : driver_run(run, "stdLetters"), limits_(limits), heavy_(std_heavy_piece(nuv_config.WSP_10000THS)) {}

  driver_outcome run() {
    driver_outcome outcome;
    if (!start(&outcome)) return outcome;
    // The && chain stops at the first failure. Each tray_residual() call must follow its own
    // levels, because it sweeps up what they left, and automation must be finished before any
    // non-automation line reaches report().
    const bool ok = group_passes() && tray_levels(LEVEL_CRD, LEVEL_AUTO_MADC) && tray_residual(true) &&
                    tray_levels(LEVEL_PRS_5DG, LEVEL_PRS_MADC) && tray_residual(false);
    (void)ok;  // a failure is recorded and ends the run in finish()
    return finish();
  }

 private:
  // A size of 0 means no tray is open; assigning {} closes it. Room counts the pieces that still
  // fit, and pieces counts those already in.
  struct open_tray {
    int32_t number = 0;  // 0 until its first pieces
    char size = 0;
    int32_t room = 0;
    int32_t pieces = 0;
  };

  bool start(driver_outcome* outcome) {
    if (!set_up(kStandardMinimum, outcome)) return false;
    make_writers({kPackageSize, limits_.two_foot_min, limits_.two_foot_max, kShapeLetter}, qrpt_footer_kind::standard);
    report_->set_head(head(false));
    // An origin without an L201A line still presorts: its mixed trays show
    // no mixed-AADC label (set_l201a logs why).
    mixed_label_ = keys_->origin_mixed_code();
    return true;
  }

  // The first heading line serves both page kinds; only the title and the second line differ. The
  // column numbers mirror the positions used in report() and count_end(), so a change in one place
  // needs the same change in the others.
  page_head head(bool presort) const {
    const qrpt_identity identity{nuv_config.PH_NAM, run_.origin, nuv_config.MAILID};
    const std::string heading1 = head_text({{0, "Tray"}, {11, "Tray"}, {16, "Tray"}, {22, "Group"}, {75, "Rng."}});
    if (presort) {
      return qualification_head(identity, "STD Mail LTRS -- DMM 245.5.3", heading1,
                                head_text({{0, "No."}, {6, "Ft."}, {10, "*Lvl."}, {16, "ZIP"}, {22, "Dest."},
                                           {64, "AD"}, {70, "MD"}, {75, "Total"}}));
    }
    return qualification_head(identity, "STD Mail LTRS -- DMM 245.6 / 245.7", heading1,
                              head_text({{0, "No."}, {6, "Ft."}, {10, "*Lvl."}, {16, "ZIP"}, {22, "Dest."}, {37, "HD"},
                                         {44, "CR"}, {51, "5B"}, {58, "3B"}, {64, "AB"}, {70, "MB"}, {75, "Total"}}));
  }

  static void log_package_size(const char* format, int32_t size) {
    NUVLog("Package Detail", format_int(format, size).c_str(), nullptr);
  }

  // Hides the base class method of the same name to add a log entry naming the level's builder
  // when grouping fails.
  bool group(const group_level& level) {
    if (driver_run::group(level)) return true;
    NUVLogErr(-1, level.builder, "ERROR: add_std_ltrs_group()", nullptr);
    return false;
  }

  // Goes from the finest grouping to the coarsest: carrier routes when CRIS_SORT is on, then
  // 5-digit, AADC and mixed. Non-automation passes follow only if that tree holds pieces.
  bool group_passes() {
    if (nuv_config.CRIS_SORT != 0) {
      log_package_size("Carrier Route package size = %d", kRoutePackageSize);
      if (!group_carrier_routes()) {
        NUVLogErr(-1, "group_std_letters_cr()", "ERROR: add_std_ltrs_group()", nullptr);
        return fail("group_cr()", "group_cr() ERROR:");
      }
    }
    engine_->settings.package_size = kPackageSize;
    log_package_size("5DG/3DG/ADC package size = %d", kPackageSize);
    if (!group(kAuto5Digit) || !group(kAutoAadc) || !group(kAutoMixed)) return false;
    if (!data_.pieces.non_auto) return true;
    log_package_size("Presort 5DG/3DG/ADC package size = %d", kPackageSize);
    // The origin 3-digit destination takes its pieces however few they are.
    engine_->settings.package_size = 1;
    // The result is kept rather than returned at once so that the package size goes back to 150
    // before the next passes, and also when this one fails.
    const bool origin = group(kPresort3Digit);
    engine_->settings.package_size = kPackageSize;
    return origin && group(kPresortAadc) && group(kPresortMixed);
  }

  // Runs of one ZIP5 and one carrier route in tree order; a run of 10 or
  // more is one group. Pieces without a route form no route group.
  bool group_carrier_routes() {
    // The tree is flattened to a vector so that a run can be found by comparing neighbours; pieces
    // of one ZIP5 and route must therefore be adjacent in tree order.
    std::vector<PIECE*> pieces;
    walklimb(data_.pieces.automation, collect_pieces, &pieces, 0);
    link_pieces(pieces, 0, pieces.size());
    for (size_t begin = 0; begin < pieces.size();) {
      size_t end = begin + 1;
      while (end < pieces.size() && std::strcmp(pieces[end]->zip5, pieces[begin]->zip5) == 0 &&
             std::strcmp(pieces[end]->route, pieces[begin]->route) == 0) {
        ++end;
      }
      // The end index is exclusive. A run from 5 to 17 has 12 pieces and becomes a group whose
      // last piece is number 16; a run of 9 is passed over with its marks unchanged.
      if (pieces[begin]->route[0] != '\0' && end - begin >= size_t(kRoutePackageSize)) {
        // A run number of 0 is treated as a failure, like a null group.
        const int32_t number = engine_->next_run_number();
        if (number == 0 || engine_->add_group(kAdd, pieces[begin], pieces[end - 1], number, 1, int32_t(end - begin),
                                              LEVEL_CRD, 0) == nullptr) {
          return false;
        }
        for (size_t i = begin; i < end; ++i) pieces[i]->mark = number;
      }
      begin = end;
    }
    return true;
  }

  // Walks the levels in enum order, both ends included, and stops as soon as a failure is
  // recorded. Levels without groups are skipped.
  bool tray_levels(LEVEL from, LEVEL to) {
    for (int level = from; level <= to && !failed(); ++level) {
      // A level whose statistics are kept under another level is not trayed on its own turn.
      if (kLevels[level].statistics_level != level) continue;
      std::vector<SORT_GROUP*> groups;
      if (CollectGroupLevel(*engine_, LEVEL(level), &groups) < 0) return fail("tray", "ERROR: tray");
      if (groups.empty()) continue;
      if (is_carrier_route_level(level)) {
        if (tray_std_ecr_letters(groups) != 0) return fail("tray", "ERROR: tray");
      } else if (!tray_destinations(groups)) {
        return false;
      }
    }
    return !failed();
  }

  // Cuts the groups into destinations (one group number) and trays each.
  bool tray_destinations(const std::vector<SORT_GROUP*>& groups) {
    // Only neighbours are compared, so groups with the same number must be adjacent. The sum uses
    // what remains, not the original totals, because it decides the tray sizes.
    for (size_t begin = 0; begin < groups.size();) {
      size_t end = begin + 1;
      while (end < groups.size() && groups[end]->group_number == groups[begin]->group_number) ++end;
      int64_t pieces = 0;
      for (size_t i = begin; i < end; ++i) pieces += groups[i]->remaining;
      if (tray_std_letters_group(pieces, groups, begin, end - 1) != 0) {
        NUVLogErr(-1, "tray_std()", "ERROR: tray_std()", nullptr);
        return fail("tray", "ERROR: tray");
      }
      begin = end;
    }
    return true;
  }

  // Every piece of the kind still unplaced (left in a group or never
  // grouped) becomes a group of the kind's mixed AADC level and is trayed.
  bool tray_residual(bool automation) {
    // The leftover groups go through the same tray code as the ordinary destinations, at the MAAD
    // level of their kind.
    if (failed()) return false;
    std::vector<SORT_GROUP*> made;
    return residual(automation, automation ? LEVEL_AUTO_MAAD : LEVEL_PRS_MAAD, kAdd, &made) &&
           tray_destinations(made);
  }

  // ---- carrier-route trays

  bool entry_scf(const SORT_GROUP& g) const { return keys_->is_entry_scf(g.zip3); }

  // The SCF flag of the group's pieces being placed and whether they are
  // for the entry ZIP5 (the statement's destination delivery unit count).
  void set_scf(const SORT_GROUP& g, bool scf) {
    scf_ = scf;
    // Judged by the group's first piece and applied to the whole group.
    entry_zip5_ = std::strcmp(g.first->zip5, run_.entry_zip.c_str()) == 0;
  }

  // Uses the route's full count, not what remains. A route of 130 pieces with 5 left for a later
  // tray still has density code 1.
  void set_density(const SORT_GROUP& g) { density_ = std_density_code(g.total); }

  // Takes `count` pieces of `g` into tray `number`: counter, UpdList.
  bool place(SORT_GROUP& g, int32_t count, int32_t number, bool route) {
    // The starting piece is saved before the group's position moves on, because UpdList needs the
    // start of the stretch. After the last piece the position becomes null. Callers must have
    // added count to pieces_placed already and must not ask for more than remains.
    const PIECE* first = g.current;
    for (int32_t k = 0; k < count && g.current != nullptr; ++k) {
      g.current = g.current == g.last ? nullptr : g.current->next;
    }
    g.remaining -= count;
    writer_->set_line_of_travel(route && density_ == 2);
    if (writer_->UpdList(g, first, count, engine_->pieces_placed, number) != kUpdOk) return fail(writer_->failure());
    return true;
  }

  // Call this after the tray's pieces are placed: the tag takes its running total from the engine
  // at this moment.
  bool label(const PIECE* first, int level, int32_t pieces, int32_t number, char size, bool route) {
    container_tag tag;
    tag.first = first;
    tag.level = level;
    tag.pieces = pieces;
    tag.number = number;
    tag.running_total = engine_->pieces_placed;
    tag.line_of_travel = route && density_ == 2;
    if (labels_->Tray_LTR_TLBL(tag, size) != kTagLabelOk) return fail("Tray_LTR_TLBL()");
    return true;
  }

  static std::string route_text(const PIECE& p) { return std::string(p.zip5) + " " + p.route; }

  // 0, -6 (a CR5 or CR3 run failed) or -1000 (a tag label failed).
  int tray_std_ecr_letters(std::vector<SORT_GROUP*>& groups) {
    // Works in three rounds over the same groups: full trays of a single route, then trays of one
    // ZIP5, then trays of one 3-digit prefix. Each round sees only what the one before left in
    // remaining.
    groups_ = &groups;
    // Clears the look-ahead cache, whose answer belonged to another list of groups.
    ahead_prefix_ = -1;
    const int count = int(groups.size());
    for (SORT_GROUP* g : groups) {
      set_scf(*g, entry_scf(*g));
      set_density(*g);
      for (const direct_tray& t : std_direct_trays(limits_, g->remaining)) {
        const PIECE* first = g->current;
        const int32_t number = ++engine_->container_counter;
        // The total is raised before report() and place(), since both pass it on as the count
        // including this tray. The density code also serves as the rate column of the line.
        engine_->pieces_placed += t.pieces;
        if (!report(number, t.size, "CRD", first->zip5, first->route, density_, t.pieces) ||
            !place(*g, t.pieces, number, true)) {
          return -6;
        }
        if (!label(first, LEVEL_CRD, t.pieces, number, t.size, true)) return -1000;
      }
    }
    // Trays of one ZIP5.
    const int32_t cr5_minimum = limits_.emm ? limits_.two_foot_min : limits_.one_foot_min;
    for (int begin = 0; begin < count;) {
      int end = begin + 1;
      while (end < count && std::strcmp(groups[size_t(end)]->first->zip5, groups[size_t(begin)]->first->zip5) == 0) {
        ++end;
      }
      int64_t sum = 0;
      for (int i = begin; i < end; ++i) sum += groups[size_t(i)]->remaining;
      // A ZIP5 with too few pieces is normally left for the prefix round. Heavy pieces are the
      // exception: they get their own tray here unless a later route of the prefix will have
      // leftovers to combine with.
      if (sum > 0 && (sum >= cr5_minimum || (heavy_ && ecr_leftover_ahead(count, end - 1) == 0))) {
        if (const int r = tray_std_ecr_run(sum, begin, end - 1, count, 2); r != 0) return r == -1000 ? r : -6;
      }
      begin = end;
    }
    // Trays of one 3-digit prefix, whatever their size.
    for (int begin = 0; begin < count;) {
      // Starting at a group that still has pieces keeps empty runs out. Emptied groups inside a
      // run do no harm, as they add 0 and are passed over when trays are filled.
      if (groups[size_t(begin)]->remaining == 0) {
        ++begin;
        continue;
      }
      int end = begin + 1;
      int64_t sum = groups[size_t(begin)]->remaining;
      while (end < count && same_prefix(*groups[size_t(end)], *groups[size_t(begin)])) {
        sum += groups[size_t(end++)]->remaining;
      }
      if (const int r = tray_std_ecr_run(sum, begin, end - 1, count, 1); r != 0) return r == -1000 ? r : -6;
      begin = end;
    }
    char text[96];
    // Route pieces that could not be placed are logged without failing the run; they remain in
    // their groups, where tray_residual() picks them up.
    for (int i = 0; i < count; ++i) {
      const SORT_GROUP& g = *groups[size_t(i)];
      if (g.remaining <= 0) continue;
      std::snprintf(text, sizeof text, "YIPES what about %s %s cnt(%d) g(%d/%d)", g.first->zip5, g.first->route,
                    int(g.remaining), i, count);
      NUVLogErr(0, "tray_std_ecr_letters()", text, nullptr);
    }
    return 0;
  }

  // A run of route groups first..last (s pieces) into CR5 (kind 2) or CR3
  // (kind 1) trays: 0, -1 (a write failed) or -1000 (a label failed).
  int tray_std_ecr_run(int64_t s, int first, int last, int count, int kind) {
    // One tray stays open across route groups until it is full or the run ends. The count s falls
    // with each placement, so every new tray is sized by what is still to come.
    std::vector<SORT_GROUP*>& groups = *groups_;
    const int level = kind == 2 ? LEVEL_CR5 : LEVEL_CR3;
    const int32_t light = limits_.emm ? limits_.two_foot_min : limits_.one_foot_min;
    open_tray tray;
    bool split = false;
    for (int i = first; i <= last; ++i) {
      SORT_GROUP& g = *groups[size_t(i)];
      while (g.remaining > 0) {
        set_scf(g, entry_scf(g));
        if (!split) set_density(g);
        if (tray.size == 0) {
          // Checked only when a new tray is about to open, so a tray already started is still
          // filled. The pieces stay in their group for the prefix round.
          if (kind == 2 && heavy_ && s < light && ecr_leftover_ahead(count, i) == 1) break;  // left for CR3
          if (limits_.emm) {
            tray = {0, 'E', limits_.two_foot_max, 0};
          } else if (s >= limits_.two_foot_min) {
            tray = {0, '2', limits_.two_foot_max, 0};
          } else {
            tray = {0, '1', limits_.one_foot_max, 0};
          }
        }
        // The take may be less than both numbers. With 30 pieces left and room for 25, only 20 go
        // in, so that 10 rather than 5 are left for the next tray.
        const int32_t take = std_route_take(g.remaining, tray.room);
        split = take > 0 && take < g.remaining;
        // A route that does not go in whole closes the tray, even if some room is left.
        const bool full = take < g.remaining;
        if (take == 0 && tray.pieces == 0) break;  // never fits an empty tray: left for later trays
        if (take > 0) {
          // The number is drawn only when pieces really go in, so a tray that is opened but never
          // filled leaves no gap in the numbering.
          if (tray.number == 0) tray.number = ++engine_->container_counter;
          engine_->pieces_placed += take;
          const PIECE& head = *g.current;
          const bool placed = kind == 2 ? report(tray.number, tray.size, "CR5", head.zip5, head.route, density_, take)
                                        : report(tray.number, tray.size, "CR3", format_int("%03d", g.zip3),
                                                 route_text(head), density_, take);
          s -= take;
          if (!placed || !place(g, take, tray.number, true)) return -1;
          tray.pieces += take;
          tray.room -= take;
        }
        // Also reached with a take of 0 when the tray already holds other routes: that tray is
        // labelled and closed, and the same group is tried again with an empty one. Room for fewer
        // than 10 closes the tray as well.
        if (full || tray.room < kKeptTogether) {
          if (!label(g.first, level, tray.pieces, tray.number, tray.size, true)) return -1000;
          tray = {};
        }
      }
    }
    // Labels the last, partly filled tray of the run, using the run's first piece.
    if (tray.pieces > 0 && !label(groups[size_t(first)]->first, level, tray.pieces, tray.number, tray.size, true)) {
      return -1000;
    }
    return 0;
  }

  // 1 when a later route group of the same 3-digit prefix would keep
  // pieces after its own trays; the answer is kept per prefix.
  int ecr_leftover_ahead(int count, int index) {
    const std::vector<SORT_GROUP*>& groups = *groups_;
    const int32_t prefix = groups[size_t(index)]->zip3;
    if (prefix == ahead_prefix_) return ahead_answer_;
    // The answer found at the first question for a prefix stands until another prefix is asked
    // about, even if the index has moved on.
    ahead_prefix_ = prefix;
    ahead_answer_ = 0;
    for (int i = index + 1; i < count && groups[size_t(i)]->zip3 == prefix; ++i) {
      const int32_t r = groups[size_t(i)]->remaining;
      // Groups of 9 or fewer pieces do not count as leftovers here.
      if (r > kKeptTogether - 1 && std_route_keeps_leftover(limits_, r)) {
        ahead_answer_ = 1;
        break;
      }
    }
    return ahead_answer_;
  }

  // ---- destination trays

  struct level_texts {
    const char* level;
    std::string zip;
    std::string destination;
    int column;
  };

  // Gives the report texts and rate column for the piece now at the head of the group, or nothing
  // for a level without a case. In mixed trays the destination follows that piece, so it can
  // change within one tray.
  std::optional<level_texts> texts_of(const SORT_GROUP& g, const PIECE& head, int64_t pieces) const {
    const labeling_tables& t = data_.tables;
    const labeling_columns& c = data_.columns;
    const std::string prefix(head.zip5, 3);
    // Decided by the size of the whole destination: 149 pieces are counted under AB, 150 under 3B.
    const int three_digit_column = pieces < kPackageSize ? kRateAB : kRate3B;
    switch (g.level) {
      case LEVEL_AUTO_5DG: return level_texts{"5DG", head.zip5, "", kRate5B};
      case LEVEL_AUTO_5DGS: return level_texts{"5DGS", letters_scheme5_text(t, head.zip5), head.zip5, kRate5B};
      case LEVEL_AUTO_3DG: return level_texts{"3DG", prefix, "", three_digit_column};
      case LEVEL_AUTO_3DGS: return level_texts{"3DGS", scheme3_code_text(t, c, head.zip5), prefix, three_digit_column};
      case LEVEL_AUTO_AADC:
        return level_texts{"AADC", destination_of(t, c, destination_level::aadc, head.zip5).code_text, prefix, kRateAB};
      case LEVEL_AUTO_MAAD:
        return level_texts{"MAAD", mixed_label_, destination_of(t, c, destination_level::aadc, head.zip5).code_text,
                           kRateMB};
      case LEVEL_PRS_3DG: return level_texts{"3DG", prefix, "", kRateAD};
      case LEVEL_PRS_AADC:
        return level_texts{"AADC", destination_of(t, c, destination_level::aadc, head.zip5).code_text, prefix, kRateAD};
      case LEVEL_PRS_MAAD:
        return level_texts{"MAAD", mixed_label_, destination_of(t, c, destination_level::aadc, head.zip5).code_text,
                           kRateMD};
      default: return std::nullopt;
    }
  }

  // One destination (groups first..last, c pieces) into trays: 0, -1 (a
  // level it does not handle, a write failed) or -1000 (a label failed).
  int tray_std_letters_group(int64_t c, const std::vector<SORT_GROUP*>& groups, size_t first, size_t last) {
    density_ = 0;
    // Kept apart because c counts down as trays fill; the rate column must not change halfway
    // through a destination.
    const int64_t destination_pieces = c;
    open_tray tray;
    const SORT_GROUP* tray_group = nullptr;
    for (size_t i = first; i <= last; ++i) {
      SORT_GROUP& g = *groups[i];
      while (g.remaining > 0) {
        const std::optional<level_texts> texts = texts_of(g, *g.current, destination_pieces);
        if (!texts) {
          NUVLogErr(-1, "tray_std_letters_group()",
                    format_int("ERROR: tray_std_letters_group(%d) bad level", g.level).c_str(), nullptr);
          return -1;
        }
        // Sized by the pieces still to come. If the 1-foot maximum were 200 and the 2-foot maximum
        // 400, then 650 pieces would fill one 2-foot tray, and the 250 left would open another.
        // Unlike route trays, the number is drawn on opening, since pieces always follow.
        if (tray.size == 0) {
          if (limits_.emm) {
            tray = {++engine_->container_counter, 'E', limits_.two_foot_max, 0};
          } else if (c > limits_.one_foot_max) {
            tray = {++engine_->container_counter, '2', limits_.two_foot_max, 0};
          } else {
            tray = {++engine_->container_counter, '1', limits_.one_foot_max, 0};
          }
        }
        // Destination groups may be split at any point; the rule of keeping 10 together applies to
        // routes only.
        const int32_t take = std::min(g.remaining, tray.room);
        // The flag is cleared for columns without an SCF discount, so their lines do not show the
        // "S" either.
        set_scf(g, scf_counted(texts->column) && entry_scf(g));
        engine_->pieces_placed += take;
        if (!report(tray.number, tray.size, texts->level, texts->zip.substr(0, 5), texts->destination, texts->column,
                    take) ||
            !place(g, take, tray.number, false)) {
          return -1;
        }
        c -= take;
        tray.room -= take;
        tray.pieces += take;
        // Remembers which group last added pieces, as its level goes on the label of a tray that
        // ends partly filled.
        tray_group = &g;
        if (tray.room == 0) {
          if (!label(g.first, g.level, tray.pieces, tray.number, tray.size, false)) return -1000;
          tray = {};
        }
      }
    }
    if (tray.pieces > 0 &&
        !label(groups[last]->first, tray_group->level, tray.pieces, tray.number, tray.size, false)) {
      return -1000;
    }
    return 0;
  }

  // ---- the qualification report

  bool report(int32_t tray, char size, const char* level, const std::string& zip, const std::string& destination,
              int column, int32_t pieces) {
    // The first non-automation count closes the automation part with its totals and footer and
    // changes the page head. The flag is set first and never cleared, so this happens once per
    // run.
    if ((column == kRateAD || column == kRateMD) && !presort_pages_) {
      presort_pages_ = true;
      if (!automation_totals() || !report_->footer()) return fail("qrpt()");
      report_->set_head(head(true));
    }
    report_line line;
    if (tray != last_tray_) {
      line.put(0, format_int("%d", tray)).put(6, std::string(1, size));
      if (scf_) line.put(10, "S");
      line.put(11, level).put(16, zip);
      last_tray_ = tray;
      // Forgetting the destination makes the new tray's first line print it again, even when it
      // equals the previous one.
      last_destination_.reset();
    }
    if (destination != last_destination_) {
      line.put(22, destination);
      last_destination_ = destination;
    }
    line.put_end(count_end(column), format_int("%d", pieces));
    if (column == kRateHP) line.put(39, "+");
    // Shows the running total with this line's pieces included, which is why callers raise
    // pieces_placed beforehand.
    line.put(73, format_int("%7d", engine_->pieces_placed));
    counts_.add(column, pieces, scf_ && scf_counted(column), entry_zip5_);
    if (!report_->line(line.text())) return fail("qrpt()");
    return true;
  }

  bool automation_totals() {
    report_line line;
    line.put(0, "AUTOMATION TOTALS   (HD+)");
    // Indexed directly by rate column, from HP to MB. HP has its own position here, unlike on
    // detail lines, where it shares one with HD.
    static constexpr int kEnds[] = {30, 38, 45, 52, 59, 65, 71};
    int64_t sum = 0;
    for (int c = kRateHP; c <= kRateMB; ++c) {
      line.put_end(kEnds[c], format_int("%d", counts_[c]));
      sum += counts_[c];
    }
    line.put_end(79, format_int("%d", sum));
    return report_->line(report_rule()) && report_->line(line.text());
  }

  bool presort_totals() {
    report_line line;
    line.put(0, "NON-AUTOMATION TOTALS");
    line.put_end(65, format_int("%d", counts_[kRateAD])).put_end(71, format_int("%d", counts_[kRateMD]));
    line.put_end(79, format_int("%d", counts_[kRateAD] + counts_[kRateMD]));
    return report_->line(report_rule()) && report_->line(line.text());
  }

  // Closes whichever part of the report is still open, then lists the pieces per rate on a summary
  // page. Automation totals are written here only if no non-automation line was reported, because
  // report() has already written them otherwise.
  bool std_ltr_rate_summary() {
    static constexpr struct {
      const char* text;
      int column;
    } kRows[] = {
        {"ECR High Density Plus (HP)", kRateHP}, {"ECR High Density      (HD)", kRateHD},
        {"ECR Basic             (CR)", kRateCR}, {"Automation 5-Digit    (5B)", kRate5B},
        {"Automation 3-Digit    (3B)", kRate3B}, {"Automation ADC        (AB)", kRateAB},
        {"Automation Mxd ADC    (MB)", kRateMB}, {"NonAutomation Presort (AD)", kRateAD},
        {"NonAutomation Presort (MD)", kRateMD},
    };
    bool ok = (presort_pages_ ? presort_totals() : automation_totals()) && report_->begin_summary(51) &&
              report_->line("") && report_->line("Rate Summary                      Pieces");
    int64_t total = 0;
    for (const auto& row : kRows) {
      report_line line(41);
      line.put(0, row.text).put(32, format_int("% 8d", counts_[row.column]));
      // After a failed write no further lines are sent, while the sum goes on; the failure is
      // recorded once at the end.
      ok = ok && report_->line(line.text());
      total += counts_[row.column];
    }
    report_line rule(41);
    rule.put(32, "--------");
    report_line sum(41);
    sum.put(0, "Total").put(32, format_int("% 8d", total));
    ok = ok && report_->line(rule.text()) && report_->line(sum.text()) && report_->footer();
    if (!ok) return fail("qrpt_footer()");
    return true;
  }

  // ---- the end of the run

  driver_outcome finish() {
    // A letters run fills no sacks.
    if (!failed() && std_ltr_rate_summary() && reconcile()) (void)finish_standard(counts_, 0, "Tray_TLBL()");
    return outcome();
  }


  letter_tray_limits limits_;
  // Lets a small ZIP5 run have a tray of its own when no later route of its prefix has leftovers.
  bool heavy_;
  rate_counts counts_;
  std::string mixed_label_;
  // The carrier-route groups being trayed and the look-ahead's cache.
  std::vector<SORT_GROUP*>* groups_ = nullptr;
  int32_t ahead_prefix_ = -1;
  int ahead_answer_ = 0;
  // Set per route group from its total, and reset to 0 for destination trays.
  int density_ = 0;
  bool scf_ = false;
  bool entry_zip5_ = false;
  // Report state that goes on from the automation into the presort pages.
  bool presort_pages_ = false;
  int32_t last_tray_ = 0;
  // Having no value differs from an empty text: it forces the next line to print its destination.
  std::optional<std::string> last_destination_;
};

}  // namespace

// The limits are inclusive: 300 gives 0, 299 and 125 give 1, and 124 gives 2.
int std_density_code(int32_t total) { return total >= 300 ? 0 : total >= 125 ? 1 : 2; }

// Plans the trays one route can fill alone; what the plan does not cover stays for shared trays.
// With assumed 2-foot limits of 300 to 400 and 1-foot limits of 150 to 200, 1005 pieces give two
// trays of 400 and one of 195, leaving 10.
std::vector<direct_tray> std_direct_trays(const letter_tray_limits& limits, int32_t remaining) {
  std::vector<direct_tray> trays;
  const int32_t max = limits.two_foot_max;
  int32_t r = remaining;
  if (max > 0 && r >= limits.two_foot_min) {
    const char size = limits.emm ? 'E' : '2';
    // A remainder gets a tray of its own only if it reaches the minimum: with limits of 300 to
    // 400, 700 pieces make two trays and 650 make one.
    const int32_t n = r / max + (r % max >= limits.two_foot_min ? 1 : 0);
    int32_t keep = 0;
    // When pieces are left over, at least 10 are held back from the last tray. With a maximum of
    // 400, 805 pieces give 400 and 395, leaving 10 instead of 5.
    if (int64_t(n) * max < r) keep = std::max(r - n * max, kKeptTogether);
    for (int32_t t = 1; t <= n; ++t) {
      // A tray too small to keep 10 back (tiny PER_TRAY) takes nothing.
      const int32_t pieces = t < n ? max : r - keep;
      if (pieces <= 0) break;
      trays.push_back({size, pieces});
      r -= pieces;
    }
  }
  // At most one 1-foot tray is added, and only for more than its minimum. If the rest exceeds the
  // maximum by fewer than 10, the tray is filled short so that exactly 10 stay back.
  if (!limits.emm && r > limits.one_foot_min) {
    int32_t take = r;
    if (r > limits.one_foot_max) {
      take = r - limits.one_foot_max < kKeptTogether ? r - kKeptTogether : limits.one_foot_max;
    }
    if (take > 0) trays.push_back({'1', take});
  }
  return trays;
}

// Plays through the filling on a count alone, without the rule of 10. Using 2-foot limits of 300
// to 400 and 1-foot limits of 150 to 200, 650 drops to 250 and then 50, which is a leftover; 550
// drops to 150, which fits one tray.
bool std_route_keeps_leftover(const letter_tray_limits& l, int32_t pieces) {
  int32_t r = pieces;
  if (l.emm) {
    if (r < l.two_foot_min) return true;
    while (r >= l.two_foot_min) r = r >= l.two_foot_max ? r - l.two_foot_max : 0;
    return r > 0;
  }
  if (r < l.one_foot_min) return true;
  while (r > 0 && r >= l.one_foot_min) {
    if (r >= l.two_foot_max) {
      r -= l.two_foot_max;
    } else if (r >= l.two_foot_min || r < l.one_foot_max) {
      // The rest goes whole into a single tray, either 2-foot or 1-foot.
      r = 0;
    } else {
      r -= l.one_foot_max;
    }
  }
  return r > 0;
}

int32_t std_route_take(int32_t pieces, int32_t room) { return route_take_keeping(pieces, room, kKeptTogether); }

// Neither the part taken nor the part left may be smaller than kept, unless everything fits. With
// kept at 10, 50 pieces and room for 12 give 12; 15 pieces and room for 12 give 0, since leaving
// 10 would take only 5.
int32_t route_take_keeping(int32_t pieces, int32_t room, int32_t kept) {
  if (pieces <= room) return pieces;
  const int32_t take = pieces - room < kept ? pieces - kept : room;
  return take < kept ? 0 : take;
}

// Tray limits are checked before a driver exists, so unusable settings end the run with a failure
// text and no grouping or output from the driver.
driver_outcome stdLetters(const class_run& run) {
  const letter_tray_limits limits = letter_tray_limits_of(nuv_config.PER_TRAY, nuv_config.EMM_TRAY != 0);
  if (!log_letter_tray_limits(limits)) {
    driver_outcome outcome;
    outcome.failure = "stdLetters.letter_tray_limits()";
    return outcome;
  }
  std_letters_driver driver(run, limits);
  return driver.run();
}
