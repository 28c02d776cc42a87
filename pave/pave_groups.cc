/*
 * Describes PAVE's group and pack levels as data and runs them through the shared engine. A level
 * names its builder, the key that compares pieces, the rule that cuts a run and the LEVEL to
 * assign. level_run holds one run's keys, engine and label writer; the step functions pass its
 * engine and a level to build_groups or build_packs and reduce the result to success or failure.
 * The residual step makes its groups and their single pack on the same engine.
 */
#include "pave/pave_groups.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/log.h"
#include "pave/pave_labels.h"
#include "presort/core/residual_groups.h"

namespace pave {

namespace {

engine_settings settings_of(const pave_run& run) {
  engine_settings s;
  s.package_size = run.limits.package_size;
  // Just the minimum depends on the shape; tray_max is the maximum for flats and letters alike.
  s.container_minimum = run.shape == kShapeFlat ? run.limits.container_min : run.limits.tray_min;
  s.container_maximum = run.limits.tray_max;
  s.class_code = run.cls;
  s.shape = run.shape;
  std::snprintf(s.entry_zip, sizeof s.entry_zip, "%s", run.entry.zip.c_str());
  return s;
}

constexpr const char* kAddGroup = "add_group";
constexpr const char* kAddPack = "add_pack";

// The level is passed twice because the group's scheme LEVEL follows its ordinary one; the two
// stay equal unless a caller replaces scheme_level afterwards. The pack gets the same LEVEL, which
// keeps both halves of a flats_level in step.
constexpr flats_level flats(const char* group_name, piece_key_kind key, split_rule split, LEVEL level,
                            const char* pack_name, pack_key_kind pack_key, pack_rule rule, bool automation) {
  return {{group_name, kAddGroup, key, split, level, level, automation},
          {pack_name, kAddPack, pack_key, rule, level}};
}

// The four levels of a pass: the non-automation LEVELs are the automation
// ones moved by LEVEL_PRS_5DG - LEVEL_AUTO_5DG.
std::array<flats_level, 4> fcm_flats_pass(bool automation) {
  // The shift is the same for each level: as 5-digit goes from 3 to 12, ADC goes from 8 to 17 and
  // mixed ADC from 11 to 20.
  const auto at = [automation](LEVEL level) {
    return automation ? level : LEVEL(level + LEVEL_PRS_5DG - LEVEL_AUTO_5DG);
  };
  return {
      flats("Group_FCM_FLTS_5DG()", piece_key_kind::five_digit, split_rule::whole_run, at(LEVEL_AUTO_5DG),
            "Pack_FCM_FLTS_5DG()", pack_key_kind::five_digit, pack_rule::runs, automation),
      flats("Group_FCM_FLTS_3DG()", piece_key_kind::three_digit, split_rule::whole_run, at(LEVEL_AUTO_3DG),
            "Pack_FCM_FLTS_3DG()", pack_key_kind::three_digit, pack_rule::runs_or_entry_scf, automation),
      flats("Group_FLTS_ADC()", piece_key_kind::adc, split_rule::by_prefix, at(LEVEL_AUTO_ADC), "Pack_FLTS_ADC()",
            pack_key_kind::adc, pack_rule::runs, automation),
      flats("Group_FLTS_MADC()", piece_key_kind::mixed_adc, split_rule::mixed, at(LEVEL_AUTO_MADC),
            "Pack_FLTS_MADC()", pack_key_kind::adc, pack_rule::one_pack, automation),
  };
}

// Built once with static lifetime, which lets fcm_flats_levels return references instead of
// copies.
const std::array<flats_level, 4> kFcmFlatsAutomation = fcm_flats_pass(true);
const std::array<flats_level, 4> kFcmFlatsNonAutomation = fcm_flats_pass(false);

}  // namespace

const group_level kGroupLetters5DigitScheme{"Group_LTRS_5DGS()", kAddGroup, piece_key_kind::five_digit_scheme_letters,
                                            split_rule::by_zip5, LEVEL_AUTO_5DG, LEVEL_AUTO_5DGS, true};
// A shorter run whose prefix's SCF is the entry SCF is grouped too.
const group_level kGroupLetters3DigitScheme{"Group_LTRS_3DGS()", kAddGroup, piece_key_kind::three_digit_scheme,
                                            split_rule::by_prefix, LEVEL_AUTO_3DG, LEVEL_AUTO_3DGS, true, true};
const group_level kGroupLettersAadc{"Group_LTRS_AADC()", kAddGroup, piece_key_kind::aadc, split_rule::by_prefix,
                                    LEVEL_AUTO_AADC, LEVEL_AUTO_AADC, true};
const group_level kGroupLettersMixedAadc{"Group_LTRS_MAAD()", kAddGroup, piece_key_kind::mixed_aadc,
                                         split_rule::mixed, LEVEL_AUTO_MAAD, LEVEL_AUTO_MAAD, true};

// Members are built in declaration order, and the engine is built from the result of keys.keys(),
// so keys must stay declared before engine in the struct.
level_run::level_run(pave_run& r)
    : run(r),
      keys(r.tables, r.columns, r.entry.scf.code, r.entry.zip, r.shape == kShapeFlat),
      engine(kPavePolicy, keys.keys(flats_zip3_rule::flats_sack_scf), settings_of(r)),
      labels(label_run_of(r)) {}

const std::array<flats_level, 4>& fcm_flats_levels(bool automation) {
  return automation ? kFcmFlatsAutomation : kFcmFlatsNonAutomation;
}

// The sack levels of a pass (module comment), moved like the tray levels.
std::vector<flats_level> sack_flats_levels(bool periodicals, bool automation) {
  const auto at = [automation](LEVEL level) {
    return automation ? level : LEVEL(level + LEVEL_PRS_5DG - LEVEL_AUTO_5DG);
  };
  // Changes the scheme LEVEL on its own copy and leaves the ordinary group and pack LEVEL alone:
  // the non-automation 5-digit entry has level 12 and scheme level 13.
  const auto leveled = [&](flats_level l, LEVEL scheme) {
    l.group.scheme_level = at(scheme);
    return l;
  };
  std::vector<flats_level> levels{
      leveled(flats("Group_NON_FCM_FLTS_5DGS()", piece_key_kind::five_digit_scheme_flats, split_rule::by_zip5,
                    at(LEVEL_AUTO_5DG), "Pack_NON_FCM_FLTS_5DGS()", pack_key_kind::five_digit_scheme, pack_rule::runs,
                    automation),
              LEVEL_AUTO_5DGS),
      leveled(flats("Group_NON_FCM_FLTS_3DGS()", piece_key_kind::scf, split_rule::by_prefix, at(LEVEL_AUTO_3DG),
                    "Pack_NON_FCM_FLTS_3DGS()", pack_key_kind::scf, pack_rule::runs_or_entry_scf, automation),
              LEVEL_AUTO_3DGS),
      flats("Group_FLTS_ADC()", piece_key_kind::adc, split_rule::by_prefix, at(LEVEL_AUTO_ADC), "Pack_FLTS_ADC()",
            pack_key_kind::adc, pack_rule::runs, automation),
  };
  // Origin mixed ADC has to come before mixed ADC, whose cut takes every remaining piece and would
  // leave it nothing.
  if (periodicals) {
    levels.push_back(flats("Group_PER_FLTS_OMX()", piece_key_kind::origin_mixed_adc, split_rule::mixed,
                           at(LEVEL_AUTO_OMX), "Pack_PER_FLTS_OMX()", pack_key_kind::origin_mixed_adc,
                           pack_rule::one_pack, automation));
  }
  levels.push_back(flats("Group_FLTS_MADC()", piece_key_kind::mixed_adc, split_rule::mixed, at(LEVEL_AUTO_MADC),
                         "Pack_FLTS_MADC()", pack_key_kind::adc, pack_rule::one_pack, automation));
  return levels;
}

bool residual_pack(level_run& lr, const LIMB* pieces, bool automation, LEVEL mixed, bool* packed) {
  *packed = false;
  std::vector<SORT_GROUP*> made;
  if (!make_residual_groups(lr.engine, pieces, automation, mixed, kAddGroup, &made)) return false;
  // Having nothing left over is success; *packed stays false so the caller can tell this from a
  // pack that was made.
  if (made.empty()) return true;
  int64_t sum = 0;
  for (const SORT_GROUP* g : made) sum += g->remaining;
  if (lr.engine.add_pack(kAddPack, made, int32_t(sum), mixed, 0) == nullptr) return false;
  *packed = true;
  return true;
}

bool in_entry_scf(const level_run& lr, const PIECE& piece) {
  // Copying by length keeps just the prefix: 12208 gives 122, and 00501 gives 5 because atoi drops
  // the leading zeros. At least three characters must be readable.
  return lr.keys.is_entry_scf(std::atoi(std::string(piece.zip5, 3).c_str()));
}

// A negative result marks failure, so a result of zero still counts as success.
bool group(level_run& lr, const group_level& level) {
  return build_groups(lr.engine, lr.run.pieces, level, nullptr) >= 0;
}

bool group_step(level_run& lr, const group_level& level) {
  if (group(lr, level)) return true;
  // The builder name already carries its parentheses, while entry_name does not and gets them
  // here.
  NUVLogErr(0, (lr.run.entry_name + "()").c_str(), (std::string(level.builder) + " ERROR:").c_str(), nullptr);
  return false;
}

// Takes no piece list: it packs groups the engine already holds, so the group step has to run
// first.
bool pack(level_run& lr, const pack_level& level) { return build_packs(lr.engine, level) >= 0; }

}  // namespace pave
