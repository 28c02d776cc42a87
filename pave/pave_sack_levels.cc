/*
 * Runs the flats steps as a chain that stops at the first failure: optional route groups and
 * sacks, the automation levels, the non-automation levels where they apply, then the residual
 * sacks. One level_run passes through every step, so each works on what the earlier ones left.
 * That makes the order binding: route sacks come before the level passes, and residual packing
 * waits until both passes are over.
 */
#include "pave/pave_sack_levels.h"

#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "pave/pave_groups.h"
#include "pave/pave_routes.h"
#include "pave/pave_sacks.h"

namespace pave {

namespace {

class sack_levels {
 public:
  explicit sack_levels(pave_run& run)
      : run_(run), lr_(run), per_(is_periodicals(run)), location_(run.entry_name + "()") {}

  bool run() {
    if (nuv_config.CRIS_SORT != 0) {
      if (Group_NON_FCM_CR(lr_.engine, run_) < 0) return fail("Group_NON_FCM_CR() ERROR:");
      if (Sack_FLTS_CR(lr_) < 0) return fail(per_ ? "Sack_PER_FLTS_CR() ERROR:" : "Sack_STD_FLTS_CR() ERROR:");
    }
    // Periodicals flats have no non-automation pass.
    const bool non_auto = !per_ && nuv_config.NON_AUTO != 0;
    if (!pass(true)) return false;
    if (non_auto && !pass(false)) return false;
    // The never-grouped pieces belong to the last pass that ran.
    return residual(true, non_auto ? nullptr : run_.pieces, LEVEL_AUTO_MADC) &&
           (!non_auto || residual(false, run_.pieces, LEVEL_PRS_MADC));
  }

 private:
  bool fail(const char* text) {
    NUVLogErr(0, location_.c_str(), text, nullptr);
    return false;
  }

  bool sacks(LEVEL level) {
    return Sack_FLTS_AUTO(lr_, level) >= 0 || fail(per_ ? "ERROR: Sack_PER_FLTS_AUTO" : "ERROR: Sack_STD_FLTS_AUTO");
  }

  bool pass(bool automation) {
    for (const flats_level& l : sack_flats_levels(per_, automation)) {
      const bool five_digit = l.group.level == LEVEL_AUTO_5DG || l.group.level == LEVEL_PRS_5DG;
      // The size sits in the shared engine settings, so it is put back right after grouping and
      // before the result is tested; packing, sacking and later levels then see the normal size.
      lr_.engine.settings.package_size =
          five_digit && run_.limits.package_size2 > 0 ? run_.limits.package_size2 : run_.limits.package_size;
      const bool grouped = group_step(lr_, l.group);
      lr_.engine.settings.package_size = run_.limits.package_size;
      if (!grouped) return false;
      if (!pack(lr_, l.pack)) return fail((std::string(l.pack.builder) + " ERROR:").c_str());
      if (!sacks(l.pack.level)) return false;
    }
    return true;
  }

  // If residual_pack leaves packed false there is nothing to sack and the step succeeds. Otherwise
  // the mixed level is sacked here, even if pass() has already made sacks of that level.
  bool residual(bool automation, const LIMB* pieces, LEVEL mixed) {
    bool packed = false;
    if (!residual_pack(lr_, pieces, automation, mixed, &packed)) return fail("ERROR: residual");
    return !packed || sacks(mixed);
  }

  pave_run& run_;
  level_run lr_;
  bool per_;
  std::string location_;
};

}  // namespace

bool run_sack_levels(pave_run& run) { return sack_levels(run).run(); }

}  // namespace pave
