// Scoring one street row of the key search against the delivery-line tokens.
#include "matching/name_word_score.h"
#include "matching/query_rows_reader.h"
#include "matching/street_key_search.h"
#include "matching/thread_record.h"
#include "matching/token_keys.h"

namespace {

int word_count(const char* name) {
  int n = 1;
  for (const char* p = name; *p != '\0'; ++p) n += *p == ' ' ? 1 : 0;
  return n;
}

// Whether a new accepted score of the same value replaces the clue's: a
// wider match, or in Puerto Rico one that leaves the trailing urbanization
// to the urbanization search.
bool replaces_equal(const thread_record& r, const CLUE& clue, const name_words_result& out) {
  if (out.third > clue.third_result) return false;
  if (out.last - out.first > clue.last_token - clue.first_token) return true;
  const int tu = r.parse.chosen_street.urb_first;
  return r.common.puerto_rico != 0 && tu >= 0 && tu <= clue.last_token && out.last <= tu;
}

}  // namespace

int street_clue_score(const thread_record& r, CLUE* clue, const char* name, const char* key_text, int retry) {
  const street_key_state& k = r.search.street_keys;
  int key = 0;
  if (key_text == nullptr || name == nullptr || !read_field_int(key_text, &key)) return 0;
  const int words = word_count(name);
  const bool pr = r.common.puerto_rico != 0;
  clue->score = 0;
  name_words_result best;
  for (int t = k.range[0]; t <= k.range[1]; ++t) {
    if (retry != 0 ? t != k.key_tokens[0] : !token_carries_key(r.tokens[t], key)) continue;
    if (words < k.fewest_words[t] || words > k.most_words[t]) continue;
    name_words_result out;
    const int score = name_words_score(r, name, "", t, r.analysis.delivery_last, true, pr, &out, retry != 0);
    if (score < STREET_CLUE_MIN_SCORE) continue;
    if (score < clue->score || (score == clue->score && !replaces_equal(r, *clue, out))) continue;
    clue->score = score;
    clue->first_token = out.first;
    clue->last_token = out.last;
    clue->third_result = out.third;
    clue->matching_token = static_cast<std::uint8_t>(t);
    best = out;
  }
  if (clue->score == 0) return 0;
  clue_append(clue, best.first_word, CLUE_WORD1);
  clue_append(clue, best.middle_words, CLUE_WORD2);
  clue_append(clue, best.last_word, CLUE_WORD3);
  return clue->score;
}
