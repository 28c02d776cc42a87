// The word keys an input token stands for in the phonetic key searches: its
// own word_key and the non-zero form_key entries of its alternate forms.
#pragma once

#include <cstdint>

#include "matching/input_token.h"

// True when key is the token's word_key or one of its non-zero form_keys.
bool token_carries_key(const input_token& tok, int key);

// Writes the keys of the token's alternate forms with a non-zero form_key
// from index `from` of keys (and the form indices to key_tokens), up to
// capacity entries. Returns the index after the last one written.
int append_form_keys(const input_token& tok, std::int16_t* keys, std::uint8_t* key_tokens, int from, int capacity);
