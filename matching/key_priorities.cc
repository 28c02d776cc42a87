// Key priorities and word keys of the name words of a delivery line, for
// the phonetic key searches.
#include <cstring>

#include "common/word_key.h"
#include "common/word_shape.h"
#include "matching/delivery_parse.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"

namespace {

// Mixed words that get a key share this one, so a second one in the delivery part does not use up
// another of the MAX_COUNTED_KEYS.
constexpr std::int16_t MIXED_KEY = 0x7fff;
constexpr std::int16_t FRACTION_KEY = 0x7ffe;
constexpr int MAX_COUNTED_KEYS = 5;

struct keyed {
  std::int8_t priority;
  std::int16_t key;
};

// The priority and key of a name word, by the first row that applies.
keyed key_of(const input_token& tok, bool pr) {
  switch (tok.kind) {
    case KIND_DIGITS:
    case KIND_ORDINAL:
    case KIND_NUMBER_LETTERS:
      return {6, fcmn_word_key(tok.text, FCMN_KEY_AS_NUMBER)};
    case KIND_MIXED:
      return fcmn_mixed_class(tok.text) != 0 ? keyed{3, MIXED_KEY} : keyed{-1, 0};
    case KIND_FRACTION:
      return {3, FRACTION_KEY};
    default:
      break;
  }
  const std::int16_t key = fcmn_word_key(tok.text, FCMN_KEY_BY_SHAPE);
  if (fcmn_is_alpha(tok.text) == 0 || key == 0) return {-1, 0};
  const std::size_t length = std::strlen(tok.text);
  if (length == 1) return {3, key};
  if ((tok.mark_flags & (MARK_BOX | MARK_NUMBER | MARK_CITY_PREFIX)) != 0) return {2, key};
  if (!pr && (same_text(tok.text, "COUNTY") || same_text(tok.text, "STATE") || same_text(tok.text, "TOWNSHIP"))) return {2, key};
  if (pr && tok.pr_flags != 0) {
    // The mask drops the directional and unit bits. 0x11 and 0x33 must match whole to give 1; a
    // prefix not written as its value, such as 0x03, gives 2.
    const std::uint8_t prefix = tok.pr_flags & PR_STREET_PREFIX_VALUE;
    return {static_cast<std::int8_t>(prefix == PR_URB_PREFIX_VALUE || prefix == PR_STREET_PREFIX_VALUE ? 1 : 2), key};
  }
  const std::uint8_t w = tok.word_flags;
  if ((w & (WORD_SUFFIX | WORD_DIRECTIONAL | WORD_UNIT)) == 0) {
    // An ordinary word ranks by length: "OAK" gets 5 and "MAPLE" 6; a single letter has already
    // left with 3.
    return {static_cast<std::int8_t>(length == 2 ? 4 : length <= 4 ? 5 : 6), key};
  }
  if ((w & (WORD_SUFFIX | WORD_SUFFIX_STD)) == (WORD_SUFFIX | WORD_SUFFIX_STD)) {
    return {static_cast<std::int8_t>((tok.mark_flags & MARK_SUFFIX_FULL) != 0 ? 2 : 1), key};
  }
  if ((w & (WORD_DIRECTIONAL | WORD_PUB28_DIRECTIONAL)) == (WORD_DIRECTIONAL | WORD_PUB28_DIRECTIONAL) ||
      (w & (WORD_UNIT | WORD_UNIT_STD)) == (WORD_UNIT | WORD_UNIT_STD)) {
    return {1, key};
  }
  return {2, key};
}

bool key_held(const thread_record& r, int except, std::int16_t key) {
  for (int t = 0; t <= r.analysis.delivery_last && t < r.analysis.token_count; ++t) {
    if (t != except && r.tokens[t].word_key == key) return true;
  }
  return false;
}

}  // namespace

void key_priorities(thread_record& r, int /*line*/, int first, int last) {
  if (first < 0 || last >= r.analysis.token_count) return;
  const bool pr = r.common.puerto_rico != 0;
  std::int16_t keys[MAX_TOKENS] = {};
  for (int t = first; t <= last; ++t) {
    input_token& tok = r.tokens[t];
    const keyed k = tok.name_word != 0 ? key_of(tok, pr) : keyed{-1, 0};
    tok.key_priority = k.priority;
    // Keys wait here until the whole span has its priorities, since the second pass hands them out
    // by rank.
    keys[t] = k.key;
  }
  int counted = 0;
  // Highest priority first, and from the right within one priority. With priorities 5, 6, 1, 6, 2,
  // 4 and distinct keys not held elsewhere, tokens 3, 1, 0, 5 and 4 use up the five, and token 2
  // keeps the word_key it had. Priority -1 is not visited.
  for (int priority = 6; priority >= 1 && counted < MAX_COUNTED_KEYS; --priority) {
    for (int t = last; t >= first && counted < MAX_COUNTED_KEYS; --t) {
      if (r.tokens[t].key_priority != priority) continue;
      // A key that another delivery token holds is assigned without counting, so the limit is on
      // distinct keys. The test leaves out t itself, whose earlier word_key could match.
      if (!key_held(r, t, keys[t])) ++counted;
      r.tokens[t].word_key = keys[t];
    }
  }
}
