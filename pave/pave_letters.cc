/*
 * Runs the letters levels from finest to coarsest, then trays the groups and sweeps up what is
 * left. All steps share one level_run, and the first failure ends the sequence with false.
 */
#include "pave/pave_letters.h"

#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "pave/pave_fcm.h"
#include "pave/pave_groups.h"
#include "pave/pave_routes.h"
#include "presort/core/residual_groups.h"

namespace pave {

namespace {

class letter_levels {
 public:
  explicit letter_levels(pave_run& run) : run_(run), lr_(run), location_(run.entry_name + "()") {}

  bool run() {
    if (run_.cls != kClassFirstClass && nuv_config.CRIS_SORT != 0 && Group_NON_FCM_CR(lr_.engine, run_) < 0) {
      return fail("Group_NON_FCM_CR() ERROR:");
    }
    if (!group_step(lr_, kGroupLetters5DigitScheme)) return false;
    if (is_periodicals(run_) && !group_step(lr_, kGroupLetters3DigitScheme)) return false;
    // Mixed AADC must be grouped last, since it takes every remaining piece.
    if (!group_step(lr_, kGroupLettersAadc) || !group_step(lr_, kGroupLettersMixedAadc)) return false;
    if (Tray_LTRS(lr_) < 0) return fail(tray_failure().c_str());
    std::vector<SORT_GROUP*> made;
    if (!make_residual_groups(lr_.engine, run_.pieces, true, LEVEL_AUTO_MAAD, "add_group", &made)) {
      return fail("ERROR: residual");
    }
    // tray_letters reports failure with any nonzero value, whereas Tray_LTRS above does so with a
    // negative one.
    if (!made.empty() && tray_letters(lr_, made) != 0) return fail(tray_failure().c_str());
    return true;
  }

 private:
  // Returning false lets a step log and stop in one statement.
  bool fail(const char* text) {
    NUVLogErr(0, location_.c_str(), text, nullptr);
    return false;
  }

  std::string tray_failure() const {
    const char* builder = run_.cls == kClassFirstClass ? "Tray_FCM_LTRS"
                          : is_periodicals(run_)       ? "Tray_PER_LTRS"
                                                       : "Tray_STD_LTRS";
    return std::string("ERROR: ") + builder;
  }

  pave_run& run_;
  level_run lr_;
  std::string location_;
};

}  // namespace

bool run_letter_levels(pave_run& run) { return letter_levels(run).run(); }

}  // namespace pave
