// word_match_score: one name word against one token, and the joins of two
// adjacent words or tokens that the input or the data ran together.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/meta_key.h"
#include "common/similarity.h"
#include "common/word_compare.h"
#include "common/word_key.h"
#include "common/word_shape.h"
#include "matching/name_word_score.h"
#include "matching/thread_record.h"

namespace {

// Two words or two tokens run together: each at most 128 characters.
constexpr int kPairSize = 2 * TOKEN_TEXT_SIZE;

// A pair that was run together is trusted less: its score times 0.925,
// cut toward zero (in integers, so no rounding of 0.925 creeps in).
int discounted(int score) { return score * 925 / 1000; }

void run_together(const char* a, const char* b, char (&pair)[kPairSize]) {
  std::snprintf(pair, sizeof pair, "%s%s", a, b);
}

// True when a key of the one (primary, or alternate where it has one)
// equals a key of the other; false when either has no primary key.
bool share_meta_key(const char* a, const char* b) {
  std::uint32_t a1 = 0, a2 = 0, b1 = 0, b2 = 0;
  meta_word_key(a, &a1, &a2);
  meta_word_key(b, &b1, &b2);
  if (a1 == 0 || b1 == 0) return false;
  return a1 == b1 || (b2 != 0 && a1 == b2) || (a2 != 0 && (a2 == b1 || a2 == b2));
}

// Sound-alike: a shared Double Metaphone key (of the texts without their
// first letter on the retry that skips it), else equal non-zero word keys
// of the whole texts.
bool sound_alike(const char* word, const char* token, bool skip_first_letter) {
  const char* w = skip_first_letter && word[0] != '\0' ? word + 1 : word;
  const char* t = skip_first_letter && token[0] != '\0' ? token + 1 : token;
  if (share_meta_key(w, t)) return true;
  const std::int16_t word_key = fcmn_word_key(word, FCMN_KEY_BY_SHAPE);
  return word_key != 0 && word_key == fcmn_word_key(token, FCMN_KEY_BY_SHAPE);
}

// Decision: one typing slip (a letter more, less or other, or two letters
// swapped) in a word of 5 letters or more, the slipped one keeping 4, reads
// as a near spelling; the similarity counts a swap as two edits and a
// slipped consonant loses the sound-alike, which left CEADR and WISON
// without their street. The first letter may only have swapped places
// with the second: another first letter is the retry's to judge (DRAUN
// for BRAUN), and GRIDGE is RIDGE as much as BRIDGE.
bool typing_slip(const char* word, int word_len, const char* token, int token_len) {
  constexpr int kLongest = 5;
  constexpr int kShortest = 4;
  const int longer = word_len > token_len ? word_len : token_len;
  const int shorter = word_len > token_len ? token_len : word_len;
  if (longer < kLongest || shorter < kShortest || !fcmn_is_alpha(word) || !fcmn_is_alpha(token)) return false;
  if (word[0] != token[0] && (word_len != token_len || word[0] != token[1] || word[1] != token[0])) return false;
  return fcmn_one_slip(word, token) == 1;
}

// The fuzzy comparisons (types general, fuzzy and joined): a near spelling
// or one typing slip, else the similarity, 20 less when the two do not
// sound alike. 0 when below the type's threshold.
int fuzzy_score(int type, const char* word, const char* token, bool skip_first_letter) {
  const int word_len = static_cast<int>(std::strlen(word));
  const int token_len = static_cast<int>(std::strlen(token));
  if ((word_len > 1 && token_len > 1 && fcmn_near_word(word, word_len, token, token_len) == 90) ||
      typing_slip(word, word_len, token, token_len)) {
    return type == WORD_MATCH_JOINED ? discounted(90) : 90;
  }
  int s = similarity(word, token);
  if (!sound_alike(word, token, skip_first_letter)) s -= 20;
  if (type == WORD_MATCH_JOINED && s >= 60) s = discounted(s);
  const int threshold = type == WORD_MATCH_GENERAL ? 60 : 70;
  if (s < threshold) return 0;
  return type == WORD_MATCH_JOINED ? discounted(s) : s;
}

// Type joined: a pair run together against a single word or token.
int joined_score(const char* pair, const char* single, bool skip_first_letter) {
  if (std::strcmp(pair, single) == 0) return 100;
  return fuzzy_score(WORD_MATCH_JOINED, single, pair, skip_first_letter);
}

bool is_alternate_form(const input_token& tok, const char* word) {
  const int count = tok.form_count < MAX_FORMS ? tok.form_count : MAX_FORMS;
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(tok.form_text[i], word) == 0) return true;
  }
  return false;
}

// An initial for the word (one of the two a single letter, same first
// letter), or the shorter, of more than 2 characters, abbreviating the
// longer.
bool initial_or_abbreviation(const char* word, const char* token) {
  const std::size_t word_len = std::strlen(word);
  const std::size_t token_len = std::strlen(token);
  if ((word_len == 1 || token_len == 1) && word[0] == token[0]) return true;
  const bool word_shorter = word_len <= token_len;
  const char* shorter = word_shorter ? word : token;
  const char* longer = word_shorter ? token : word;
  return std::strlen(shorter) > 2 && fcmn_abbrev_of(shorter, longer) != 0;
}

// Scores the pair a + b run together against single; on success moves
// *end by step (the range widens over the second member) and counts the
// join.
int try_join(const char* a, const char* b, const char* single, bool skip_first_letter, int* end, int step,
             int* joins) {
  char pair[kPairSize];
  run_together(a, b, pair);
  const int s = joined_score(pair, single, skip_first_letter);
  if (s > 0) {
    *end += step;
    ++*joins;
  }
  return s;
}

// The word together with the one before it against the token, else the
// token together with the one before it against the word.
// Decision: the token pair is tried whenever the word pair did not score,
// also when the word pair's conditions held.
int join_backward(const thread_record& r, int* joins, const fcmn_word_list& words, const char* token_text,
                  int* tok_lo, int* tok_hi, int tok_limit, const char* name_word, int* word_lo,
                  bool skip_first_letter) {
  if (*word_lo > 0) {
    const char* before = words[*word_lo - 1];
    if (token_text[0] == before[0] && std::strlen(token_text) >= std::strlen(name_word) && fcmn_is_alpha(before) &&
        fcmn_is_alpha(name_word)) {
      const int s = try_join(before, name_word, token_text, skip_first_letter, word_lo, -1, joins);
      if (s > 0) return s;
    }
  }
  if (*tok_hi > tok_limit && *tok_lo > 0) {
    const char* before = r.tokens[*tok_lo - 1].text;
    if (before[0] == name_word[0] && std::strlen(name_word) >= std::strlen(token_text) && fcmn_is_alpha(before) &&
        fcmn_is_alpha(token_text)) {
      return try_join(before, token_text, name_word, skip_first_letter, tok_lo, -1, joins);
    }
  }
  return 0;
}

// The same forwards: with the word after and with the token after.
int join_forward(const thread_record& r, int* joins, const fcmn_word_list& words, const char* token_text,
                 int* tok_hi, int tok_limit, const char* name_word, int* word_hi, int last_word,
                 bool skip_first_letter) {
  if (token_text[0] != name_word[0]) return 0;
  if (*word_hi < last_word) {
    const char* after = words[*word_hi + 1];
    if (std::strlen(token_text) >= std::strlen(name_word) && fcmn_is_alpha(name_word) && fcmn_is_alpha(after)) {
      const int s = try_join(name_word, after, token_text, skip_first_letter, word_hi, 1, joins);
      if (s > 0) return s;
    }
  }
  if (*tok_hi < tok_limit && *tok_hi + 1 < r.analysis.token_count) {
    const char* after = r.tokens[*tok_hi + 1].text;
    if (std::strlen(name_word) >= std::strlen(token_text) && fcmn_is_alpha(token_text) && fcmn_is_alpha(after)) {
      return try_join(token_text, after, name_word, skip_first_letter, tok_hi, 1, joins);
    }
  }
  return 0;
}

}  // namespace

int word_match_score(const thread_record& r, int* joins, const fcmn_word_list& words, int direction, int type,
                     const char* token_text, int* tok_lo, int* tok_hi, int tok_limit, const char* name_word,
                     int* word_lo, int* word_hi, int last_word, bool skip_first_letter) {
  if (type == WORD_MATCH_JOINED) return joined_score(token_text, name_word, skip_first_letter);
  if ((type == WORD_MATCH_GENERAL || type == WORD_MATCH_EXACT) && std::strcmp(name_word, token_text) == 0) return 100;
  if ((type == WORD_MATCH_GENERAL || type == WORD_MATCH_ALTERNATE) && *tok_lo >= 0 &&
      *tok_lo < r.analysis.token_count && is_alternate_form(r.tokens[*tok_lo], name_word)) {
    return 95;
  }
  if (type == WORD_MATCH_GENERAL && *word_lo != last_word && initial_or_abbreviation(name_word, token_text)) return 60;
  if (type == WORD_MATCH_GENERAL || type == WORD_MATCH_FUZZY) {
    const int s = fuzzy_score(type, name_word, token_text, skip_first_letter);
    if (s > 0) return s;
  } else {
    return 0;  // exact and alternate only
  }
  if (direction == WORD_MATCH_BACKWARD) {
    return join_backward(r, joins, words, token_text, tok_lo, tok_hi, tok_limit, name_word, word_lo,
                         skip_first_letter);
  }
  return join_forward(r, joins, words, token_text, tok_hi, tok_limit, name_word, word_hi, last_word,
                      skip_first_letter);
}
