// The urbanization search of a Puerto Rico address: which address line
// names the urbanization (the development) of the address.
//
// The words of each delivery line are keyed one at a time in the order of
// their key priorities (key_priorities) and looked up by their 16-bit word
// keys in the key1 and key2 columns of the national urbanization table
// `urb` (names in `unm`), within the ZIPs of the city's finance numbers.
// Every row whose name scores 70 or more against the tokens
// (name_words_score, street and Puerto Rico mode) is kept in r.urb.expurb;
// a row that spells a whole line with 80 or more makes that line the
// urbanization line and marks its tokens used. Keys whose rows would be too
// many are shed before any row is fetched. A line of no urbanization whose
// words read as a Puerto Rico place name is kept as the isolated
// urbanization (r.urb.isourb, score 70).
//
// Everything works on the calling thread's record r, its connection and
// its statement and rows buffers. A failed lookup is logged where it
// happens and sets r.data_failure; it never makes a line the urbanization
// line.
#pragma once

#include <cstdint>

struct thread_record;
struct urb_match;

// A key of more rows than this is not fetched, and so is the dominant key
// of a column whose kept keys together pass it.
constexpr int URB_KEY_MOST_ROWS = 64;
// The score an urbanization row needs to be kept in expurb.
constexpr int URB_MIN_SCORE = 70;
// The score of a whole-line match that makes its line the urbanization line.
constexpr int URB_LINE_SCORE = 80;
// The score of the isolated urbanization.
constexpr int URB_ISOLATED_SCORE = 70;
// The first key priority of a line.
constexpr int URB_KEY_FIRST_PRIORITY = 6;
// The name of an isolated urbanization whose words pass 64 characters.
inline constexpr const char* URB_ISOLATED_TOO_LONG = "ISOLATED URB TOO LONG";

// Failures of urb_key_select and urb_name_like.
enum urb_search_failure : int {
  URB_COUNT_FAILED = -1,  // a row count failed: logged "key_count()"
  URB_FETCH_FAILED = -2,  // a row fetch failed: logged "FetchAMSII()"
};

// The stage hook of engine_stages: the index (0-4) of the urbanization line
// of a Puerto Rico address, or -1. The ZIPs searched are those of the
// city's finance numbers (its non-postal ones, then its own, all of them
// when it has several) and of the input ZIP's finance number; with none
// no key statement runs. Lines are searched in order up to the one past
// delivery_last; the first whose search finds a whole-line match wins,
// else the first line of Puerto Rico place words becomes the isolated
// urbanization (r.urb.isourb, count 1; its name the line's words joined by
// blanks, URB_ISOLATED_TOO_LONG when they pass 64 characters). A failed
// search counts as nothing found on its line (r.data_failure set).
int urbanization_line(thread_record& r);

// Searches token line `line` within the ZIPs of zip_keys (apz joined by
// ','; empty: no key statement runs). Appends each kept row to
// r.urb.expurb (once per token range and urbanization key; never past
// URB_LIST_SIZE entries, "FATAL expurb[] overflow" logged when the list
// becomes full). Returns the number of whole-line matches of
// URB_LINE_SCORE or more, else the result of urb_name_like; a
// urb_search_failure when a count or a fetch failed (logged,
// r.data_failure set).
int urb_key_select(thread_record& r, int line, const char* zip_keys);

// Produces the next key set of token line `line` in r.urb.keys. state 1
// starts the line (priority 6, used marks cleared, range the line's
// tokens); any other state continues it. The keys are a token's word_key
// (key 0) and its non-zero form_key entries, the tokens of the current
// priority taken from the last to the first; at priority 6 a number token
// without a key on a line of place words is keyed by its text (key
// priority -2). A token whose usage value passes 7, without key, or whose
// key another token of the line already gave is passed over. Returns the
// priority of the key set, 0 when the line has no more.
int urb_key_next(thread_record& r, int state, int line);

// Counts the urb rows of each current key in column `set` (0: key1,
// 1: key2) within zip_keys, keeping each count in r.urb.keys.row_counts,
// shed as count_and_shed_keys (key_shedding.h) with URB_KEY_MOST_ROWS.
// Returns the sum of the kept counts, 0 when the set is shed (or zip_keys
// is empty), or a negative code when a count failed.
int urb_key_count(thread_record& r, int set, const char* zip_keys);

// Scores urbanization `name` against the tokens of line `line` that carry
// the key key_text (their word_key or a form_key): each such token anchors
// name_words_score up to delivery_last; scores below URB_MIN_SCORE are
// dropped, the best wins, and on an equal score a later token wins when its
// third result is not above the best's and its range is longer. Sets the
// key token, first and last token and score of *match; returns the score,
// 0 when none was kept (match then unchanged but its score 0).
int urb_row_score(const thread_record& r, urb_match* match, const char* name, int line, const char* key_text);

// Searches the urbanizations without keys whose name holds the text of the
// line's last token as a later word (the text taken literally in the LIKE
// patterns), only when that token's key priority is 2 or less. Kept rows
// go to expurb as in urb_key_select. Returns 0, or URB_FETCH_FAILED
// (logged, r.data_failure set).
int urb_name_like(thread_record& r, int line);

// The number of r.urb.expurb entries of token range first..last and
// urbanization key urb_key (any key when urb_key is -1).
int urb_in_list(const thread_record& r, int first, int last, int urb_key);
