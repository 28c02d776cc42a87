/*
 * Builds groups of mail pieces and packs of groups, one presort level at a time. build_groups()
 * keys the pieces that have no group yet, sorts them in a tree, cuts the sorted list into runs of
 * equal key and records the runs that qualify; the others stay unmarked for a later level.
 * build_packs() does the same one step up, with groups that still have pieces. The grouping_engine
 * owns the records and hands out the numbers, while keys and rules that depend on labeling lists
 * come in as functions. The Collect functions read the records back by level and check them
 * against the pools' own counts.
 */
#include "presort/core/grouping_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "common/config.h"
#include "common/log.h"

namespace {

// How a key kind's groups are leveled and flagged.
struct key_kind_info {
  bool has_scheme;   // key >= 0 is a scheme: the group takes the scheme level; < 0 a plain destination
  bool destination;  // the key names a labeling-list destination
};
// Scheme flag of a group: for scheme kinds whether its key was a scheme;
// for the others 1 when the key is a labeling-list destination, 0 for the
// plain ZIP keys (3-digit, 5-digit, origin 3-digit).

// Indexed by piece_key_kind.
constexpr key_kind_info kKeyKinds[kPieceKeyKinds] = {
    {false, false},  // three_digit
    {false, false},  // five_digit
    {true, true},    // five_digit_scheme_letters
    {true, true},    // five_digit_scheme_flats
    {true, true},    // three_digit_scheme
    {false, true},   // adc
    {false, true},   // aadc
    {false, false},  // origin_three_digit
    {true, true},    // scf
    {false, true},   // origin_mixed_adc
    {false, true},   // mixed_adc
    {false, true},   // mixed_aadc
};

// Widened to 64 bits, so that even the lowest int32_t has a positive magnitude. Sorting uses it
// because the sign of a key only tells a scheme from a plain destination.
int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

int compare_numbers(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// The ZIP5 text as a number; the pieces' ZIP5s are checked digits when read.
int32_t zip5_number(const char* zip5) {
  // Stops at the first character that is not a digit, so an empty text gives 0. Callers divide by
  // 100 for the prefix: 30301 gives 303.
  int32_t n = 0;
  for (int i = 0; i < kZip5Size && zip5[i] >= '0' && zip5[i] <= '9'; ++i) n = n * 10 + (zip5[i] - '0');
  return n;
}

// Logs and hands the code back, so a caller can fail in one return statement.
int fail(int code, const char* where, const char* text) {
  NUVLogErr(code, where, text, nullptr);
  return code;
}

// The builder's own failure line: "ERROR: add_fcm_flts_group()".
int fail_add(const char* builder, const char* add_routine) {
  char text[96];
  std::snprintf(text, sizeof text, "ERROR: %s()", add_routine);
  return fail(kGroupingNoMemory, builder, text);
}

// The 3-digit prefix of a group's first piece: its destination's SCF and
// origin mixed service follow the piece's own prefix, which at the flats
// scheme levels differs from the group's 3-digit ZIP.
int32_t first_prefix(const SORT_GROUP& g) { return g.first != nullptr ? zip5_number(g.first->zip5) / 100 : g.zip3; }

// Read at every comparison, so COUNTY must not change while a tree is being built or its order
// breaks.
bool county_order() { return nuv_config.COUNTY[0] != '\0'; }

int first_in_county(const SORT_GROUP& g) { return g.first != nullptr && g.first->in_county == 1 ? 1 : 0; }

// |group number|, |sequence|, with_pack_key: |pack key|, then the first
// piece's in-county flag when COUNTY is set.
int compare_group_places(const SORT_GROUP& a, const SORT_GROUP& b, bool with_pack_key) {
  // Each comparison returns at the first difference; 0 falls through to the next field.
  if (const int c = compare_numbers(magnitude(a.group_number), magnitude(b.group_number))) return c;
  if (const int c = compare_numbers(magnitude(a.sequence), magnitude(b.sequence))) return c;
  if (with_pack_key) {
    if (const int c = compare_numbers(magnitude(a.pack_key), magnitude(b.pack_key))) return c;
  }
  return county_order() ? compare_numbers(first_in_county(a), first_in_county(b)) : 0;
}

// Puts every item of a tree into *out in tree order.
template <class Item>
struct tree_list {
  std::vector<Item*>* out;
  bool failed = false;
};

// Callback of walklimb() that appends one item. A failed append is kept as a flag, so that no
// exception passes through the tree walk, and the remaining items are then skipped.
template <class Item>
void list_item(void* item, void* user) {
  auto* list = static_cast<tree_list<Item>*>(user);
  if (list->failed) return;
  try {
    list->out->push_back(static_cast<Item*>(item));
  } catch (const std::bad_alloc&) {
    list->failed = true;
  }
}

// Appends to the vector without clearing it, so callers pass an empty one.
template <class Item>
bool list_tree(const LIMB* root, std::vector<Item*>* out) {
  tree_list<Item> list{out};
  walklimb(root, &list_item<Item>, &list, 0);
  return !list.failed;
}

// Keys every ungrouped piece of a piece tree into the grouping tree.
struct keying {
  // The engine is here for its settings, which the key function receives with the context.
  const grouping_engine* engine;
  piece_key_fn key;
  void* context;
  LIMB* tree = nullptr;
  int64_t keyed = 0;
  bool failed = false;
};

// Callback that takes one piece. A nonzero mark means that the piece already has a group; a key
// function that returns false keeps it out of this level. Both kinds are passed over without a
// change.
void key_piece(void* item, void* user) {
  auto* k = static_cast<keying*>(user);
  auto* piece = static_cast<PIECE*>(item);
  if (k->failed || piece->mark != 0) return;
  int32_t key = 0;
  if (!k->key(*piece, k->engine->settings, k->context, &key)) return;
  // Must be set before the insert, because compare_keyed_pieces() reads it from the piece.
  piece->key = key;
  if (limb_insert(&k->tree, piece, compare_keyed_pieces) != 0) {
    k->failed = true;
    return;
  }
  ++k->keyed;
}

// Fallback for kinds that the ZIP5 and the entry ZIP alone can decide. The others give null, and
// build_groups() then fails unless the caller supplied a key.
piece_key_fn own_piece_key(piece_key_kind kind) {
  switch (kind) {
    case piece_key_kind::three_digit: return key_three_digit;
    case piece_key_kind::five_digit: return key_five_digit;
    case piece_key_kind::origin_three_digit: return key_origin_three_digit;
    default: return nullptr;
  }
}

// The same fallback for packs; a scheme pack key has to come from the caller.
pack_key_fn own_pack_key(pack_key_kind kind) {
  switch (kind) {
    case pack_key_kind::three_digit: return pack_key_three_digit;
    case pack_key_kind::five_digit: return pack_key_five_digit;
    default: return nullptr;
  }
}

// Where a segment of a run ends under the split rule.
size_t segment_end(const std::vector<PIECE*>& list, size_t begin, size_t end, split_rule split) {
  // These rules keep the run in one segment.
  if (split == split_rule::whole_run || split == split_rule::mixed) return end;
  // Compares with the first piece of the segment, so equal ZIPs must lie side by side. By ZIP5,
  // the run 30301, 30301, 30302 gives segments of 2 and 1; by three digits it stays whole. At
  // least one piece is taken, so the caller's loop advances.
  const size_t width = split == split_rule::by_zip5 ? kZip5Size : 3;
  size_t i = begin + 1;
  while (i < end && std::strncmp(list[i]->zip5, list[begin]->zip5, width) == 0) ++i;
  return i;
}

// Which levels a collection takes: the plain level and its scheme level.
bool counts_with(int record_level, LEVEL level) { return kLevels[record_level].statistics_level == level; }

// Walks the pool from the first to the last record of the levels that
// count with `level`, taking them into *out, and checks the count found
// against the count recorded.
template <class Record>
int collect_level(const level_pool<Record>& pool, LEVEL level, std::vector<Record*>* out, const char* what,
                  const char* noun, const char* bug_text) {
  out->clear();
  size_t recorded = 0;
  // An empty range to begin with: when no level has records, the scan below does not run.
  size_t begin = pool.size();
  size_t end = 0;
  for (int l = 0; l < kLevelCount; ++l) {
    if (!counts_with(l, level)) continue;
    const pool_level_span& span = pool.level(LEVEL(l));
    if (span.count == 0) continue;
    recorded += span.count;
    // Turns block and slot into one running index and widens the range to cover each matching
    // level. With blocks of 100 records, block 2 slot 5 would be index 205.
    begin = std::min(begin, span.first.block * kPoolBlockRecords + span.first.slot);
    end = std::max(end, span.last.block * kPoolBlockRecords + span.last.slot + 1);
  }
  try {
    out->reserve(recorded);
    for (size_t i = begin; i < end && i < pool.size(); ++i) {
      Record* r = pool.at({i / kPoolBlockRecords, i % kPoolBlockRecords});
      // Records of other levels can lie inside the range, so each one is tested again.
      if (counts_with(r->level, level)) out->push_back(r);
    }
  } catch (const std::bad_alloc&) {
    out->clear();
    return fail(kGroupingNoMemory, what, "ERROR: malloc()");
  }
  // The pool's level counts and its records must agree. On a difference the list is emptied, so a
  // caller cannot go on with part of a level.
  if (out->size() != recorded) {
    char text[96];
    std::snprintf(text, sizeof text, "level(%d) %s(%d) but have recorded(%d)", int(level), noun, int(out->size()),
                  int(recorded));
    NUVLogErr(kGroupingMismatch, what, text, bug_text);
    out->clear();
    return kGroupingMismatch;
  }
  return int(out->size());
}

}  // namespace

grouping_engine::grouping_engine(const grouping_policy& policy, const destination_keys& keys,
                                 const engine_settings& engine_settings)
    : settings(engine_settings), policy_(policy), keys_(keys) {}

// Pack numbers start at 1, so pack 1 has its members in slot 0. A number out of range gives a
// shared empty list.
const std::vector<SORT_GROUP*>& grouping_engine::pack_groups(const PACK& pack) const {
  static const std::vector<SORT_GROUP*> kNone;
  if (pack.pack_number < 1 || size_t(pack.pack_number) > pack_members_.size()) return kNone;
  return pack_members_[size_t(pack.pack_number) - 1];
}

// Numbers start at 1, which leaves 0 free to mean that the range is used up, and free as the mark
// of an ungrouped piece.
int32_t grouping_engine::next_run_number() {
  if (run_counter_ == std::numeric_limits<int32_t>::max()) return 0;
  return ++run_counter_;
}

// Records one group over a stretch of linked pieces. It neither marks the pieces nor checks count,
// so the caller must pass the true length from first to last.
SORT_GROUP* grouping_engine::add_group(const char* add_routine, PIECE* first, PIECE* last, int32_t group_number,
                                       int32_t sequence, int32_t count, LEVEL level, uint8_t scheme) {
  SORT_GROUP* g = groups_.make(level);
  if (g == nullptr) {
    char where[96];
    std::snprintf(where, sizeof where, "%s()", add_routine);
    NUVLogErr(kGroupingNoMemory, where, "ERROR: malloc(SORT_GROUP)", nullptr);
    return nullptr;
  }
  g->group_number = group_number;
  g->sequence = sequence;
  g->remaining = g->total = count;
  // The caller's function may choose another 3-digit ZIP than the first piece's own; without it,
  // 30301 gives 303.
  g->zip3 = keys_.group_zip3 != nullptr ? keys_.group_zip3(*first, level, settings, keys_.context)
                                        : zip5_number(first->zip5) / 100;
  g->scheme = scheme;
  g->first = g->current = first;
  g->last = last;
  return g;
}

// Records one pack and its member list. An empty member list or a used-up pack number is refused
// in the same way as failed memory: one log line and a null result.
PACK* grouping_engine::add_pack(const char* add_routine, const std::vector<SORT_GROUP*>& members, int32_t piece_sum,
                                LEVEL level, uint8_t scf) {
  PACK* p = nullptr;
  if (pack_counter_ < std::numeric_limits<int32_t>::max() && !members.empty()) {
    try {
      // The members go in first and come off again when make() gives no pack, so that pack n keeps
      // its members at slot n - 1 for pack_groups().
      pack_members_.push_back(members);
      p = packs_.make(level);
      if (p == nullptr) pack_members_.pop_back();
    } catch (const std::bad_alloc&) {
      p = nullptr;
    }
  }
  if (p == nullptr) {
    char where[96];
    std::snprintf(where, sizeof where, "%s()", add_routine);
    NUVLogErr(kGroupingNoMemory, where, "ERROR: malloc(PACK)", nullptr);
    return nullptr;
  }
  // Counted up only once the pack exists, so a failure leaves no gap in the numbers.
  p->pack_number = ++pack_counter_;
  p->piece_sum = p->total = piece_sum;
  p->group_count = int32_t(members.size());
  p->scf = scf;
  p->first = members.front();
  p->last = members.back();
  for (SORT_GROUP* g : members) {
    // A group that joins several packs keeps the number of its first one; pack_groups() gives the
    // full membership.
    if (g->pack_number == 0) g->pack_number = p->pack_number;
  }
  return p;
}

// Drops all records and starts the numbers over. The pieces are not touched: a piece that keeps
// its mark is passed over by a later build_groups().
void grouping_engine::release() {
  groups_.clear();
  packs_.clear();
  pack_members_.clear();
  run_counter_ = pack_counter_ = container_counter = 0;
  pieces_placed = 0;
}

// Keeps the key in ZIP5 scale: 30301 becomes 30300.
bool key_three_digit(const PIECE& piece, const engine_settings&, void*, int32_t* key) {
  *key = zip5_number(piece.zip5) / 100 * 100;
  return true;
}

bool key_five_digit(const PIECE& piece, const engine_settings&, void*, int32_t* key) {
  *key = zip5_number(piece.zip5);
  return true;
}

// Takes only pieces with the entry's own prefix. The key is the bare prefix, 303 for entry 30301,
// not the 30300 of key_three_digit().
bool key_origin_three_digit(const PIECE& piece, const engine_settings& settings, void*, int32_t* key) {
  if (std::strncmp(piece.zip5, settings.entry_zip, 3) != 0) return false;
  *key = zip5_number(settings.entry_zip) / 100;
  return true;
}

// Prefix 303 gives 30300, the same scale as the piece keys.
int32_t pack_key_three_digit(const SORT_GROUP& group, const engine_settings&, void*) { return group.zip3 * 100; }

int32_t pack_key_five_digit(const SORT_GROUP& group, const engine_settings&, void*) {
  return group.first != nullptr ? zip5_number(group.first->zip5) : 0;
}

// Key order comes first because build_groups() looks for runs of equal key; ZIP5 comes next
// because segment_end() needs equal ZIPs together. Route and then offset settle the order within a
// ZIP.
int compare_keyed_pieces(const void* key, const void* item) {
  const PIECE& a = *static_cast<const PIECE*>(key);
  const PIECE& b = *static_cast<const PIECE*>(item);
  if (const int c = compare_numbers(magnitude(a.key), magnitude(b.key))) return c;
  if (const int c = std::strcmp(a.zip5, b.zip5)) return c;
  if (const int c = std::strcmp(a.route, b.route)) return c;
  return compare_numbers(a.offset, b.offset);
}

// Puts the pack key first, so that groups of one destination lie side by side for the run search
// in build_packs().
int compare_groups_for_packing(const void* key, const void* item) {
  const SORT_GROUP& a = *static_cast<const SORT_GROUP*>(key);
  const SORT_GROUP& b = *static_cast<const SORT_GROUP*>(item);
  if (const int c = compare_numbers(magnitude(a.pack_key), magnitude(b.pack_key))) return c;
  return compare_group_places(a, b, false);
}

// Puts group number and sequence first, so the groups stay in the order in which they were built;
// the pack key only breaks ties.
int compare_groups_for_mixed_packing(const void* key, const void* item) {
  return compare_group_places(*static_cast<const SORT_GROUP*>(key), *static_cast<const SORT_GROUP*>(item), true);
}

bool is_mixed_level(int level) {
  return level == LEVEL_AUTO_MAAD || level == LEVEL_AUTO_MADC || level == LEVEL_PRS_MAAD || level == LEVEL_PRS_MADC;
}

bool is_origin_mixed_level(int level) { return level == LEVEL_AUTO_OMX || level == LEVEL_PRS_OMX; }

bool is_three_digit_level(int level) {
  return level == LEVEL_AUTO_3DG || level == LEVEL_AUTO_3DGS || level == LEVEL_PRS_3DG || level == LEVEL_PRS_3DGS;
}

// Adapts a level to the policy before any piece is keyed. False means that the level does not
// apply, which build_groups() treats as zero groups and not as an error.
bool effective_group_level(const grouping_policy& policy, const engine_settings& settings, group_level* level) {
  if (policy.letters_automation_pass_only && !level->automation && settings.shape != kShapeFlat) return false;
  // Here the level turns into a plain ZIP5 level: no scheme key, no split, and the same level for
  // both outcomes.
  if (policy.first_class_flats_by_zip5 && settings.class_code == kClassFirstClass && settings.shape == kShapeFlat &&
      level->key == piece_key_kind::five_digit_scheme_flats) {
    level->key = piece_key_kind::five_digit;
    level->split = split_rule::whole_run;
    level->scheme_level = level->level;
  }
  return true;
}

// Uses the same test as effective_group_level(), so that packs are keyed by ZIP5 exactly when the
// groups are.
pack_level effective_pack_level(const grouping_policy& policy, const engine_settings& settings, pack_level level) {
  if (policy.first_class_flats_by_zip5 && settings.class_code == kClassFirstClass && settings.shape == kShapeFlat &&
      level.key == pack_key_kind::five_digit_scheme) {
    level.key = pack_key_kind::five_digit;
  }
  return level;
}

// Returns the number of groups made or an error code. After a failure, the groups recorded so far
// stay in the engine and their pieces stay marked.
int build_groups(grouping_engine& engine, const LIMB* pieces, const group_level& requested, group_tally* tally) {
  group_tally local;
  group_tally& t = tally != nullptr ? *tally : local;
  // Cleared before the first return, so a skipped level reports zeros and not the figures of an
  // earlier call.
  t = {};
  group_level level = requested;
  if (!effective_group_level(engine.policy(), engine.settings, &level)) return 0;
  const destination_keys& keys = engine.keys();
  // The caller's key function has precedence over the built-in one.
  piece_key_fn key = keys.piece[size_t(level.key)];
  if (key == nullptr) key = own_piece_key(level.key);
  if (key == nullptr) return fail(kGroupingNoKey, level.builder, "ERROR: no key for this level");

  keying k{&engine, key, keys.context};
  walklimb(pieces, key_piece, &k, 0);
  std::vector<PIECE*> list;
  const bool listed = !k.failed && list_tree(k.tree, &list);
  // The list goes on pointing at the pieces, so only the tree may go here.
  freelimb(k.tree, 0);
  if (!listed) return fail(kGroupingNoMemory, level.builder, "ERROR: malloc()");
  t.keyed = k.keyed;
  // Links the keyed pieces in sorted order, which makes every group a stretch of this chain. The
  // last piece of a group is usually linked on to the next group, so a reader must stop after the
  // group's count and not wait for null.
  for (size_t i = 0; i < list.size(); ++i) {
    list[i]->previous = i > 0 ? list[i - 1] : nullptr;
    list[i]->next = i + 1 < list.size() ? list[i + 1] : nullptr;
  }

  const key_kind_info& kind = kKeyKinds[size_t(level.key)];
  const bool mixed = level.split == split_rule::mixed;
  int32_t mixed_number = 0;
  int32_t mixed_sequence = 0;
  for (size_t begin = 0; begin < list.size();) {
    const int32_t run_key = list[begin]->key;
    size_t end = begin + 1;
    while (end < list.size() && list[end]->key == run_key) ++end;
    // A run is taken when it is long enough, when the split is mixed, or when a short run is
    // allowed for the entry SCF. With package_size 10, a run of 9 is left and a run of 10 is
    // taken. The SCF test needs the prefix, so key 30300 is passed as 303.
    const int64_t length = int64_t(end - begin);
    // A negative key of a kind without a plain fallback has no destination
    // at this level: its pieces wait for the next one.
    bool take = mixed || length >= engine.settings.package_size ||
                (level.short_run_to_entry_scf && keys.is_entry_scf != nullptr &&
                 keys.is_entry_scf(int32_t(magnitude(run_key) / 100), keys.context));
    if (run_key < 0 && !kind.has_scheme) take = false;
    if (!take) {
      // Left pieces keep mark 0 and are keyed again at the next level. In a finished call, left
      // and grouped together cover the whole list.
      t.left += length;
      begin = end;
      continue;
    }
    // A mixed level draws one number and shares it among all its runs, with the sequence counting
    // on. Otherwise each run has its own number and its segments count from 1: two runs of two
    // segments give 1/1, 1/2, 2/1, 2/2, but as a mixed level two groups, 1/1 and 1/2.
    int32_t number = mixed ? mixed_number : 0;
    if (number == 0) number = engine.next_run_number();
    if (number == 0) return fail(kGroupingMismatch, level.builder, "ERROR: too many groups for this run");
    if (mixed) mixed_number = number;
    const bool scheme = kind.has_scheme && run_key >= 0;
    const LEVEL group_level_of_run = scheme ? level.scheme_level : level.level;
    const uint8_t scheme_flag = kind.has_scheme ? uint8_t(scheme) : uint8_t(kind.destination);
    int32_t sequence = 0;
    for (size_t s = begin; s < end;) {
      const size_t e = segment_end(list, s, end, level.split);
      const int32_t seq = mixed ? ++mixed_sequence : ++sequence;
      if (engine.add_group(level.add_routine, list[s], list[e - 1], number, seq, int32_t(e - s), group_level_of_run,
                           scheme_flag) == nullptr) {
        // A second line after the one that add_group() logged, naming the builder.
        return fail_add(level.builder, level.add_routine);
      }
      // Marked once recorded: a piece never carries the number of a group that does not exist.
      for (size_t i = s; i < e; ++i) list[i]->mark = number;
      ++t.groups;
      t.grouped += int64_t(e - s);
      s = e;
    }
    begin = end;
  }
  return t.groups;
}

// Returns the number of packs made or an error code. Runs that do not qualify get no pack, and
// their groups stay open for a later level.
int build_packs(grouping_engine& engine, const pack_level& requested) {
  const pack_level level = effective_pack_level(engine.policy(), engine.settings, requested);
  const destination_keys& keys = engine.keys();
  pack_key_fn key = keys.pack[size_t(level.key)];
  if (key == nullptr) key = own_pack_key(level.key);
  if (key == nullptr) return fail(kGroupingNoKey, level.builder, "ERROR: no key for this level");

  std::vector<SORT_GROUP*> collected;
  if (const int r = CollectUnpackedGroups(engine, level.level, &collected); r < 0) return r;
  // Mixed and origin mixed levels keep the build order; the others need equal pack keys side by
  // side.
  const limb_compare order = is_mixed_level(level.level) || is_origin_mixed_level(level.level)
                                 ? compare_groups_for_mixed_packing
                                 : compare_groups_for_packing;
  LIMB* tree = nullptr;
  bool failed = false;
  for (SORT_GROUP* g : collected) {
    // Set before the insert, because both orders compare it.
    g->pack_key = key(*g, engine.settings, keys.context);
    if (limb_insert(&tree, g, order) != 0) {
      failed = true;
      break;
    }
  }
  std::vector<SORT_GROUP*> list;
  failed = failed || !list_tree(tree, &list);
  freelimb(tree, 0);
  if (failed) return fail(kGroupingNoMemory, level.builder, "ERROR: malloc()");
  // Relinks the collected groups in pack order, replacing the links of an earlier call.
  for (size_t i = 0; i < list.size(); ++i) list[i]->next = i + 1 < list.size() ? list[i + 1] : nullptr;

  auto entry_scf = [&](const SORT_GROUP& g) -> uint8_t {
    return keys.is_entry_scf != nullptr && keys.is_entry_scf(first_prefix(g), keys.context) ? 1 : 0;
  };
  int made = 0;
  std::vector<SORT_GROUP*> run;
  for (size_t begin = 0; begin < list.size();) {
    size_t end = begin + 1;
    // Takes everything collected as one run, whatever the pack keys are. An empty list still makes
    // no pack, because the loop does not start.
    if (level.rule == pack_rule::one_pack) {
      end = list.size();
    } else {
      while (end < list.size() && list[end]->pack_key == list[begin]->pack_key) ++end;
    }
    int64_t sum = 0;
    // Counts the pieces not yet placed, not the original totals. The sum has 64 bits, so it can be
    // checked against the int32_t range before it is narrowed.
    for (size_t i = begin; i < end; ++i) sum += list[i]->remaining;
    const uint8_t scf = entry_scf(*list[begin]);
    // With a container_minimum of 24, groups of 10 and 15 make 25 and are packed, while 10 and 13
    // are not, unless the rule lets the entry SCF through. One pack for all has no minimum.
    const bool packed = level.rule == pack_rule::one_pack || sum >= engine.settings.container_minimum ||
                        (level.rule == pack_rule::runs_or_entry_scf && scf != 0);
    if (packed) {
      try {
        run.assign(list.begin() + std::ptrdiff_t(begin), list.begin() + std::ptrdiff_t(end));
      } catch (const std::bad_alloc&) {
        return fail_add(level.builder, level.add_routine);
      }
      if (sum > std::numeric_limits<int32_t>::max() ||
          engine.add_pack(level.add_routine, run, int32_t(sum), level.level, scf) == nullptr) {
        return fail_add(level.builder, level.add_routine);
      }
      ++made;
    }
    begin = end;
  }
  return made;
}

int CollectGroupLevel(const grouping_engine& engine, LEVEL level, std::vector<SORT_GROUP*>* out) {
  return collect_level(engine.groups(), level, out, "CollectGroupLevel()", "groups",
                       "ERROR: too many groups for this level (NUV bug)");
}

// Also brings each pack's total up to date from what its groups have left, while piece_sum keeps
// the figure from when the pack was made. The sum over all packs goes to *pieces, which is 0 after
// a failure.
int CollectContainerLevel(grouping_engine& engine, LEVEL level, std::vector<PACK*>* out, int64_t* pieces) {
  *pieces = 0;
  const int n = collect_level(engine.packs(), level, out, "CollectContainerLevel()", "packs",
                              "ERROR: too many packs for this level (NUV bug)");
  if (n < 0) return n;
  for (PACK* p : *out) {
    int64_t total = 0;
    for (const SORT_GROUP* g : engine.pack_groups(*p)) total += g->remaining;
    p->total = int32_t(total);
    *pieces += total;
  }
  return n;
}

// Gathers the groups that still have pieces, up to the given level. The test is on remaining and
// not on pack_number, so a group already in a pack comes up again while pieces remain in it.
int CollectUnpackedGroups(grouping_engine& engine, LEVEL level, std::vector<SORT_GROUP*>* out) {
  out->clear();
  const grouping_policy& policy = engine.policy();
  const destination_keys& keys = engine.keys();
  // The policy can reach one level higher; the limit keeps the index inside the level table.
  const int top = std::min(int(level) + (policy.collect_level_above ? 1 : 0), kLevelCount - 1);
  // Origin mixed levels take groups of other levels only when the origin mixed service covers
  // their prefix.
  const bool filtered =
      level == LEVEL_AUTO_OMX || (level == LEVEL_PRS_OMX && policy.filter_nonauto_origin_mixed);
  const level_pool<SORT_GROUP>& pool = engine.groups();
  size_t recorded = 0;
  for (int l = 0; l <= top; ++l) recorded += pool.level(LEVEL(l)).count;
  size_t found = 0;
  try {
    for (size_t i = 0; i < pool.size(); ++i) {
      SORT_GROUP* g = pool.at({i / kPoolBlockRecords, i % kPoolBlockRecords});
      if (g->level > top) continue;
      // Counted before the remaining and service tests, because the recorded count also includes
      // used-up and unserved groups.
      ++found;
      if (g->remaining <= 0) continue;
      if (filtered && g->level != level) {
        // Without a service function, no group of another level passes.
        if (keys.origin_mixed_serves == nullptr || !keys.origin_mixed_serves(first_prefix(*g), keys.context)) {
          continue;
        }
        // Set only on groups that came in from another level; group_mixed_collected() reads it.
        g->collected = 1;
      }
      out->push_back(g);
    }
  } catch (const std::bad_alloc&) {
    out->clear();
    return fail(kGroupingNoMemory, "CollectUnpackedGroups()", "ERROR: malloc()");
  }
  if (found != recorded) {
    char text[64];
    std::snprintf(text, sizeof text, "groups(%d/%d)", int(found), int(recorded));
    NUVLogErr(kGroupingMismatch, "CollectUnpackedGroups()", text, nullptr);
    out->clear();
    return kGroupingMismatch;
  }
  return int(out->size());
}

// Several records can share a group number, one per segment, and the origin mixed filter may take
// only some of them. Returns 1 in that case, and 0 when all, none or no such records were taken.
// Scans the whole pool at each call.
int group_mixed_collected(const grouping_engine& engine, int32_t group_number) {
  bool collected = false;
  bool uncollected = false;
  const level_pool<SORT_GROUP>& pool = engine.groups();
  for (size_t i = 0; i < pool.size(); ++i) {
    const SORT_GROUP* g = pool.at({i / kPoolBlockRecords, i % kPoolBlockRecords});
    if (g->group_number != group_number) continue;
    (g->collected != 0 ? collected : uncollected) = true;
  }
  return collected && uncollected ? 1 : 0;
}
