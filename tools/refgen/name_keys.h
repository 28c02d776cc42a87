// The phonetic and word-key columns of a name row (sx1, sx2, key1, key2).
//
// sx1 and sx2 are the two keys meta_word_key gives for the whole name (its
// blanks removed), sx2 0 when the name has no alternate code.
//
// key1 and key2 are the 16-bit word keys (fcmn_word_key, shape mode) of the
// two words by which the engine's key searches should find the name. The
// searches key the words of an address in order of priority, and the same
// order chooses the two words here: numbers and letter words of 5 or more
// letters first, then words of 3 or 4 letters, then of 2 letters, then
// single letters, mixed words and fractions; among words of one priority
// the later word first (the searches walk a line from its end). key2 is the
// next word whose key differs from key1. A name without a word that has a
// key gives no keys (NULL in both columns).
//
// Thread-safety: pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct name_phonetics {
  uint32_t sx1 = 0;
  uint32_t sx2 = 0;
};

struct name_word_keys {
  std::optional<int16_t> key1;
  std::optional<int16_t> key2;
};

name_phonetics phonetics_of(const std::string& name);
name_word_keys word_keys_of(const std::string& name);
