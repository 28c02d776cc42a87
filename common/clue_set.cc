/*
 * Ranks scored name rows best first and drops duplicates, working in per-thread pools that are
 * allocated once and reused. The count of ranked clues doubles as the index of the slot being
 * filled: clue_new hands out that slot, and clue_rank links it into the tree and then moves the
 * count on. The tree holds pointers into the pool and is ordered by clue_compare, so a ranked
 * clue's key fields must not change until clue_reset. clue_collect flattens the tree into an array
 * that stays as it is until the next collect.
 */
#include "common/clue_set.h"

#include <cstdlib>
#include <cstring>

#include "common/thread_context.h"
#include "platform/fault.h"

namespace {

constexpr char kOverflow[] = "OVERFLOW";
// clue_append copies the marker to the start of the list without a further length check, so its 9
// bytes, NUL included, must fit.
static_assert(sizeof kOverflow <= CLUE_WORDS_SIZE);

// Compares instead of subtracting, because the difference of two 32-bit keys can overflow:
// -2000000000 against 2000000000 gives -1 here.
template <typename T>
int ascending(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// After an overflow all three pointers point at the word list, which reads
// "OVERFLOW" (a word OVERFLOW appended alone leaves word2 and word3 null).
bool overflowed(const CLUE& clue) {
  return clue.word1 == clue.words && clue.word2 == clue.words && clue.word3 == clue.words &&
         std::strcmp(clue.words, kOverflow) == 0;
}

// Cursor for the tree walk: next is the slot to write, end is one past the last slot. How far next
// has moved gives the count.
struct collection {
  CLUE** next;
  CLUE** end;
};

// Tree walk callback. Once the array is full, further items are dropped instead of written past
// its end.
void collect_one(void* item, void* user) {
  collection& c = *static_cast<collection*>(user);
  if (c.next != c.end) *c.next++ = static_cast<CLUE*>(item);
}

}  // namespace

// Pairs with the calloc in clue_thread_pools; free accepts null, so a thread that made no pools
// needs no test. Pointers to its clues and limbs end with the state.
clue_state::~clue_state() { std::free(pools); }

clue_pools* clue_thread_pools() {
  clue_state& state = thread_common_context().clues;
  // The fault test runs only while there are no pools, so a thread that has them is unaffected by
  // it. After a failure the pointer stays null and the next call tries again.
  if (state.pools == nullptr && !platform::fault_fires(platform::sys_op::alloc)) {
    // Zeroed memory already is an empty set (no clue ranked, no limb taken, null root), so no
    // separate setup step is needed.
    state.pools = static_cast<clue_pools*>(std::calloc(1, sizeof(clue_pools)));
  }
  return state.pools;
}

// Resets the counters and the root but leaves old records and limbs as they are; clue_new and
// clue_newlimb clear each one when handing it out. Clue pointers kept from the previous search
// then refer to slots that will be refilled.
void clue_reset() {
  clue_pools* pools = clue_thread_pools();
  if (pools == nullptr) return;
  pools->ranked = 0;
  pools->limbs_taken = 0;
  pools->root = nullptr;
}

// Does not advance the count, so a caller may abandon a half-filled record at no cost.
CLUE* clue_new() {
  clue_pools* pools = clue_thread_pools();
  if (pools == nullptr || pools->ranked >= CLUE_POOL_SIZE) return nullptr;
  CLUE* clue = &pools->clues[pools->ranked];
  // The slot may hold an abandoned or duplicate clue, or one from an earlier search. clue_append
  // relies on the null word pointers and the zero length.
  std::memset(clue, 0, sizeof *clue);
  return clue;
}

int clue_rank(CLUE* clue) {
  clue_pools* pools = clue_thread_pools();
  if (pools == nullptr || clue == nullptr) return 0;
  // The lookup comes before the slot test, so ranking a clue again, or one equal to a ranked clue,
  // returns 1 even when the pool is full.
  if (findleaf(clue, pools->root, clue_compare) != nullptr) return 1;
  // Only the record clue_new handed out may join the ranked ones.
  if (pools->ranked >= CLUE_POOL_SIZE || clue != &pools->clues[pools->ranked]) return 0;
  // The insert comes before the count grows: if limbs run out, the tree does not refer to this
  // slot and clue_new can hand it out again.
  if (clue_limb_insert(&pools->root, clue, clue_compare) != 0) return 0;
  ++pools->ranked;
  return 1;
}

int clue_compare(const void* key, const void* item) {
  const CLUE& a = *static_cast<const CLUE*>(key);
  const CLUE& b = *static_cast<const CLUE*>(item);
  // Reversed against the other keys, so that an ascending walk yields the highest score first: 100
  // against 90 gives -1.
  if (a.score != b.score) return a.score > b.score ? -1 : 1;
  if (const int by_name = std::strncmp(a.name, b.name, CLUE_NAME_SIZE); by_name != 0) return by_name;
  if (const int c = ascending(a.row_key, b.row_key); c != 0) return c;
  if (const int c = ascending(a.first_token, b.first_token); c != 0) return c;
  if (const int c = ascending(a.last_token, b.last_token); c != 0) return c;
  // Fields outside these six, such as range_key, second_key and urb_key, do not separate clues: of
  // two that differ only there, the one ranked first stays.
  return ascending(a.third_result, b.third_result);
}

void clue_append(CLUE* clue, const char* word, int kind) {
  // The overflow test must come first because an overflow leaves the length unchanged. At length
  // 62 a later "D" needs 2 bytes and would fit, which would move a word pointer off the marker.
  if (word == nullptr || overflowed(*clue)) return;
  const std::size_t n = std::strlen(word) + 1;
  // n includes the NUL, so exactly 64 bytes still fit.
  if (clue->words_length + n > CLUE_WORDS_SIZE) {
    std::memcpy(clue->words, kOverflow, sizeof kOverflow);
    // The marker overwrites the first words of the list, so pointers set earlier would otherwise
    // show pieces of it.
    clue->word1 = clue->word2 = clue->word3 = clue->words;
    return;
  }
  char* copy = clue->words + clue->words_length;
  std::memcpy(copy, word, n);
  // When a kind is used twice, the pointer moves to the later copy and the earlier word stays in
  // the list.
  if (kind == CLUE_WORD1) clue->word1 = copy;
  if (kind == CLUE_WORD2) clue->word2 = copy;
  if (kind == CLUE_WORD3) clue->word3 = copy;
  clue->words_length = static_cast<std::uint8_t>(clue->words_length + n);
}

// Reads the tree without changing it, so it can run again after more clues are ranked.
int clue_collect() {
  clue_pools* pools = clue_thread_pools();
  if (pools == nullptr) return 0;
  collection c{pools->ranked_clues, pools->ranked_clues + CLUE_POOL_SIZE};
  walklimb(pools->root, collect_one, &c, 0);
  return static_cast<int>(c.next - pools->ranked_clues);
}

// Elements past the last collected count are left over from earlier collects and must not be read.
CLUE* const* clue_ranked_array() {
  clue_pools* pools = clue_thread_pools();
  return pools == nullptr ? nullptr : pools->ranked_clues;
}
