/*
 * Chooses the level steps for the run's class and shape, runs them, and then accepts the run only
 * if its files and its counts hold up. First-Class flats are worked here, level by level over one
 * shared level_run, while the other combinations go to functions of their own. The steps and the
 * checks share the pave_run: the checks read its streams, tallies and piece count, so they have to
 * come last.
 */
#include "pave/pave_levels.h"

#include <cstdio>
#include <string>

#include "common/config.h"
#include "common/log.h"
#include "lists/project_db.h"
#include "pave/pave_fcm.h"
#include "pave/pave_groups.h"
#include "pave/pave_letters.h"
#include "pave/pave_per.h"
#include "pave/pave_std.h"

namespace pave {

namespace {

class level_steps {
 public:
  explicit level_steps(pave_run& run) : run_(run), location_(run.entry_name + "()") {}

  bool run() {
    bool placed = false;
    switch (run_.cls) {
      case kClassFirstClass:
        placed = run_.shape == kShapeFlat ? first_class_flats() : run_letter_levels(run_);
        break;
      case kClassStandard: placed = run_standard_levels(run_); break;
      default: placed = run_periodicals_levels(run_); break;
    }
    // Evaluated left to right, so a run whose placement failed is not also logged as lost pieces.
    return placed && written() && all_sequenced();
  }

 private:
  bool fail(const char* text, const char* detail = nullptr) {
    NUVLogErr(0, location_.c_str(), text, detail);
    return false;
  }

  bool first_class_flats() {
    level_run lr(run_);
    const bool non_auto = nuv_config.NON_AUTO != 0;
    for (const bool automation : {true, false}) {
      if (!automation && !non_auto) break;
      for (const flats_level& l : fcm_flats_levels(automation)) {
        if (!group_step(lr, l.group)) return false;
        if (!pack(lr, l.pack)) return fail((std::string(l.pack.builder) + " ERROR:").c_str());
        if (Tray_FCM_FLTS(lr, l.pack.level) < 0) return fail("ERROR: Tray_FCM_FLTS");
      }
    }
    // The never-grouped pieces belong to the last pass that ran.
    return flats_residual(lr, true, non_auto ? nullptr : run_.pieces, LEVEL_AUTO_MADC) &&
           (!non_auto || flats_residual(lr, false, run_.pieces, LEVEL_PRS_MADC));
  }

  // The residual pieces of a kind, packed as one mixed ADC destination.
  bool flats_residual(level_run& lr, bool automation, const LIMB* pieces, LEVEL mixed) {
    bool packed = false;
    if (!residual_pack(lr, pieces, automation, mixed, &packed)) return fail("ERROR: residual");
    // With nothing packed there is no mixed tray to build, and that counts as success.
    return !packed || Tray_FCM_FLTS(lr, mixed) == 0 || fail("ERROR: Tray_FCM_FLTS");
  }

  // The buffered lines reached q_rprt.txt and labels.txt.
  bool written() {
    for (std::FILE* f : {run_.q_rprt, run_.labels}) {
      // fflush reports only the present flush; ferror also catches a write that failed earlier on
      // the stream.
      if (std::fflush(f) != 0 || std::ferror(f) != 0) return fail("ERROR: run files not written");
    }
    return true;
  }

  // Every loaded piece placed and holding its sequence in the list.
  bool all_sequenced() {
    // The count fits this run because LoadPAVEList blanks f7 in the whole table first; leftover
    // values would be counted as well.
    const std::string query = "SELECT count(*) FROM stgi" + std::to_string(run_.entry.list) + " WHERE f7<>''";
    long sequenced = -1;
    // A failed query becomes -1, which matches no loaded count and so ends in the error below.
    if (fetch_number(location_.c_str(), query.c_str(), false, &sequenced) != 1) sequenced = -1;
    if (sequenced == run_.piece_count && run_.tallies.running_total == run_.piece_count) return true;
    char text[128];
    std::snprintf(text, sizeof text, "loaded=%d placed=%d sequenced=%ld", int(run_.piece_count),
                  int(run_.tallies.running_total), sequenced);
    return fail("ERROR: Lost pieces", text);
  }

  pave_run& run_;
  std::string location_;
};

}  // namespace

bool run_level_steps(pave_run& run) { return level_steps(run).run(); }

}  // namespace pave
