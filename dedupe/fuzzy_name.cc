#include "dedupe/fuzzy_name.h"

#include <algorithm>
#include <string>
#include <cstring>

#include "common/firm_words.h"
#include "common/pub28_words.h"
#include "common/similarity.h"
#include "common/word_pairing.h"

namespace {

// The store of a comparison's words on the stack; longer texts take a heap
// store, so both texts are always held whole.
constexpr std::size_t kLocalStore = 1024;

// Same primary code, or the first word's alternate equal to the second's:
// their similarity.
int sound_score(const char* a_word, const char* b_word) {
  const phonetic_codes a(a_word);
  const phonetic_codes b(b_word);
  if (a.primary == b.primary || (a.has_alternate && a.alternate == b.alternate)) return similarity(a_word, b_word);
  return 0;
}

// Duplicate detection's pairing: the reverse pass tries two words in a row
// from the third word on, and looks at street words of unpaired words only.
constexpr word_pairing_rules kFuzzyRules = {
    &sound_score,
    &fuzzy_noise_word,
    2,
    false,
};

}  // namespace

phonetic_codes::phonetic_codes(const char* word) {
  char primary_code[META_CODE_SIZE];
  char alternate_code[META_CODE_SIZE];
  has_alternate = double_metaphone(word, primary_code, alternate_code) != 0;
  primary = primary_code;
  alternate = alternate_code;
}

int word_similarity(const phonetic_codes& codes1, const phonetic_codes& codes2) {
  if (codes1.primary == codes2.primary) return 100;
  const bool both_alternate = codes1.has_alternate && codes2.has_alternate;
  if (both_alternate && codes1.alternate == codes2.alternate) return 100;
  int score = similarity(codes1.primary.c_str(), codes2.primary.c_str());
  if (both_alternate) score = std::max(score, similarity(codes1.alternate.c_str(), codes2.alternate.c_str()));
  return score;
}

int word_similarity(const char* word1, const char* word2) {
  return word_similarity(phonetic_codes(word1), phonetic_codes(word2));
}

int fuzzy_noise_word(const char* word) {
  const bool noise = city_prefix_word(word, CITY_PREFIX_ENGLISH) != 0 ||
                     city_prefix_word(word, CITY_PREFIX_SPANISH) != 0 || firm_legal_form_word(word) != 0;
  return noise ? 80 : 0;
}

int fuzzy_name_score(const char* text_a, const char* text_b) {
  if (std::strcmp(text_a, text_b) == 0) return 105;
  const int phon = word_similarity(text_a, text_b);

  const std::size_t need = std::strlen(text_a) + std::strlen(text_b) + 2;
  char local[kLocalStore];
  std::string heap;
  char* store = local;
  if (need > sizeof local) {
    heap.resize(need);
    store = heap.data();
  }
  // Decision: each text keeps its first 21 words; further words are ignored.
  word_pair_lists lists;
  split_word_lists(text_a, text_b, &lists, store, std::max(need, sizeof local));
  // The score divides by both word counts.
  if (lists.a_count == 0 || lists.b_count == 0) return 0;

  word_pairing pairing(lists, kFuzzyRules);
  const int n = pairing.pair_words();
  return blend_phonetic_score(n, phon);
}
