/*
 * Presorts First-Class letters or cards into 1-foot and 2-foot trays, or into EMM trays alone.
 * Unlike the flats, all levels of both kinds are grouped first and then trayed, with no pack step
 * between. Trays are filled one run of equal group numbers at a time, and tray size depends on the
 * level and the pieces left in the run. What the levels leave is regrouped as mixed and goes
 * through the same tray code. tray_ holds the one open tray, and failures collect in fcm_ until
 * finish().
 */
#include "presort/fcm_letters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "presort/fcm_run.h"

namespace {

constexpr int32_t kLettersPackageSize = 150;
constexpr const char* kAdd = "add_fcm_ltrs_group";

// The key is the letters scheme but the split is by ZIP5, so report() can list a scheme's ZIP5s
// separately under the scheme's code.
const group_level kAuto5Digit{"group_fcm_ltrs_5dgs()", kAdd, piece_key_kind::five_digit_scheme_letters,
                              split_rule::by_zip5, LEVEL_AUTO_5DG, LEVEL_AUTO_5DGS, true};
const group_level kAutoAadc{"group_fcm_ltrs_aadc()", kAdd, piece_key_kind::aadc, split_rule::by_prefix,
                            LEVEL_AUTO_AADC, LEVEL_AUTO_AADC, true};
const group_level kAutoMixed{"group_fcm_ltrs_maad()", kAdd, piece_key_kind::mixed_aadc, split_rule::mixed,
                             LEVEL_AUTO_MAAD, LEVEL_AUTO_MAAD, true};
const group_level kPresortOrigin{"group_fcm_ltrs_3dg()", kAdd, piece_key_kind::origin_three_digit,
                                 split_rule::whole_run, LEVEL_PRS_3DG, LEVEL_PRS_3DG, false};
const group_level kPresortMixed{"group_fcm_ltrs_prs_maad()", kAdd, piece_key_kind::mixed_aadc, split_rule::mixed,
                                LEVEL_PRS_MAAD, LEVEL_PRS_MAAD, false};

// A null result has two uses: tray_levels() skips such a level, while tray_fcm_letters_group()
// treats a group of that level as an error.
const char* tray_level_text(int level) {
  switch (level) {
    case LEVEL_AUTO_5DG: return "5DG";
    case LEVEL_AUTO_5DGS: return "5DGS";
    case LEVEL_AUTO_AADC:
    case LEVEL_PRS_AADC: return "AADC";
    case LEVEL_AUTO_MAAD:
    case LEVEL_PRS_MAAD: return "MAAD";
    case LEVEL_PRS_3DG: return "3DG";
    default: return nullptr;
  }
}

// The engine's order of keyed pieces, as a less-than.
bool keyed_before(const PIECE* a, const PIECE* b) { return compare_keyed_pieces(a, b) < 0; }

class letters_driver {
 public:
  letters_driver(const class_run& run, const letter_tray_limits& limits)
      : fcm_(run, "fcmLetters", kLettersLayout), limits_(limits) {}

  driver_outcome run() {
    driver_outcome outcome;
    const mail_shape shape = nuv_config.CARDS != 0 ? kShapeCard : kShapeLetter;
    // start() gets just the big-tray pair of limits; with EMM trays that pair holds the EMM
    // limits.
    if (!fcm_.start({kLettersPackageSize, limits_.two_foot_min, limits_.two_foot_max, shape}, &outcome)) {
      return outcome;
    }
    // An origin without an L201A line still presorts: its mixed trays show
    // no origin mixed code (set_l201a logs why).
    origin_code_ = fcm_.keys().origin_mixed_code();
    log_package_size("Package Detail", "5DG/3DG/ADC package size = %d");
    // Automation trays, including the mixed ones, are finished before the first non-automation
    // tray, so they get the lower tray numbers. Without non-automation pieces the second half
    // counts as done.
    const bool ok = group_levels() && tray_levels(LEVEL_AUTO_5DG, LEVEL_AUTO_MADC) &&
                    tray_residual(true, LEVEL_AUTO_MAAD) &&
                    (!fcm_.data().pieces.non_auto ||
                     (tray_levels(LEVEL_PRS_5DG, LEVEL_PRS_MADC) && tray_residual(false, LEVEL_PRS_MAAD)));
    (void)ok;  // a failure is recorded in fcm_ and ends the run in finish()
    return fcm_.finish();
  }

 private:
  static void log_package_size(const char* title, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, int(kLettersPackageSize));
    NUVLog(title, text, nullptr);
  }

  bool group_levels() {
    if (!fcm_.group(kAuto5Digit) || !fcm_.group(kAutoAadc) || !fcm_.group(kAutoMixed)) return false;
    if (!fcm_.data().pieces.non_auto) return true;
    log_package_size(nullptr, "Presort 5DG/3DG/ADC package size = %d");
    grouping_engine& engine = fcm_.engine();
    // The origin 3-digit level has no minimum.
    engine.settings.package_size = 1;
    const bool origin = fcm_.group(kPresortOrigin);
    // Put back before the result is looked at, so the levels that follow never run with a package
    // size of 1.
    engine.settings.package_size = kLettersPackageSize;
    // The origin level comes first and the mixed one last, so AADC sees what the origin level did
    // not take, and mixed sees what AADC could not fill trays with.
    return origin && group_presort_aadc() && fcm_.group(kPresortMixed);
  }

  // Non-automation AADC: of each run of one AADC, the pieces of whole trays
  // become groups (one per 3-digit prefix); the rest waits for the mixed level.
  bool group_presort_aadc() {
    std::vector<PIECE*> pieces;
    walklimb(fcm_.data().pieces.nonautomation,
             [](void* item, void* user) {
               auto* p = static_cast<PIECE*>(item);
               // A mark of 0 means that no group has taken the piece yet.
               if (p->mark == 0) static_cast<std::vector<PIECE*>*>(user)->push_back(p);
             },
             &pieces, 0);
    for (PIECE* p : pieces) p->key = fcm_.keys().level_key(destination_level::aadc, p->zip5);
    // Sorting makes equal keys adjacent for the run search below. The prefix split also relies on
    // pieces of one key standing in ZIP order, or a prefix would give several groups.
    std::stable_sort(pieces.begin(), pieces.end(), keyed_before);
    grouping_engine& engine = fcm_.engine();
    for (size_t begin = 0; begin < pieces.size();) {
      size_t end = begin + 1;
      while (end < pieces.size() && pieces[end]->key == pieces[begin]->key) ++end;
      // A negative key means no AADC destination, so those pieces wait for the mixed level. With
      // trays of 500, a run of 230 is taken entire, while a run of 700 gives 500 and leaves 200.
      const int64_t take = pieces[begin]->key < 0 ? 0 : whole_tray_pieces(limits_, int64_t(end - begin));
      if (take > 0) {
        // One number for the whole run lets tray_runs() put its prefixes into shared trays; the
        // sequence tells the groups apart. Zero means that no number could be had.
        const int32_t number = engine.next_run_number();
        if (number == 0) return fcm_.fail("group_fcm_ltrs_prs_aadc()");
        int32_t sequence = 0;
        const size_t stop = begin + size_t(take);
        for (size_t s = begin; s < stop;) {
          size_t e = s + 1;
          while (e < stop && std::strncmp(pieces[e]->zip5, pieces[s]->zip5, 3) == 0) ++e;
          for (size_t i = s; i < e; ++i) {
            // Relinks the stretch as a list of its own, closed at both ends, so a walk from the
            // group's first piece cannot stray into the next prefix.
            pieces[i]->previous = i > s ? pieces[i - 1] : nullptr;
            pieces[i]->next = i + 1 < e ? pieces[i + 1] : nullptr;
          }
          if (engine.add_group(kAdd, pieces[s], pieces[e - 1], number, ++sequence, int32_t(e - s), LEVEL_PRS_AADC,
                               1) == nullptr) {
            return fcm_.fail("group_fcm_ltrs_prs_aadc()");
          }
          // Set only once the group exists. The pieces past stop keep mark 0.
          for (size_t i = s; i < e; ++i) pieces[i]->mark = number;
          s = e;
        }
      }
      begin = end;
    }
    return true;
  }

  bool tray_levels(LEVEL from, LEVEL to) {
    for (int level = from; level <= to; ++level) {
      // The range also spans levels that letters do not use, such as LEVEL_AUTO_3DG, which have no
      // tray text here.
      if (kLevels[level].statistics_level != level || tray_level_text(level) == nullptr) continue;
      std::vector<SORT_GROUP*> groups;
      if (CollectGroupLevel(fcm_.engine(), LEVEL(level), &groups) < 0) return fcm_.fail("CollectGroupLevel()");
      if (!tray_runs(groups)) return false;
    }
    return true;
  }

  bool tray_residual(bool automation, LEVEL mixed) {
    std::vector<SORT_GROUP*> made;
    // The groups made here carry a mixed level, for which choose_letter_tray() never returns 0, so
    // none of them is left without a tray.
    return fcm_.residual(automation, mixed, "add_fcm_residual", &made) && tray_runs(made);
  }

  // Cuts the groups into runs of one group number and trays each.
  bool tray_runs(const std::vector<SORT_GROUP*>& groups) {
    for (size_t begin = 0; begin < groups.size();) {
      size_t end = begin + 1;
      while (end < groups.size() && groups[end]->group_number == groups[begin]->group_number) ++end;
      // Runs never share a tray. Group numbers 4, 4, 5 give one call with two groups and one with
      // a single group.
      if (tray_fcm_letters_group(std::vector<SORT_GROUP*>(groups.begin() + long(begin), groups.begin() + long(end))) <
          0) {
        return false;
      }
      begin = end;
    }
    return true;
  }

  // One run of groups into trays: 0, or -1 (failed).
  int tray_fcm_letters_group(const std::vector<SORT_GROUP*>& run) {
    // Counts the run's pieces not yet in a closed tray. A run of 600 with trays of 500 opens a
    // 2-foot tray, drops to 100 when it is full, and then opens a 1-foot tray.
    int64_t left = 0;
    for (const SORT_GROUP* g : run) left += g->remaining;
    grouping_engine& engine = fcm_.engine();
    tray_ = {};
    for (SORT_GROUP* g : run) {
      if (tray_level_text(g->level) == nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, "ERROR: tray_fcm_letters_group(%d) bad level", int(g->level));
        NUVLog(nullptr, text, nullptr);
        fcm_.fail("tray_fcm_letters_group()");
        return -1;
      }
      while (g->remaining > 0) {
        if (tray_.size == 0) {
          tray_.size = choose_letter_tray(limits_, g->level, left);
          // Left untrayed here: the residual step places these pieces.
          if (tray_.size == 0) return 0;
          tray_.capacity = letter_tray_capacity(limits_, tray_.size);
          // Drawn after the size is settled, so a run that gets no tray uses up no number.
          tray_.number = ++engine.container_counter;
          tray_.count = 0;
          // Fixed by the group that opens the tray; groups added later do not change it.
          tray_.scf = (g->level == LEVEL_AUTO_5DG || g->level == LEVEL_AUTO_5DGS || g->level == LEVEL_AUTO_AADC) &&
                      fcm_.keys().is_entry_scf(g->zip3);
        }
        const int32_t n = std::min(g->remaining, tray_.capacity - tray_.count);
        const bool first_line = tray_.count == 0;
        // Bound before place() is given the group, so report() still describes the stretch's first
        // piece if g->current moves on.
        const PIECE& head = *g->current;
        if (!fcm_.place(*g, n, tray_.number, tray_.scf) || !report(*g, head, n, first_line)) return -1;
        tray_.count += n;
        // Must be set before close_tray(), which takes the label's piece and level from the last
        // group placed.
        tray_.last = g;
        if (tray_.count == tray_.capacity) {
          if (!close_tray()) return -1;
          // Lowered only when a tray is full. That is enough, because left is read only while no
          // tray is open.
          left -= tray_.count;
          tray_ = {};
        }
      }
    }
    // Closes the part-full last tray of the run, such as 349 pieces in a 2-foot tray.
    if (tray_.size != 0 && tray_.count > 0 && !close_tray()) return -1;
    tray_ = {};
    return 0;
  }

  bool close_tray() {
    container_tag tag;
    tag.first = tray_.last->first;
    tag.level = tray_.last->level;
    tag.pieces = tray_.count;
    tag.number = tray_.number;
    // Read after place() has run for the tray, so the total includes it.
    tag.running_total = fcm_.engine().pieces_placed;
    if (fcm_.labels().Tray_LTR_TLBL(tag, tray_.size) != kTagLabelOk) return fcm_.fail("Tray_LTR_TLBL()");
    return true;
  }

  bool report(const SORT_GROUP& g, const PIECE& head, int32_t n, bool first_line) {
    const labeling_tables& t = fcm_.data().tables;
    const labeling_columns& c = fcm_.data().columns;
    std::string tray_destination;
    std::string group_destination;
    const std::string prefix(head.zip5, 3);
    switch (g.level) {
      // No group destination here: the tray's ZIP5 already says it all, as the prefix does for
      // LEVEL_PRS_3DG.
      case LEVEL_AUTO_5DG: tray_destination = head.zip5; break;
      case LEVEL_AUTO_5DGS:
        tray_destination = letters_scheme5_text(t, head.zip5);
        group_destination = head.zip5;
        break;
      case LEVEL_AUTO_AADC:
      case LEVEL_PRS_AADC:
        tray_destination = destination_of(t, c, destination_level::aadc, head.zip5).code_text;
        group_destination = prefix;
        break;
      case LEVEL_PRS_3DG: tray_destination = prefix; break;
      default:  // the mixed levels
        tray_destination = origin_code_;
        group_destination = destination_of(t, c, destination_level::aadc, head.zip5).code_text;
        break;
    }
    report_line line = fcm_.counted_line(g.level, n);
    if (first_line) {
      char number[16];
      std::snprintf(number, sizeof number, "%d", int(tray_.number));
      line.put(0, number).put(6, std::string(1, tray_.size));
    }
    // Written on each line of the tray, while the number and size stand on its first line only.
    if (tray_.scf) line.put(11, "S");
    line.put(14, tray_level_text(g.level)).put(19, tray_destination.substr(0, 5)).put(25, group_destination);
    return fcm_.report(line, g.level >= LEVEL_PRS_5DG);
  }

  struct open_tray {
    // Zero means no open tray; otherwise '1', '2' or 'E'.
    char size = 0;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t number = 0;
    bool scf = false;
    const SORT_GROUP* last = nullptr;
  };

  fcm_run fcm_;
  letter_tray_limits limits_;
  std::string origin_code_;
  open_tray tray_;
};

}  // namespace

// EMM trays use the 2-foot pair and leave the 1-foot pair at its defaults. Each division
// truncates, and the 1-foot minimum comes from the already halved maximum: 455 gives 227 and then
// 192.
letter_tray_limits letter_tray_limits_of(int32_t per_tray, bool emm) {
  letter_tray_limits l;
  l.emm = emm;
  l.two_foot_max = per_tray;
  l.two_foot_min = int32_t(int64_t(per_tray) * 85 / 100);
  if (!emm) {
    l.one_foot_max = per_tray / 2;
    l.one_foot_min = int32_t(int64_t(l.one_foot_max) * 85 / 100);
  }
  return l;
}

// Only LEVEL_PRS_AADC has to meet a minimum and can get 0. Other levels just take the smallest
// tray that holds the rest, so 251 pieces go into a 2-foot tray although its minimum is 425.
char choose_letter_tray(const letter_tray_limits& limits, int level, int64_t left) {
  if (limits.emm) return level == LEVEL_PRS_AADC && left < limits.two_foot_min ? 0 : 'E';
  if (level == LEVEL_PRS_AADC) {
    if (left >= limits.two_foot_min) return '2';
    return left >= limits.one_foot_min ? '1' : 0;
  }
  return left > limits.one_foot_max ? '2' : '1';
}

int32_t letter_tray_capacity(const letter_tray_limits& limits, char size) {
  return size == '1' ? limits.one_foot_max : limits.two_foot_max;
}

int64_t whole_tray_pieces(const letter_tray_limits& limits, int64_t n) {
  const int32_t smallest = limits.emm ? limits.two_foot_min : limits.one_foot_min;
  // The check for a positive minimum also stops zero limits from making the loops below run
  // forever.
  if (n < smallest || smallest <= 0) return 0;
  // Big trays are taken off first, then small ones. With limits for 500, 1300 falls to 300 after
  // two 2-foot trays and to 50 after a 1-foot one, so 1250 is returned. 450 falls to -50, which
  // means that the last tray is part full but acceptable, and all 450 count.
  int64_t rest = n;
  while (rest >= limits.two_foot_min) rest -= limits.two_foot_max;
  if (!limits.emm) {
    while (rest >= limits.one_foot_min) rest -= limits.one_foot_max;
  }
  // A last tray between its minimum and maximum takes the whole rest.
  return rest < 0 ? n : n - rest;
}

bool log_letter_tray_limits(const letter_tray_limits& limits) {
  char text[96];
  if (limits.emm) {
    std::snprintf(text, sizeof text, "minimum %d -- maximum %d", int(limits.two_foot_min), int(limits.two_foot_max));
  } else {
    std::snprintf(text, sizeof text, "minimum 1ft. %d 2ft. %d -- maximum 1ft. %d 2ft. %d", int(limits.one_foot_min),
                  int(limits.two_foot_min), int(limits.one_foot_max), int(limits.two_foot_max));
  }
  NUVLog(limits.emm ? "EMM Tray Detail" : "Letter Tray Detail", text, nullptr);
  // The 1-foot minimum is zero by design with EMM trays, so it is tested only without them. The
  // smallest PER_TRAY accepted is thus 4 for 1-foot and 2-foot trays and 2 for EMM: 3 halves to 1,
  // and 85 % of that is 0.
  if (limits.two_foot_min > 0 && (limits.emm || limits.one_foot_min > 0)) return true;
  if (limits.emm) {
    std::snprintf(text, sizeof text, "EMM-tray min/max(%d/%d))", int(limits.two_foot_min), int(limits.two_foot_max));
  } else {
    std::snprintf(text, sizeof text, "big-tray min/max(%d/%d) small-tray min/max(%d/%d)", int(limits.two_foot_min),
                  int(limits.two_foot_max), int(limits.one_foot_min), int(limits.one_foot_max));
  }
  NUVLogErr(-1, "letter_tray_limits()", "ERROR: Tray limits must be greater than zero.", text);
  return false;
}

driver_outcome fcmLetters(const class_run& run) {
  const letter_tray_limits limits = letter_tray_limits_of(nuv_config.PER_TRAY, nuv_config.EMM_TRAY != 0);
  // Checked before the driver is built, because the tray loops need capacities above zero to make
  // progress.
  if (!log_letter_tray_limits(limits)) {
    driver_outcome outcome;
    outcome.failure = "fcmLetters.letter_tray_limits()";
    return outcome;
  }
  letters_driver driver(run, limits);
  return driver.run();
}
