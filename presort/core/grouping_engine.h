// The grouping and packing engine: level by level, from the finest
// destination to the coarsest, it keys the pieces not yet grouped, turns
// runs of one key that reach the package size into SORT_GROUPs (packages),
// and packs groups of one container destination into PACKs. The presort
// program and the PAVE presort share it; a grouping_policy holds the few
// choices in which they differ.
//
// Destinations come from the labeling lists through the callbacks of
// destination_keys; the engine itself knows only the ZIP arithmetic (the
// 3-digit, 5-digit and origin 3-digit keys, and the 3-digit and 5-digit pack
// keys).
//
// Piece key kinds (key of a piece; a negative key means the labeling list
// has no destination of that kind for the piece's ZIP):
//   kind                      key                                          negative key
//   three_digit               ZIP5 / 100 * 100                             -
//   five_digit                ZIP5                                         -
//   five_digit_scheme_letters letters 5-digit scheme, else -ZIP5           plain 5-digit group
//   five_digit_scheme_flats   flats 5-digit scheme, else -ZIP5             plain 5-digit group
//   three_digit_scheme        scheme * 100 when marked, else -prefix * 100 plain 3-digit group
//   adc, aadc                 code * 100 below 1000, else the named code   left for the next level
//   origin_three_digit        the entry 3-digit prefix; its pieces only    -
//   scf                       SCF-list code * 100, else -prefix * 100      plain 3-digit group
//   origin_mixed_adc          ADC key, pieces the origin's L201A serves    left for the next level
//   mixed_adc, mixed_aadc     the mixed destination's key                  left for the next level
// Pack key kinds: three_digit (group's 3-digit ZIP * 100), five_digit (first
// piece's ZIP5), five_digit_scheme, three_digit_scheme (the 3-digit scheme of
// the group's 3-digit ZIP * 100, else -ZIP3 * 100), adc, scf,
// origin_mixed_adc.
//
// Orders (the tree holds pointers; pieces and groups are never copied):
//   pieces of a level      |key|, ZIP5 text, carrier route text, input offset
//   groups for packing     |pack key|, |group number|, |sequence|, in-county
//                          of the first piece (0 first; only with COUNTY set)
//   origin-mixed and mixed |group number|, |sequence|, |pack key|, in-county
//
// Thread-safety: an engine belongs to one run on one thread. The orders
// read nuv_config.COUNTY, which does not change during a run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/limb.h"
#include "presort/core/level_pool.h"
#include "presort/core/presort_records.h"

// What the presort program and the PAVE presort do differently.
struct grouping_policy {
  const char* name;
  bool collect_level_above;           // unpacked groups are collected up to level + 1 (else up to the level)
  bool filter_nonauto_origin_mixed;   // level 18 takes groups of other levels only where the L201A line serves them
  bool first_class_flats_by_zip5;     // First-Class flats group and pack at the 5-digit level by ZIP5, not by scheme
  bool letters_automation_pass_only;  // letters are not grouped in the non-automation pass
};

inline constexpr grouping_policy kPresortPolicy{"presort", true, true, false, false};
inline constexpr grouping_policy kPavePolicy{"PAVE", false, false, true, true};

enum class piece_key_kind : uint8_t {
  three_digit,
  five_digit,
  five_digit_scheme_letters,
  five_digit_scheme_flats,
  three_digit_scheme,
  adc,
  aadc,
  origin_three_digit,
  scf,
  origin_mixed_adc,
  mixed_adc,
  mixed_aadc,
};
inline constexpr int kPieceKeyKinds = 12;

enum class pack_key_kind : uint8_t {
  three_digit,
  five_digit,
  five_digit_scheme,
  three_digit_scheme,
  adc,
  scf,
  origin_mixed_adc,
};
inline constexpr int kPackKeyKinds = 7;

// The settings of the current class driver.
// The groups whose packages have no bundle minimum (the package size), by
// the group's level:
//   mixed_adc_free       level 11 (First-Class)
//   mixed_levels_free    levels 9 to 11 and 18 to 20 (Periodicals flats)
//   from_mixed_adc_free  levels 11 and above (Standard Mail flats)
enum class package_minimum_rule : uint8_t { mixed_adc_free, mixed_levels_free, from_mixed_adc_free };

struct engine_settings {
  int32_t package_size = 0;       // the bundle minimum
  int32_t container_minimum = 0;  // pieces a container must reach
  int32_t container_maximum = 0;  // tray or sack capacity in pieces
  package_minimum_rule package_minimum = package_minimum_rule::mixed_adc_free;  // groups without a bundle minimum
  mail_class class_code = kClassFirstClass;
  mail_shape shape = kShapeLetter;
  char entry_zip[kZip5Size + 1] = {};
};

// The key of a piece at a level. Sets *key and returns true when the piece
// takes part in the level, false when it does not (the origin levels take
// only the pieces of the origin). May log; must not change the piece.
using piece_key_fn = bool (*)(const PIECE& piece, const engine_settings& settings, void* context, int32_t* key);

// The pack key of a group.
using pack_key_fn = int32_t (*)(const SORT_GROUP& group, const engine_settings& settings, void* context);

// The labeling-list lookups the engine uses. A null entry of piece or pack
// is served by the engine's own key where it has one (three_digit,
// five_digit, origin_three_digit; pack three_digit, five_digit); a level
// whose kind has neither fails with "ERROR: no key for this level".
struct destination_keys {
  std::array<piece_key_fn, kPieceKeyKinds> piece{};
  std::array<pack_key_fn, kPackKeyKinds> pack{};
  // True when the SCF of the 3-digit prefix is the entry SCF. Null: never.
  bool (*is_entry_scf)(int32_t zip3, void* context) = nullptr;
  // True when the origin's L201A line marks the 3-digit prefix '1'. Null: never.
  bool (*origin_mixed_serves)(int32_t zip3, void* context) = nullptr;
  // The 3-digit ZIP recorded with a group of the level from its first piece
  // (Standard Mail and Periodicals flats have their own at the 5-digit and
  // 3-digit levels, so that a scheme packs as one destination). Null:
  // ZIP5 / 100.
  int32_t (*group_zip3)(const PIECE& first, LEVEL level, const engine_settings& settings, void* context) = nullptr;
  void* context = nullptr;
};

// How the keyed runs of a level are cut into groups.
enum class split_rule : uint8_t {
  by_zip5,    // one group per ZIP5 within the run, sequences 1, 2, ...
  by_prefix,  // one group per 3-digit prefix within the run
  whole_run,  // the run is one group, sequence 1
  mixed,      // every run whatever its length, one group each, all under one group number
};

// One group builder of a class driver.
struct group_level {
  const char* builder;      // the builder's name for the log, "Group_FCM_FLTS_3DG()"
  const char* add_routine;  // the class's add routine, "add_fcm_flts_group"
  piece_key_kind key;
  split_rule split;
  LEVEL level;              // level of a group whose key is a plain destination
  LEVEL scheme_level;       // level of a group whose key is a scheme (= level where the kind has none)
  bool automation;          // the automation pass (else the non-automation pass)
  bool short_run_to_entry_scf = false;  // a shorter run whose key's SCF is the entry SCF is grouped too
};

// How the keyed groups of a level become packs.
enum class pack_rule : uint8_t {
  runs,               // a run of one pack key whose sum reaches the container minimum
  runs_or_entry_scf,  // as runs, or whose destination SCF is the entry SCF (3-digit packing)
  one_pack,           // every collected group in one pack, whatever the sum
};

// One pack builder of a class driver.
struct pack_level {
  const char* builder;      // "Pack_FCM_FLTS_3DG()"
  const char* add_routine;  // "add_fcm_flts_pack"
  pack_key_kind key;
  pack_rule rule;
  LEVEL level;
};

// What one group builder did with the pieces it keyed.
struct group_tally {
  int64_t keyed = 0;    // pieces given a key at this level
  int64_t grouped = 0;  // of those, pieces put in groups
  int64_t left = 0;     // of those, pieces left for the next level
  int32_t groups = 0;   // groups made
};

// Results below 0 of the builders and the collections.
enum grouping_result : int {
  kGroupingNoMemory = -1,  // a record, a tree limb or an array could not be had
  kGroupingMismatch = -2,  // counts that do not add up (logged as an engine error)
  kGroupingNoKey = -3,     // the level's key kind has no callback
};

// The engine of one run. Owns its groups and packs (the pools) and borrows
// the pieces of the caller's piece trees, which must outlive it.
class grouping_engine {
 public:
  grouping_engine(const grouping_policy& policy, const destination_keys& keys, const engine_settings& settings);
  grouping_engine(const grouping_engine&) = delete;
  grouping_engine& operator=(const grouping_engine&) = delete;

  const grouping_policy& policy() const { return policy_; }
  const destination_keys& keys() const { return keys_; }
  engine_settings settings;  // the class driver changes package size and limits per level

  level_pool<SORT_GROUP>& groups() { return groups_; }
  const level_pool<SORT_GROUP>& groups() const { return groups_; }
  level_pool<PACK>& packs() { return packs_; }
  const level_pool<PACK>& packs() const { return packs_; }

  // The groups of a pack in packing order; empty for an unknown pack.
  const std::vector<SORT_GROUP*>& pack_groups(const PACK& pack) const;

  int32_t run_counter() const { return run_counter_; }
  int32_t pack_counter() const { return pack_counter_; }
  int64_t pieces_placed = 0;  // total pieces placed in containers over the run
  int32_t container_counter = 0;

  // Records a new group (REQUIRES: first..last linked through next, count
  // pieces) or logs "ERROR: malloc(SORT_GROUP)" under add_routine and
  // returns nullptr.
  SORT_GROUP* add_group(const char* add_routine, PIECE* first, PIECE* last, int32_t group_number, int32_t sequence,
                        int32_t count, LEVEL level, uint8_t scheme);

  // Records a new pack of groups (in packing order) under the next pack
  // number and gives it to each group that has none yet; logs "ERROR:
  // malloc(PACK)" under add_routine and returns nullptr on failure.
  PACK* add_pack(const char* add_routine, const std::vector<SORT_GROUP*>& members, int32_t piece_sum, LEVEL level,
                 uint8_t scf);

  // Frees every group and pack and starts the counters again.
  void release();

  // The next run (group) number, or 0 when the counter is exhausted.
  int32_t next_run_number();

 private:
  grouping_policy policy_;
  destination_keys keys_;
  level_pool<SORT_GROUP> groups_;
  level_pool<PACK> packs_;
  std::vector<std::vector<SORT_GROUP*>> pack_members_;  // by pack number - 1
  int32_t run_counter_ = 0;
  int32_t pack_counter_ = 0;
};

// The engine's own keys (the rest come from the labeling lists).
bool key_three_digit(const PIECE& piece, const engine_settings& settings, void* context, int32_t* key);
bool key_five_digit(const PIECE& piece, const engine_settings& settings, void* context, int32_t* key);
bool key_origin_three_digit(const PIECE& piece, const engine_settings& settings, void* context, int32_t* key);
int32_t pack_key_three_digit(const SORT_GROUP& group, const engine_settings& settings, void* context);
int32_t pack_key_five_digit(const SORT_GROUP& group, const engine_settings& settings, void* context);

// The two orders (limb_compare form).
int compare_keyed_pieces(const void* key, const void* item);
int compare_groups_for_packing(const void* key, const void* item);
int compare_groups_for_mixed_packing(const void* key, const void* item);

// True for the levels whose groups and packs take every remaining piece:
// mixed AADC and mixed ADC, automation and not.
bool is_mixed_level(int level);
// True for the origin mixed ADC levels 9 and 18.
bool is_origin_mixed_level(int level);
// True for the 3-digit levels 5, 6, 14 and 15.
bool is_three_digit_level(int level);

// The group builder as the policy has it for the driver's class: the
// First-Class flats 5-digit scheme level becomes a ZIP5 level under the
// PAVE policy. Returns false when the policy groups nothing in this pass
// (letters outside the automation pass under the PAVE policy).
bool effective_group_level(const grouping_policy& policy, const engine_settings& settings, group_level* level);
// The same for a pack builder.
pack_level effective_pack_level(const grouping_policy& policy, const engine_settings& settings, pack_level level);

// Groups one level over a piece tree (the automation or non-automation tree
// the level names). Returns the number of groups made (0 also when the
// policy groups nothing in this pass), or a grouping_result; the builder's
// failure is logged under its name. *tally (may be null) says where every
// keyed piece went: keyed == grouped + left always holds on success.
[[nodiscard]] int build_groups(grouping_engine& engine, const LIMB* pieces, const group_level& level,
                               group_tally* tally);

// Packs one level: collects the unpacked groups, keys, orders and packs them.
// Returns the number of packs made, or a grouping_result.
[[nodiscard]] int build_packs(grouping_engine& engine, const pack_level& level);

// The groups of a level (scheme level included with its plain level) in
// pool order. Returns their number, -1 ("ERROR: malloc()") or -2 ("level(%d)
// groups(%d) but have recorded(%d)", "ERROR: too many groups for this level
// (NUV bug)"); out is empty on failure.
[[nodiscard]] int CollectGroupLevel(const grouping_engine& engine, LEVEL level, std::vector<SORT_GROUP*>* out);

// The packs of a level, each pack's total recomputed from its groups'
// remaining counts; *pieces gets the sum of the totals. Returns the number
// of packs, -1 or -2 ("level(%d) packs(%d) but have recorded(%d)", "ERROR:
// too many packs for this level (NUV bug)").
[[nodiscard]] int CollectContainerLevel(grouping_engine& engine, LEVEL level, std::vector<PACK*>* out,
                                        int64_t* pieces);

// The groups that still hold pieces, of levels 0 up to the level (up to
// level + 1 under the presort policy), in pool order. At the origin mixed
// levels the policy filters (9 always, 18 under the presort policy) a
// group of another level is taken only when the origin's L201A line serves
// its 3-digit ZIP, and is then flagged as collected. Returns their number,
// -1 or -2 ("groups(%d/%d)").
[[nodiscard]] int CollectUnpackedGroups(grouping_engine& engine, LEVEL level, std::vector<SORT_GROUP*>* out);

// 1 when the group number has both collected and uncollected groups.
int group_mixed_collected(const grouping_engine& engine, int32_t group_number);
