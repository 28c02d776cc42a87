/*
 * Presorts First-Class flats into packages and trays, and writes the piece records, report lines
 * and tray labels along the way. Each level is grouped, packed and trayed before the next one
 * starts; the automation leftovers are then trayed as mixed, and the non-automation pieces go
 * through the same steps. Both the level fill and the residual step report to placed() for each
 * stretch of pieces and to closed() for each finished tray. These two share tray_, so a tray's
 * placed() calls must come before its closed(). Failures are kept in fcm_, which the steps check
 * before going on and finish() turns into the outcome.
 */
#include "presort/fcm_flats.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "presort/core/container_fill.h"
#include "presort/fcm_run.h"

namespace {

constexpr int32_t kFlatsPackageSize = 10;
constexpr const char* kAddGroup = "add_fcm_flts_group";
constexpr const char* kAddPack = "add_fcm_flts_pack";
// Names the tray step to fill_level() and in the failures recorded around it.
constexpr const char* kTrayCaller = "tray_fcm_flats()";

// One level: its group builder, its pack builder.
struct flats_level {
  group_level group;
  pack_level pack;
};

// Table order is run order, so the narrowest destination gets first pick of the pieces. The
// 5-digit group entry names both a plain and a scheme level, but its pack level is LEVEL_AUTO_5DG
// alone; whether a tray is a scheme tray is settled later, in set_tray_destination().
const flats_level kAutomationLevels[] = {
    {{"group_fcm_flats_5dg()", kAddGroup, piece_key_kind::five_digit_scheme_flats, split_rule::by_zip5,
      LEVEL_AUTO_5DG, LEVEL_AUTO_5DGS, true},
     {"pack_fcm_flats_5dg()", kAddPack, pack_key_kind::five_digit_scheme, pack_rule::runs, LEVEL_AUTO_5DG}},
    {{"group_fcm_flats_3dg()", kAddGroup, piece_key_kind::three_digit, split_rule::whole_run, LEVEL_AUTO_3DG,
      LEVEL_AUTO_3DG, true},
     {"pack_fcm_flats_3dg()", kAddPack, pack_key_kind::three_digit, pack_rule::runs_or_entry_scf, LEVEL_AUTO_3DG}},
    {{"group_fcm_flats_adc()", kAddGroup, piece_key_kind::adc, split_rule::by_prefix, LEVEL_AUTO_ADC, LEVEL_AUTO_ADC,
      true},
     {"pack_fcm_flats_adc()", kAddPack, pack_key_kind::adc, pack_rule::runs, LEVEL_AUTO_ADC}},
    {{"group_fcm_flats_madc()", kAddGroup, piece_key_kind::mixed_adc, split_rule::mixed, LEVEL_AUTO_MADC,
      LEVEL_AUTO_MADC, true},
     {"pack_fcm_flats_madc()", kAddPack, pack_key_kind::adc, pack_rule::one_pack, LEVEL_AUTO_MADC}},
};

// The 5-digit level here keys on the plain ZIP5 instead of the flats scheme, so its trays are
// never shown as "5DGS".
const flats_level kPresortLevels[] = {
    {{"group_fcm_flats_prs_5dg()", kAddGroup, piece_key_kind::five_digit, split_rule::whole_run, LEVEL_PRS_5DG,
      LEVEL_PRS_5DG, false},
     {"pack_fcm_flats_prs_5dg()", kAddPack, pack_key_kind::five_digit, pack_rule::runs, LEVEL_PRS_5DG}},
    {{"group_fcm_flats_prs_3dg()", kAddGroup, piece_key_kind::three_digit, split_rule::whole_run, LEVEL_PRS_3DG,
      LEVEL_PRS_3DG, false},
     {"pack_fcm_flats_prs_3dg()", kAddPack, pack_key_kind::three_digit, pack_rule::runs_or_entry_scf,
      LEVEL_PRS_3DG}},
    {{"group_fcm_flats_prs_adc()", kAddGroup, piece_key_kind::adc, split_rule::by_prefix, LEVEL_PRS_ADC,
      LEVEL_PRS_ADC, false},
     {"pack_fcm_flats_prs_adc()", kAddPack, pack_key_kind::adc, pack_rule::runs, LEVEL_PRS_ADC}},
    {{"group_fcm_flats_prs_madc()", kAddGroup, piece_key_kind::mixed_adc, split_rule::mixed, LEVEL_PRS_MADC,
      LEVEL_PRS_MADC, false},
     {"pack_fcm_flats_prs_madc()", kAddPack, pack_key_kind::adc, pack_rule::one_pack, LEVEL_PRS_MADC}},
};

class flats_driver {
 public:
  flats_driver(const class_run& run, const flat_tray_limits& limits)
      : fcm_(run, "fcmFlats", kFlatsLayout), limits_(limits) {}

  driver_outcome run() {
    driver_outcome outcome;
    // If start() refuses, the run ends with the outcome it was given to fill, and finish() is not
    // called.
    if (!fcm_.start({kFlatsPackageSize, limits_.minimum, limits_.maximum, kShapeFlat}, &outcome)) return outcome;
    // An origin without an L201A line still presorts: its mixed trays show
    // no origin mixed code (set_l201a logs why).
    origin_code_ = fcm_.keys().origin_mixed_code();
    char text[64];
    std::snprintf(text, sizeof text, "5DG/3DG/ADC package size = %d", int(kFlatsPackageSize));
    NUVLog("Package Detail", text, nullptr);
    // The residual step must follow all levels of its kind, since it takes what they left. The &&
    // also skips it once a level has failed.
    bool ok = levels(kAutomationLevels) && tray_residual(true, LEVEL_AUTO_MADC);
    if (ok && fcm_.data().pieces.non_auto) {
      std::snprintf(text, sizeof text, "Presort 5DG/3DG/ADC package size = %d", int(kFlatsPackageSize));
      NUVLog(nullptr, text, nullptr);
      ok = levels(kPresortLevels) && tray_residual(false, LEVEL_PRS_MADC);
    }
    (void)ok;  // a failure is recorded in fcm_ and ends the run in finish()
    return fcm_.finish();
  }

 private:
  // N is deduced from the table, so a level can be added to either table without a count to keep
  // in step.
  template <size_t N>
  bool levels(const flats_level (&list)[N]) {
    for (const flats_level& l : list) {
      if (!fcm_.group(l.group) || !fcm_.pack(l.pack) || !tray_fcm_flats(l.pack.level)) return false;
    }
    return true;
  }

  // Fills the trays of one level from its packs.
  bool tray_fcm_flats(LEVEL level) {
    container_sink sink;
    // The lambda captures nothing and gets the driver back through context, which is why
    // sink.context must be set before fill_level() runs.
    sink.place = [](void* context, const PACK& pack, const SORT_GROUP& group, PIECE* first, int32_t count,
                    int32_t container) { static_cast<flats_driver*>(context)->placed(pack, group, first, count, container); };
    sink.close = [](void* context, const PACK& pack, int32_t container, int32_t count) {
      static_cast<flats_driver*>(context)->closed(pack, container, count);
    };
    sink.context = this;
    fill_tally tally;
    if (fill_level(fcm_.engine(), level, false, kTrayCaller, sink, &tally) < 0) return fcm_.fail(kTrayCaller);
    // placed() and closed() return nothing, so a failure inside them shows up only in fcm_;
    // without this check the next level would start after it.
    return !fcm_.failed();
  }

  // The residual pieces of a kind, in trays of the maximum as the mixed level.
  bool tray_residual(bool automation, LEVEL mixed) {
    std::vector<SORT_GROUP*> made;
    if (!fcm_.residual(automation, mixed, "add_fcm_residual", &made)) return false;
    // Only the level of this pack matters: at a mixed level, placed(), closed() and
    // set_tray_destination() do not act on its other fields.
    PACK pack;
    pack.level = mixed;
    grouping_engine& engine = fcm_.engine();
    int32_t container = 0;
    int32_t count = 0;
    for (SORT_GROUP* g : made) {
      while (g->remaining > 0 && !fcm_.failed()) {
        // The number is drawn only when a piece is waiting, so an empty residual or an exactly
        // full last tray uses up no extra number.
        if (container == 0) container = ++engine.container_counter;
        const int32_t n = std::min(g->remaining, limits_.maximum - count);
        // Kept before the walk below moves g->current on, because placed() needs the start of the
        // stretch.
        PIECE* first = g->current;
        for (int32_t k = 0; k < n && g->current != nullptr; ++k) {
          // The walk ends at the group's last piece and does not follow that piece's next pointer.
          g->current = g->current == g->last ? nullptr : g->current->next;
        }
        g->remaining -= n;
        // Must be raised before closed(), which puts it on the label as the running total.
        engine.pieces_placed += n;
        count += n;
        placed(pack, *g, first, n, container);
        if (count == limits_.maximum) {
          closed(pack, container, count);
          container = 0;
          count = 0;
        }
      }
    }
    // The last tray is usually only part full, so the loop has not closed it.
    if (container != 0 && count > 0) closed(pack, container, count);
    return !fcm_.failed();
  }

  void placed(const PACK& pack, const SORT_GROUP& group, const PIECE* first, int32_t count, int32_t container) {
    if (fcm_.failed() || first == nullptr) return;
    // A container number other than the open one marks a new tray. Resetting tray_ then also
    // forgets the package level and destination, so both are printed again on the new tray's first
    // line.
    const bool first_line = container != tray_.number;
    if (first_line) {
      tray_ = {};
      tray_.number = container;
      tray_.scf = pack.scf != 0 && (pack.level == LEVEL_AUTO_3DG || pack.level == LEVEL_PRS_3DG);
      tray_.level = pack.level;
      set_tray_destination(pack, *first);
    }
    // This is the first piece of the whole group, not of the stretch just placed; closed() hands
    // it to the label.
    tray_.last_first = group.first;
    if (!fcm_.write_pieces(group, first, count, container, tray_.scf)) return;

    const labeling_tables& t = fcm_.data().tables;
    const labeling_columns& c = fcm_.data().columns;
    report_line line = fcm_.counted_line(group.level, count);
    if (first_line) {
      char number[16];
      std::snprintf(number, sizeof number, "%d", int(container));
      line.put(0, number);
      if (tray_.scf) line.put(6, "S");
    }
    line.put(10, tray_.level_text).put(16, tray_.destination);
    const char* package_level = fcm_flats_level_word(group.level);
    // Compares pointers, not text, so it relies on equal level words having the same address. A
    // repeated level leaves the column blank.
    if (package_level != nullptr && package_level != tray_.package_level) {
      line.put(22, package_level);
      tray_.package_level = package_level;
    }
    std::string destination;
    bool adc = false;
    switch (group.level) {
      case LEVEL_AUTO_3DG:
      case LEVEL_PRS_3DG: destination = std::string(first->zip5, 3); break;
      case LEVEL_AUTO_ADC:
      case LEVEL_PRS_ADC:
      case LEVEL_AUTO_MADC:
      case LEVEL_PRS_MADC:
        destination = destination_of(t, c, destination_level::adc, first->zip5).code_text;
        adc = true;
        break;
      default: destination = first->zip5; break;
    }
    // Printed only on a change: two stretches for 10001 in a row in one tray show the code once.
    if (destination.substr(0, 5) != tray_.package_destination) {
      line.put(28, destination.substr(0, 5));
      tray_.package_destination = destination.substr(0, 5);
    }
    // ADC groups are split by prefix, so the ADC code alone would not tell two of them apart.
    if (adc) line.put(34, std::string(first->zip5, 3));
    // Non-automation levels are numbered from LEVEL_PRS_5DG upward, so one comparison picks the
    // kind.
    if (!fcm_.report(line, group.level >= LEVEL_PRS_5DG)) return;
  }

  void set_tray_destination(const PACK& pack, const PIECE& first) {
    tray_.label_level = pack.level;
    switch (pack.level) {
      case LEVEL_AUTO_5DG: {
        // A key of zero or more is a scheme and a negative one means plain ZIP5. The zero padding
        // matters: key 7001 becomes "07001".
        const int32_t key = pack.first != nullptr ? pack.first->pack_key : -1;
        if (key >= 0) {
          char scheme[16];
          std::snprintf(scheme, sizeof scheme, "%05d", int(key));
          tray_.level_text = "5DGS";
          tray_.destination = scheme;
          tray_.label_level = LEVEL_AUTO_5DGS;
        } else {
          tray_.level_text = "5DG";
          tray_.destination = first.zip5;
        }
        break;
      }
      case LEVEL_PRS_5DG:
        tray_.level_text = "5DG";
        tray_.destination = first.zip5;
        break;
      case LEVEL_AUTO_3DG:
      case LEVEL_PRS_3DG:
        tray_.level_text = "3DG";
        tray_.destination = std::string(first.zip5, 3);
        break;
      case LEVEL_AUTO_ADC:
      case LEVEL_PRS_ADC:
        tray_.level_text = "ADC";
        tray_.destination =
            destination_of(fcm_.data().tables, fcm_.data().columns, destination_level::adc, first.zip5).code_text;
        break;
      default:
        tray_.level_text = "MADC";
        tray_.destination = origin_code_;
        break;
    }
  }

  void closed(const PACK& pack, int32_t container, int32_t count) {
    // With no piece placed there is nothing to take the label's destination from.
    if (fcm_.failed() || tray_.last_first == nullptr) return;
    if (!fcm_flats_level_word(pack.level)) {
      char text[32];
      std::snprintf(text, sizeof text, "BAD LEVEL(%d)", int(pack.level));
      NUVLogErr(-1, kTrayCaller, text, nullptr);
      fcm_.fail(kTrayCaller);
      return;
    }
    container_tag tag;
    tag.first = tray_.last_first;
    tag.level = tray_.label_level;
    tag.pieces = count;
    tag.number = container;
    tag.running_total = fcm_.engine().pieces_placed;
    if (fcm_.labels().Tray_FLT_TLBL(tag) != kTagLabelOk) fcm_.fail("Tray_FLT_TLBL()");
  }

  struct open_tray {
    int32_t number = 0;
    bool scf = false;
    int level = 0;
    int label_level = 0;
    const char* level_text = "";
    std::string destination;
    const char* package_level = nullptr;
    std::string package_destination;
    const PIECE* last_first = nullptr;  // first piece of the tray's last group
  };

  fcm_run fcm_;
  flat_tray_limits limits_;
  std::string origin_code_;
  open_tray tray_;
};

}  // namespace

// Widened to 64 bits so that the product cannot overflow. Truncation favours the smaller minimum:
// 150 gives 106, not 107.
flat_tray_limits flat_tray_limits_of(int32_t per_tray) {
  return {int32_t(int64_t(per_tray) * 71 / 100), per_tray};
}

driver_outcome fcmFlats(const class_run& run) {
  const flat_tray_limits limits = flat_tray_limits_of(nuv_config.PER_TRAY);
  char text[96];
  std::snprintf(text, sizeof text, "minimum %d (unless SCF) -- maximum %d", int(limits.minimum), int(limits.maximum));
  NUVLog("Flat Tray Detail", text, nullptr);
  // A PER_TRAY of 1 gives a minimum of 0 and is refused, while 2 gives 1 and passes. This also
  // keeps the maximum above zero, without which tray_residual() would place nothing and never end.
  if (limits.minimum <= 0) {
    std::snprintf(text, sizeof text, "tray min/max(%d/%d)", int(limits.minimum), int(limits.maximum));
    NUVLogErr(-1, "flat_tray_limits()", "ERROR: Tray limits must be greater than zero.", text);
    driver_outcome outcome;
    outcome.failure = "fcmFlats.flat_tray_limits()";
    return outcome;
  }
  flats_driver driver(run, limits);
  return driver.run();
}
