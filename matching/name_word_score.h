// Name word scoring: how well a name from the reference data (a street,
// city, state, urbanization or firm name of up to 32 words) is spelled by
// the address tokens around one anchor token.
//
// name_words_score anchors one word of the name on the anchor token,
// extends the match word by word to the left and to the right over the
// neighbouring tokens, and averages the per-word scores; word_match_score
// compares one name word with one token (equality, alternate forms,
// initials and abbreviations, near spellings, sound-alikes, similarity)
// and may run two adjacent words or tokens together.
//
// The functions read the token table and the line table of the record
// they are given and keep no state; all work is on fixed arrays on the
// stack. Token indices are 0-based; `third` is 1-based.
#pragma once

#include "common/words.h"
#include "refdata/lookup_scorers.h"

struct thread_record;

// Types of word_match_score: which comparisons it may use.
enum word_match_type : int {
  WORD_MATCH_GENERAL = 0,    // every comparison, and joins
  WORD_MATCH_EXACT = 1,      // equal texts only
  WORD_MATCH_ALTERNATE = 2,  // the token's alternate forms only
  WORD_MATCH_FUZZY = 3,      // near spellings, sound-alikes, similarity, and joins
  WORD_MATCH_JOINED = 4,     // a pair run together: equality or fuzzy, discounted
};

// Directions of word_match_score: where a join looks for its second member.
enum word_match_direction : int {
  WORD_MATCH_BACKWARD = -1,  // the word before word_lo, the token before tok_lo
  WORD_MATCH_FORWARD = 1,    // the word after word_hi, the token after tok_hi
};

// Scores `name` (split at white space into at most 32 words of at most 127
// characters) against the tokens of r around `anchor`, reaching no further
// than the token `limit`. `word`: empty, or the word the name must begin
// with (that word and the anchor then score 100 and the match only extends
// forwards; a name not beginning with it scores 0). street: street mode
// (the last word counts twice), else name mode; pr: Puerto Rico mode;
// skip_first_letter: compare sound-alike keys without the first letter.
// Returns 0 to 100. *out always receives: first/last, the matched token
// range (-1/-1 when nothing matched); third, 0, or the 1-based index of the
// one token inside the range that matched no word, or minus the number of
// joins when words or tokens were run together; the first, middle
// (blank-joined, cut to fit) and last name words that matched nothing.
// An anchor outside the tokens, or a name without words, scores 0.
int name_words_score(const thread_record& r, const char* name, const char* word, int anchor, int limit, bool street,
                     bool pr, name_words_result* out, bool skip_first_letter = false);

// Compares the name word words[*word_lo] (text `name_word`) with the token
// at *tok_lo (text `token_text`) by `type`; a join runs the word together
// with its neighbour in `direction` (up to the name's last word index
// `last_word`), or the token with its neighbour (no further than
// `tok_limit`), and on success widens *word_lo/*word_hi or *tok_lo/*tok_hi
// by one and adds 1 to *joins. Returns 0 to 100 (0: no match).
// REQUIRES: 0 <= *word_lo <= *word_hi <= last_word < 32; *tok_lo and
// *tok_hi tokens of r; name_word and token_text not empty.
int word_match_score(const thread_record& r, int* joins, const fcmn_word_list& words, int direction, int type,
                     const char* token_text, int* tok_lo, int* tok_hi, int tok_limit, const char* name_word,
                     int* word_lo, int* word_hi, int last_word, bool skip_first_letter);

// 1 when `name` spells the city tokens of r: name_words_score in name mode,
// anchored and limited on the last city token, scores 80 or more, covers
// exactly the city tokens with no skipped token or join, and the name
// begins with the first letter of the first city token; else 0 (also when
// the address has no city tokens).
int city_words_match(const thread_record& r, const char* name);

// An unmatched middle word of a Puerto Rico street name that still counts
// (pr_article_scores.cc).
struct pr_article_score_row {
  const char* word;
  int score;
};
extern const pr_article_score_row pr_article_scores[7];

// city_words_match on the calling thread's record, with the signature of
// the city_words hook (refdata/lookup_scorers.h). Without a record it
// answers 0.
int city_words_hook_match(const char* name);

// name_words_score on the calling thread's record, with the signature of
// the name_words hook of the scored lookups (refdata/lookup_scorers.h).
// Without a record (allocation refused) it scores 0 with range -1/-1.
int name_words_hook_score(const char* name, const char* word, int anchor, int limit, bool street, bool pr,
                          name_words_result* out);
