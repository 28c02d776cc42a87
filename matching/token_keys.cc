// The word keys of an input token.
#include "matching/token_keys.h"

bool token_carries_key(const input_token& tok, int key) {
  // A key of 0 can match only here, since zero form keys are skipped below.
  if (tok.word_key == key) return true;
  for (int f = 0; f < tok.form_count && f < MAX_FORMS; ++f) {
    if (tok.form_key[f] != 0 && tok.form_key[f] == key) return true;
  }
  return false;
}

int append_form_keys(const input_token& tok, std::int16_t* keys, std::uint8_t* key_tokens, int from, int capacity) {
  int n = from;
  // Form keys 7, 0, 9 with from 3 and capacity 5 fill entries 3 and 4 with forms 0 and 2, and
  // return 5.
  for (int f = 0; f < tok.form_count && f < MAX_FORMS && n < capacity; ++f) {
    if (tok.form_key[f] == 0) continue;
    keys[n] = tok.form_key[f];
    key_tokens[n] = static_cast<std::uint8_t>(f);
    ++n;
  }
  return n;
}
