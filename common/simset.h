// The similar-name set: the rows of a sound lookup (city or street names
// whose phonetic key matched) filtered by spelling similarity to the input
// name, ranked, and turned into a comma list of name keys for the next
// query (an IN list, or an equality for a single key).
//
// The set lives in the calling thread's context (common/thread_context.h)
// and is rebuilt for every lookup; all functions work on the calling
// thread's set. Items are on the heap, owned by the set, freed by
// simset_id_list and simset_free (and when the thread's context ends).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/limb.h"

// One accepted row.
struct SIMSET_ITEM {
  std::int32_t id;     // the row's name key
  std::uint8_t score;  // its similarity to the input name, 60 to 100
};

// The set's part of a thread's context.
struct simset_state {
  LIMB* root = nullptr;              // the items; null when the set is empty
  char* list_position = nullptr;     // where simset_id_list writes next
  char* list_end = nullptr;          // the end of simset_id_list's buffer
  std::int32_t last_id = 0;          // the id written last
  int ids_written = 0;               // ids simset_id_list has written
  bool list_full = false;            // an id did not fit in the buffer

  simset_state() = default;
  simset_state(const simset_state&) = delete;
  simset_state& operator=(const simset_state&) = delete;
  ~simset_state();  // frees the items and limbs left in the set
};

// Kinds of name that simset_load filters.
enum simset_kind : int {
  SIMSET_STREET = 1,
  SIMSET_CITY = 3,
};

// Order of the set: higher score first, then lower id first; equal score
// and id compare equal. `key` and `item` point to SIMSET_ITEMs.
int simset_compare(const void* key, const void* item);

// Adds the rows similar enough to `name` and returns how many were
// accepted. `rows` holds `row_count` rows of query_rows text, each a name,
// TAB, the decimal id and CR LF; the TAB and CR of each row are overwritten
// with NUL bytes. With `reset` non-zero the set is emptied first.
//
// Each row is scored similarity(compare text, name), where the compare
// text is the row's name, less its leading Puerto Rico prefix words
// (pr_street_prefix_len) for a street name that holds a blank while the
// thread's Puerto Rico flag is set. A score below 60 rejects the row; 60 to
// 74 is accepted only when fcmn_meta_match(row name, name) agrees; 75 and
// more is accepted. An accepted row counts once; it adds an item unless
// the set already holds one of the same score and id.
//
// Returns the number of rows accepted and stored: a row whose item or limb
// the heap refuses is not counted (the failure is logged:
// "SIMALAR_MALLOC(leafsize)" with "mem_request=N", or the limb tree's own
// entry). Returns -1, with the error logged and the set and `rows`
// unchanged (not even reset), when `rows` does not hold `row_count` such
// rows, when an id is not a 32-bit decimal number, or when `name` is null
// or `row_count` negative. `row_count` 0 returns 0.
int simset_load(int reset, int kind, char* rows, const char* name, int row_count);

// Writes the ids of the set, in set order, as decimal numbers separated by
// "," into `out` (`out_size` bytes; "" for an empty set), leaving out an id
// equal to the one written just before it; then empties the set. Returns
// the number of ids written, or -1 when the list does not fit in `out`
// (which then holds ""; the set is emptied all the same).
int simset_id_list(char* out, std::size_t out_size);

// Empties the set, freeing its items and limbs.
void simset_free();
