// The street search by the phonetic keys of the delivery-line words: the
// words of each delivery line are keyed one at a time in an order of
// priority (key_priorities), and every street of the search context whose
// name has the same key in the key1 or key2 column of str_N is scored
// against the address (name_words_score) and kept in the clue set when it
// scores 70 or more. Keys whose rows would be too many are shed before any
// street is fetched.
//
// The kept streets leave through a street_clue_sink, one call per clue in
// rank order with its range row filled in: the candidate step turns each
// into a phy_candidate.
//
// Everything works on the calling thread's record r: its key state
// (r.search.street_keys), its lookup scope (state key and ZIP selection),
// its connection and its clue set.
#pragma once

#include "common/bounded_text.h"
#include "common/clue_set.h"

struct thread_record;

// A key of more rows than this is shed, and so is the dominant key of a
// column whose kept keys together pass it.
constexpr int STREET_KEY_MOST_ROWS = 256;
// The score a street needs to be kept.
constexpr int STREET_CLUE_MIN_SCORE = 70;
// The first key priority of a line.
constexpr int STREET_KEY_FIRST_PRIORITY = 6;

// Failures of key_select and street_key_search.
enum street_key_failure : int {
  STREET_KEY_COUNT_FAILED = -1,  // "key_count()"
  STREET_KEY_FETCH_FAILED = -2,  // "FetchAMSII()" under "key_select()"
  STREET_KEY_TOO_MANY = -3,      // "TOO MANY CANDIDATES"
};

// Receives one kept street: the clue's score, tokens, name, ZIP key
// (second_key), street key (row_key), matching token, unmatched words and
// the fields of its range row (range key, directional code and suffix key,
// 255 when none, service code, urbanization key, CLUE_NO_URB when none).
// Returns nonzero when it made a candidate of it.
using street_clue_sink = int (*)(thread_record& r, const CLUE& clue);

// Runs the key search over the delivery lines of the address (roles none,
// street, unit and urbanization, in that order), handing every kept street
// to sink (null: the streets are only kept). A line where nothing was kept
// and whose first key set came from priority 6 after fewer than three key
// sets is tried once more by the key of a word without its first letter
// ("KMAIN" by the key of "MAIN"). A failed line is logged and left; the
// others are still searched. Returns the number of streets kept.
int street_key_search(thread_record& r, street_clue_sink sink);

// Produces in r.search.street_keys the next key set of token line `line`.
// *restart starts the line (range, excluded unit span, word bounds, used
// keys cleared, priority 6) and is cleared. retry 0: the keys are a
// token's word_key and its non-zero form_key entries, the tokens of the
// current priority taken from the last to the first, the priority falling
// when none is left. retry 1: the single key of the text of a
// letters-only token of priority 6 without its first letter; 0 when the
// token is not letters only or the key is its own. Returns the priority of
// the keys (1-6), 0 when the line has no more.
int next_street_key(thread_record& r, bool* restart, int line, int retry);

// Sets the fewest and the most words (r.search.street_keys.fewest_words
// and most_words of token) that a street name holding token may have,
// from the words around it in first..last; the tokens of the excluded
// unit span excluded_first..excluded_last (-1/-1 none) count as words the
// name may take but never needs. REQUIRES: fewest and most of token are 1.
void street_word_bounds(thread_record& r, int token, int first, int last, int excluded_first, int excluded_last);

// Counts the rows of each current key in key column `column` (1 or 2) of
// str_<state_key> within the scope's ZIP selection, keeping each key's
// count in r.search.street_keys.row_counts (0 for a shed key), shed as
// count_and_shed_keys (key_shedding.h) with STREET_KEY_MOST_ROWS and the
// marks "%s/%d" and "/SKIP-KEY". A key of more than STREET_KEY_MOST_ROWS
// rows in a context of several ZIPs entered with a ZIP (the scope's
// order_zip_key) is counted in that ZIP alone, and when it passes there it
// is kept with that count and fetched from that ZIP alone (in_written_zip).
// Returns the sum of the kept counts, 0 when the column is shed, or a
// negative code when a count failed.
int key_count(thread_record& r, int state_key, int column, bounded_text* diagnostic);

// Scores the street `name` of a fetched row into the clue (retry 0: each
// token of the current key set's range carrying the key key_text; retry 1: the token
// that produced the key, compared without first letters). A token is
// scored only when the name's word count lies within its bounds; scores
// below 70 are dropped. Sets score, first and last token, third result,
// matching token and the three unmatched words of the best; returns its
// score, 0 when none was kept.
int street_clue_score(const thread_record& r, CLUE* clue, const char* name, const char* key_text, int retry);

// Counts, fetches and scores the streets of the current key set (of the
// range next_street_key set); when more rows of a context of several ZIPs
// entered with a ZIP score than the clue set holds, the kept keys are
// fetched and scored again from that ZIP alone (in_written_zip). Then it
// hands each kept clue, in rank order, to sink (may be null) with its
// range row (Aps2Rng; a clue whose range row cannot be read is passed
// over). Returns the number of kept clues (0 also without a current
// state), or a street_key_failure (logged; the count and fetch failures
// set r.data_failure).
int key_select(thread_record& r, int retry, street_clue_sink sink);
