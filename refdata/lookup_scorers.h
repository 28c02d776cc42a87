// The scorers that the scored lookups call, supplied by the matching engine.
//
// The scored fetches (scored_fetch.h) keep only the rows whose name the
// address spells well enough, and the browse builders turn clue words into
// name keys by the key search. The functions that judge this belong to the
// engine, which this layer must not depend on: the engine sets them here at
// start. Until it has, each hook is unset, and every lookup that needs it
// refuses the request with kLookupNoScorer and the log entry
// "ERROR: <hook>() is not available" instead of guessing; the lookups that
// need no scorer work in full.
//
// Thread-safety: set_lookup_scorers runs at start, before the threads that
// look up; any thread may read the hooks (relaxed atomics).
#pragma once

#include <cstddef>

#include "common/words.h"

// The count or method code of a scored lookup whose scorer is not set.
constexpr int kLookupNoScorer = -5;

// What name_words_score gives besides its score.
struct name_words_result {
  static constexpr std::size_t kMiddleSize = 512;
  int first = -1;  // the matched token range; -1/-1 when nothing matched
  int last = -1;
  int third = 0;                         // the skipped token (1-based) or minus the number of joins
  char first_word[FCMN_WORD_SLOT] = {};  // the first name word when it matched nothing
  char middle_words[kMiddleSize] = {};   // the middle words that matched nothing, blank-joined
  char last_word[FCMN_WORD_SLOT] = {};   // the last name word when it matched nothing
};

// Scores a name from the data (up to 32 words) against the address tokens
// around the anchor token, up to the limit token; word: empty, or the word
// the name must begin with; street: street mode, else name mode; pr: Puerto
// Rico mode. Returns 0 to 100 and fills *out.
using name_words_scorer = int (*)(const char* name, const char* word, int anchor, int limit, bool street, bool pr,
                                  name_words_result* out);

// Compares the firm name of a firm row with the firm text of the request:
// 0 to 105.
using firm_name_scorer = int (*)(const char* record_name, const char* request_name);

// The key search of the browse builders: the name keys (`pnm`) of the
// street names (building: building names) of the state whose key columns
// hold the key of `word`, kept when they score 60 or more, written to
// out_list (out_size bytes) as "%d" items joined by ",". where_clause is
// the area's condition, a text that ends in "WHERE" or "AND". Returns the
// number of names kept, -1 when a count failed, -2 when a fetch failed.
using painter_analyzer = int (*)(bool pr, int state_key, const char* word, char* out_list, std::size_t out_size,
                                 const char* where_clause, bool building);

// 1 when a city name from the data spells the city words of the address
// being matched on the calling thread, else 0 (the ZIP+4 lookup's test of
// a record's non-default city).
using city_words_matcher = int (*)(const char* name);

struct lookup_scorers {
  name_words_scorer name_words = nullptr;
  firm_name_scorer firm_name = nullptr;
  painter_analyzer painter_analysis = nullptr;
  city_words_matcher city_words = nullptr;
};

// Sets the hooks; a null member unsets its hook.
void set_lookup_scorers(const lookup_scorers& scorers);

// The hook, or null after logging "ERROR: <name>() is not available" with
// code kLookupNoScorer under location.
name_words_scorer name_words_hook(const char* location);
firm_name_scorer firm_name_hook(const char* location);
painter_analyzer painter_analysis_hook(const char* location);
city_words_matcher city_words_hook(const char* location);
