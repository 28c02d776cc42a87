// PAVE's grouping and packing: its group and pack builders as levels of the
// shared engine (presort/core/grouping_engine.h) under kPavePolicy, over
// the run's labeling keys (presort/core/labeling_keys.h), and what the
// level steps of one run share.
//
// Builders (name logged, key, cut, LEVEL); the letters ones serve every
// class:
//   Group_LTRS_5DGS     letters 5-digit scheme, one group per ZIP5   4 scheme, else 3
//   Group_LTRS_3DGS     Periodicals letters 3-digit scheme, one      6 scheme, else 5
//                       group per prefix; also a shorter run of the
//                       entry SCF
//   Group_LTRS_AADC     AADC, one group per prefix                   7
//   Group_LTRS_MAAD     AADC of every remaining piece                10
//   Group_FCM_FLTS_5DG  ZIP5, the run one group                      3 (12)
//   Group_FCM_FLTS_3DG  3-digit, the run one group                   5 (14)
//   Group_FLTS_ADC      ADC, one group per prefix                    8 (17)
//   Group_FLTS_MADC     ADC of every remaining piece                 11 (20)
//   Pack_FCM_FLTS_5DG   the group's first ZIP5; sum reaches the container minimum
//   Pack_FCM_FLTS_3DG   3-digit x 100; the same, or the destination is the entry SCF
//   Pack_FLTS_ADC       ADC; sum reaches the container minimum
//   Pack_FLTS_MADC      ADC; every collected group in one pack
// Standard Mail and Periodicals flats (sack levels):
//   Group_NON_FCM_FLTS_5DGS  flats 5-digit scheme, one group per ZIP5   4 scheme, else 3 (13, 12)
//                            (Standard Mail: the 5-digit package size)
//   Group_NON_FCM_FLTS_3DGS  flats-sack SCF, one group per prefix       6 SCF, else 5 (15, 14)
//   Group_FLTS_ADC, Group_FLTS_MADC as above
//   Group_PER_FLTS_OMX       Periodicals: the ADC of the pieces the     9
//                            origin's L201A line serves, every run
//   Pack_NON_FCM_FLTS_5DGS   flats 5-digit scheme; sum reaches the container minimum
//   Pack_NON_FCM_FLTS_3DGS   flats-sack SCF; the same, or the destination is the entry SCF
//   Pack_PER_FLTS_OMX        origin mixed ADC; every collected group in one pack
// (non-automation pass LEVELs in parentheses). A run is cut only when it
// reaches the package size, except at the mixed levels.
//
// Thread-safety: one run at a time (pave_run.h).
#pragma once

#include <array>
#include <vector>

#include "pave/pave_run.h"
#include "pave/pave_upd_list.h"
#include "presort/core/grouping_engine.h"
#include "presort/core/labeling_keys.h"
#include "presort/core/tag_label.h"

namespace pave {

// What the level steps of one run share: the destination keys, the engine
// with its group and pack pools (freed with it), the label writer into the
// run's labels.txt and UpdList's state. Made after init; the run must
// outlive it. The engine's limits are the run's: package size, container
// minimum (flats: the flat container minimum; letters: the tray minimum)
// and tray or sack maximum.
struct level_run {
  explicit level_run(pave_run& r);
  level_run(const level_run&) = delete;
  level_run& operator=(const level_run&) = delete;

  pave_run& run;
  labeling_keys keys;
  grouping_engine engine;
  tag_label_writer labels;
  upd_list_state upd;
};

// The SCF test of a destination: the SCF of the piece's 3-digit prefix is
// the entry SCF (the flag 'S' of the report lines).
bool in_entry_scf(const level_run& lr, const PIECE& piece);

extern const group_level kGroupLetters5DigitScheme;
extern const group_level kGroupLetters3DigitScheme;
extern const group_level kGroupLettersAadc;
extern const group_level kGroupLettersMixedAadc;

// One flats level: its group builder and its pack builder.
struct flats_level {
  group_level group;
  pack_level pack;
};
// The First-Class flats levels of one pass, 5-digit, 3-digit, ADC, mixed ADC.
const std::array<flats_level, 4>& fcm_flats_levels(bool automation);

// The Standard Mail (Periodicals) flats levels of one pass: 5-digit,
// 3-digit, ADC, (origin mixed ADC,) mixed ADC.
std::vector<flats_level> sack_flats_levels(bool periodicals, bool automation);

// The residual step of a flats pass: every piece of the kind that no
// container took (pieces: the never-grouped ones, may be null) in groups
// of the `mixed` LEVEL, packed as one destination. *packed says whether
// there was anything. False on an engine failure (logged).
[[nodiscard]] bool residual_pack(level_run& lr, const LIMB* pieces, bool automation, LEVEL mixed, bool* packed);

// Runs one group (pack) builder over the run's pieces. False on an engine
// failure, which the engine has logged under the builder's name.
[[nodiscard]] bool group(level_run& lr, const group_level& level);
[[nodiscard]] bool pack(level_run& lr, const pack_level& level);

// A group step of the level steps: group(), and on failure also the step's
// "<builder> ERROR:" under the entry's name ("ENTRY()").
[[nodiscard]] bool group_step(level_run& lr, const group_level& level);

}  // namespace pave
