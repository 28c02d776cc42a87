// The clue set: the scored name rows (clues) of one phonetic-key search of
// the engine, ranked without duplicates.
//
// The set is a pool of 128 CLUE records, a ranking tree (a limb tree,
// common/limb.h) whose limbs come from a pool of 256, and an array of the
// ranked clues in rank order. It belongs to the calling thread: its pools
// are made on the thread's first use and kept in the thread's context
// (common/thread_context.h); nothing is allocated per search. Every
// function works on the calling thread's set.
//
// A search: clue_reset; for each row clue_new, fill it, clue_rank; then
// clue_collect and read clue_ranked_array before the thread's next search.
// The pools never hand out a record or limb that is still in use: clue_new
// gives only the record after the ranked ones, clue_rank ranks only that
// record, and the limb pool hands out each limb once until clue_reset.
#pragma once

#include <cstdint>

#include "common/limb.h"

constexpr int CLUE_POOL_SIZE = 128;
constexpr int CLUE_LIMB_POOL_SIZE = 256;
constexpr int CLUE_NAME_SIZE = 29;
constexpr int CLUE_WORDS_SIZE = 64;

// One scored name row. The callers fill every field but the word list, its
// length and the word pointers, which clue_append writes. The word
// pointers point into the record's own word list, so a copy of a CLUE
// points into the original.
struct CLUE {
  const char* word1;   // word appended with kind 1, or null
  const char* word2;   // kind 2
  const char* word3;   // kind 3
  std::int32_t range_key;     // range key of the clue's range row (streets)
  std::int32_t score;         // first ranking key
  std::int32_t first_token;   // first input token matched
  std::int32_t last_token;    // last input token matched
  std::int32_t third_result;  // third result of the name scoring
  std::int32_t row_key;       // street key, name key or city key of the row
  std::int32_t second_key;    // ZIP key (streets) or city name key (cities)
  std::uint16_t urb_key;      // urbanization key; 0xFFFF when none
  char name[CLUE_NAME_SIZE];  // the row's name, NUL-terminated
  char words[CLUE_WORDS_SIZE];  // appended words, each NUL-terminated; or "OVERFLOW"
  std::uint8_t words_length;    // bytes of `words` in use
  std::uint8_t matching_token;  // the input token whose key selected the row
  std::uint8_t dir_code;        // directional code; 255 when none
  std::uint8_t suffix_key;      // 255 when none
  std::uint8_t service_code;    // service code of the range row
};

constexpr std::uint16_t CLUE_NO_URB = 0xFFFF;
constexpr std::uint8_t CLUE_NONE = 255;

// The pools of a thread's clue set.
struct clue_pools {
  CLUE clues[CLUE_POOL_SIZE];
  int ranked;  // clues ranked, 0 to 128: clues[0..ranked) are in use
  LIMB limbs[CLUE_LIMB_POOL_SIZE];
  int limbs_taken;  // limbs handed out since the reset, 0 to 256
  LIMB* root;       // the ranking tree; null when nothing is ranked
  CLUE* ranked_clues[CLUE_POOL_SIZE];  // filled by clue_collect
};

// The clue set's part of a thread's context: the pools, made on first use.
struct clue_state {
  clue_pools* pools = nullptr;

  clue_state() = default;
  clue_state(const clue_state&) = delete;
  clue_state& operator=(const clue_state&) = delete;
  ~clue_state();
};

// The calling thread's pools, made (zeroed) on first use; nullptr when the
// heap refuses them (fails on demand through platform fault injection,
// sys_op::alloc). Callers then find no clue to fill: clue_new returns none.
clue_pools* clue_thread_pools();

// Empties the set: no clue ranked, no limb taken, no tree. The ranked array
// keeps its pointers until the next clue_collect.
void clue_reset();

// The pool record after the ranked ones, all bytes zero; nullptr when 128
// clues are ranked (callers stop and report "TOO MANY CANDIDATES"). The same
// record comes back until it is ranked.
CLUE* clue_new();

// Ranks a filled clue. Returns 1 when the tree already holds a clue that
// compares equal (nothing changes) or when the clue was added (the number
// ranked grows by one). Returns 0, and nothing changes, when the clue is not
// the record that clue_new handed out, or when no limb is left.
int clue_rank(CLUE* clue);

// Ranking order: higher score first; then name in ascending byte order;
// then lower row key, first token, last token and third result first.
// Equal in all six: 0. Both arguments point to CLUEs.
int clue_compare(const void* key, const void* item);

// Kinds of clue_append that set a word pointer.
enum clue_word_kind : int {
  CLUE_WORD1 = 1,
  CLUE_WORD2 = 2,
  CLUE_WORD3 = 3,
};

// Appends `word` and its NUL to the clue's word list; kind 1, 2 or 3 points
// that word pointer at the copy (any other kind only appends). When the
// list would pass 64 bytes it becomes "OVERFLOW", with all three pointers
// at it and its length unchanged, and later appends do nothing. A null
// word appends nothing.
void clue_append(CLUE* clue, const char* word, int kind);

// Stores the ranked clues in rank order into the ranked array from its
// first element; returns how many.
int clue_collect();

// The ranked array of the calling thread (128 elements; the first
// clue_collect() of them are set), or nullptr when the pools cannot be made.
CLUE* const* clue_ranked_array();

// The next limb of the pool, all fields null, or nullptr when 256 are taken.
LIMB* clue_newlimb();

// Inserts `item` into the tree at *root with limbs of the pool (growlimb of
// common/limb.h). Returns 0 with *root updated, or -1 when the pool has
// fewer limbs left than the insert needs: the tree is then unchanged. The
// limb of an absorbed carrier stays taken until clue_reset.
[[nodiscard]] int clue_limb_insert(LIMB** root, void* item, limb_compare cmp);

// The classic form of clue_limb_insert: the new root when the tree was
// empty or its root split, else nullptr (also when no limb was left).
LIMB* clue_growlimb(void* item, LIMB* root, limb_compare cmp);
