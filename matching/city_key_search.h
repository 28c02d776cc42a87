// The city search by the phonetic keys of the single city words: the word
// keys of each city token (and of its alternate forms) are looked up in
// the key1 and key2 columns of the state's city table (cty_N) and
// non-postal name table (npc_N); every name found is scored against the
// city tokens and ranked in the thread's clue set.
//
// Keys whose rows would be too many are shed before any row is fetched
// (cty_key_count). Everything works on the calling thread's record r, its
// key state (r.search.city_keys), its connection and its clue set.
#pragma once

#include <cstdint>

#include "common/bounded_text.h"
#include "common/clue_set.h"

struct thread_record;

// The tables of the key search.
enum city_key_table : int {
  CITY_TABLE_CTY = 0,  // cty_N: postal cities
  CITY_TABLE_NPC = 1,  // npc_N: non-postal names
};

// A key of more rows than this is shed, and so is the dominant key of a
// column whose kept keys together pass it.
constexpr int CITY_KEY_MOST_ROWS = 64;
// Key sets one search hands out at most.
constexpr int CITY_KEY_PASSES = 6;
// The non-postal city key of a clue.
constexpr int CITY_CLUE_NON_POSTAL = 0xffff;

// Failures of cty_key_select; its ties are the negated scores (60 and up).
enum city_key_select_failure : int {
  CITY_KEY_COUNT_FAILED = -1,
  CITY_KEY_FETCH_FAILED = -2,
  CITY_KEY_TOO_MANY = -3,
};

// Produces in r.search.city_keys the keys of the next city token of
// first..last, walking from last back to first: a token qualifies when it
// has no entry yet in the used table, its usage value is below 8 and it is
// alphabetic (fcmn_is_alpha); its key fcmn_word_key(text, 0) is also
// stored as its word_key. A token whose key another token of the range
// already used is passed over. Key 0 is the token's key (its key token the
// token index), keys 1 and up the non-zero form_key entries of its
// alternate forms (their key tokens the form indices). *restart starts a
// new search (used table emptied, CITY_KEY_PASSES key sets allowed) and is
// cleared. Returns 1 when keys were produced, 0 when no token (or no pass)
// is left.
int next_city_key(thread_record& r, bool* restart, int first, int last);

// Counts the rows of each current key in key column `column` (1 or 2) of
// `table` (city_key_table), keeping each key's count in
// r.search.city_keys.row_counts (0 for a shed key). A key of more than 64
// rows is shed; when the kept counts sum to more than 64, the whole column
// is shed if one key holds them all or the others still pass 64, else the
// key of the largest count is shed. Returns the sum of the kept counts, 0
// when the whole column is shed, or the negative code of a failed count.
// With `diagnostic` (not null) it appends "key%d: " and per key "%s/%d "
// (word and count) or "%s/%d/SKIP-CTY-KEY " for the city table, "%d " or
// "%d/SKIP-NPC-KEY " for the non-postal table, then " -- SKIP-PRIORITY-KEY"
// for a shed column or "(SHED) %s" for a shed key.
int cty_key_count(thread_record& r, int table, int state_key, int column, bounded_text* diagnostic);

// Scores one fetched row into the clue: the row's key (key_text, decimal)
// is looked for among the word_key and form_key values of the tokens
// first..last; each token that carries it anchors name_words_score (name
// mode, limited to last) and scores of 70 or more are accepted. The best
// accepted score wins; an equal score replaces it when its third result is
// not greater and its token span is larger. Sets the clue's score, first
// and last token, third result and matching token; returns the score, 0
// when none was accepted.
int city_clue_score(const thread_record& r, CLUE* clue, const char* name, int first, int last, const char* key_text);

// The key search over the city tokens first..last with a minimum score.
// For each key set of next_city_key: the counts of both columns of both
// tables, then the rows of the kept keys, each scored (city_clue_score) and
// ranked when it ends on the last city token, does not start before the
// first, and its score, less 10 when it starts after the first city token,
// reaches the minimum. Ranked clues are taken in rank order while they
// reach the running minimum, which rises to the score taken; equal scores
// of another city are ties (city_tie_rules.h). In a real run a taken clue
// covering exactly first..last with 80 or more raises the usage value of
// every city token to score / 10 (when the first one is lower).
//
// Returns the best score plus 5 when it starts after the first city token,
// 0 when no clue was taken, -1 when a count failed ("key_count()" logged),
// -2 when a fetch failed ("FetchAMSII()" under "key_select()" logged), both
// setting data_failure, or -3 when the clue set is full ("TOO MANY
// CANDIDATES" logged). *first_out/*last_out receive the best's tokens;
// *postal, *nonpostal and work_cz as city_pick_finish (city_pick.h), which
// also gives the negated result for a real-run tie. In diagnostic real
// runs the key counts go to r.search.city_keys.count_text.
int cty_key_select(thread_record& r, int probe, bool zip_found, int state_key, int first, int last, int minimum,
                   int* first_out, int* last_out, std::uint8_t* postal, std::uint8_t* nonpostal);
