// Firm name comparison: how well the firm name of a USPS firm record and the
// firm text of a request name the same business, 0 to 105.
//
// The words of the two names are paired step by step, from the surest kind
// of agreement to the loosest: equal words (100), abbreviations of the firm
// word table and street suffix or directional words (90), ordinals and
// sound-alike numbers (80 or more), legal forms (80), and last similar
// spellings (their similarity). The pairing score is blended with a
// phonetic score of the whole texts.
//
// Thread-safety: every comparison works in a workspace of its own on the
// caller's stack; firm_word_normalize reads the calling thread's Puerto
// Rico flag. Any thread may call these functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/word_pairing.h"

// The words of one comparison: the record's name (A) and the request's
// text (B), copied into one bounded text buffer.
struct firm_workspace : word_pair_lists {
  static constexpr std::size_t kTextSize = 256;

  char text[kTextSize];  // A's words, then B's, each NUL-terminated
};

// Splits both names at white space into ws, A's words first; clears every
// score and mark. A name keeps at most kMaxWords words, and the words of
// both together at most kTextSize bytes: the words past either bound are
// left out, the first word that does not fit whole ending its name.
void firm_split_words(const char* record_name, const char* request_name, firm_workspace* ws);

// The two scores that firm_name_score blends.
struct firm_score_parts {
  int words = 0;  // the word pairing score, the legal-form penalty taken off
  int meta = 0;   // fcmn_meta_score of the whole texts
};

// Compares the firm name of a firm record with the firm text of a request
// (upper-case texts, not null): 105 for equal texts; 0 when either has no
// word; otherwise the word pairing score, moved toward the phonetic score of
// the texts when that is 85 or more and higher, 0 to 100. The signature is
// the firm_name hook of refdata/lookup_scorers.h.
int firm_name_score(const char* record_name, const char* request_name);

// As firm_name_score, with *parts its two scores when the words were paired
// (left as they were for equal texts and names without words).
int firm_name_compare(const char* record_name, const char* request_name, firm_score_parts* parts);
