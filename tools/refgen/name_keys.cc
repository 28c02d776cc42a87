/*
 * Turns a name into its phonetic codes and its two word keys. The coding itself is left to the
 * shared key routines; what is decided here is which words count. Each word with a nonzero key
 * becomes a candidate, the candidates are sorted, and the first two different keys are kept.
 */
#include "tools/refgen/name_keys.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "common/meta_key.h"
#include "common/word_key.h"
#include "common/word_shape.h"

namespace {

// The key priority of one word of a name, 6 (first) to 3.
int key_priority(const std::string& word) {
  switch (fcmn_word_class(word.c_str())) {
    case FCMN_SHAPE_DIGITS:
    case FCMN_SHAPE_ORDINAL:
    case FCMN_SHAPE_NUMBER_LETTERS:
      return 6;
    case FCMN_SHAPE_LETTERS:
      return word.size() >= 5 ? 6 : word.size() >= 3 ? 5 : word.size() == 2 ? 4 : 3;
    default:
      return 3;
  }
}

}  // namespace

name_phonetics phonetics_of(const std::string& name) {
  name_phonetics p;
  meta_word_key(name.c_str(), &p.sx1, &p.sx2);
  return p;
}

name_word_keys word_keys_of(const std::string& name) {
  struct candidate {
    int priority;
    int position;
    int16_t key;
  };
  std::vector<candidate> words;
  std::istringstream in(name);
  std::string word;
  for (int position = 0; in >> word; ++position) {
    const int16_t key = fcmn_word_key(word.c_str(), FCMN_KEY_BY_SHAPE);
    if (key != 0) words.push_back({key_priority(word), position, key});
  }
  // No two candidates share a position, so the order is fully determined. OAK HILL MANOR, if all
  // class as letters, sorts to MANOR (6), HILL (5), OAK (5).
  std::sort(words.begin(), words.end(), [](const candidate& a, const candidate& b) {
    return a.priority != b.priority ? a.priority > b.priority : a.position > b.position;
  });
  name_word_keys keys;
  for (const candidate& c : words) {
    if (!keys.key1) {
      keys.key1 = c.key;
    } else if (c.key != *keys.key1) {
      keys.key2 = c.key;
      break;
    }
  }
  return keys;
}
