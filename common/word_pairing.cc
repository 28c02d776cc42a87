/*
 * Scores how well two names agree by pairing their words. split_word_lists cuts both names into
 * one store and clears the marks; pair_words then runs passes from exact equality down to plain
 * similarity, each working on A words that are still free. The passes share two arrays: a_score
 * holds the value of each A word, and b_mark tells which A word took each B word, where 0 means
 * free in both. score turns the arrays into one number, and blend_phonetic_score can afterwards
 * raise such a number with a phonetic one.
 */
#include "common/word_pairing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/firm_words.h"
#include "common/pub28_words.h"
#include "common/similarity.h"
#include "common/text.h"
#include "common/words.h"

namespace {

constexpr int kTablePairScore = 90;   // a table abbreviation, suffix or directional word
constexpr int kFormPairScore = 80;    // the same ordinal, a sound-alike word, a noise word
constexpr int kNoisePenalty = 5;      // a noise word that only B carries
// The least similarity at which similar_words still pairs two words.
constexpr int kMinSimilarity = 40;
constexpr int kPhoneticBlend = 85;  // a phonetic score from here on moves the result toward it
// The longest text of three words tried against an abbreviation list; the
// longest list element is shorter, so a longer join cannot be in it.
constexpr std::size_t kJoinSize = 256;

// Copies the words of name into store from *used on; returns the count.
int split_name(const char* name, const char** words, char* store, std::size_t store_size, std::size_t* used) {
  int count = 0;
  const char* p = name;
  while (count < word_pair_lists::kMaxWords) {
    while (fcmn_is_space(*p)) ++p;
    if (*p == '\0') break;
    const char* end = p;
    while (*end != '\0' && !fcmn_is_space(*end)) ++end;
    const std::size_t length = static_cast<std::size_t>(end - p);
    // *used never exceeds store_size, so the subtraction cannot wrap. A word that does not fit
    // ends the split, and the words after it are dropped as well.
    if (length + 1 > store_size - *used) break;
    char* word = store + *used;
    std::memcpy(word, p, length);
    word[length] = '\0';
    *used += length + 1;
    words[count++] = word;
    p = end;
  }
  return count;
}

// The words of `words` from first to last joined by single blanks, when
// that text is an element of the comma list.
bool joined_in_list(const char* const* words, int first, int last, const char* list) {
  char joined[kJoinSize + 2];
  int n = 0;
  for (int w = first; w <= last; ++w) {
    n += std::snprintf(joined + n, sizeof joined - static_cast<std::size_t>(n), w == first ? "%s" : " %s", words[w]);
    // snprintf returns the length the text would have had, so n can pass the end of the buffer.
    // Leaving here keeps the size for the next word from wrapping round.
    if (n >= static_cast<int>(sizeof joined)) return false;
  }
  return fcmn_in_list(joined, list, ',') != 0;
}

// The first free word of `words` (count of them) that is an element of
// the comma list, or that ends a two-word form of it (kind not plain, from
// word two_word_from on) or a three-word form (kind three words) made of
// free words in a row; *first is where the form begins. -1 when there is
// none.
template <class Free>
int find_form(const char* list, int kind, const char* const* words, int count, int two_word_from, Free is_free,
              int* first) {
  // For each word the single-word match is tried first, then three words, then two. The result is
  // the last word of the form, so the form covers *first to the returned index.
  for (int j = 0; j < count; ++j) {
    if (!is_free(j)) continue;
    if (fcmn_in_list(words[j], list, ',')) {
      *first = j;
    } else if (kind == FIRM_WORD_THREE_WORDS && j > 1 && is_free(j - 1) && is_free(j - 2) &&
               joined_in_list(words, j - 2, j, list)) {
      *first = j - 2;
    } else if (kind != FIRM_WORD_PLAIN && j > 0 && j >= two_word_from && is_free(j - 1) &&
               joined_in_list(words, j - 1, j, list)) {
      *first = j - 1;
    } else {
      continue;
    }
    return j;
  }
  return -1;
}

}  // namespace

// The word pointers in lists point into store, which must live as long as they are used. B gets
// only the space that A leaves.
void split_word_lists(const char* a, const char* b, word_pair_lists* lists, char* store, std::size_t store_size) {
  std::size_t used = 0;
  lists->a_count = split_name(a, lists->a_words, store, store_size, &used);
  lists->b_count = split_name(b, lists->b_words, store, store_size, &used);
  std::memset(lists->a_score, 0, sizeof lists->a_score);
  std::memset(lists->b_mark, 0, sizeof lists->b_mark);
}

int word_pairing::unpaired_a() const {
  int n = 0;
  for (int i = 0; i < ws_.a_count; ++i) n += ws_.a_score[i] == 0;
  return n;
}

int word_pairing::unpaired_b() const {
  int n = 0;
  for (int j = 0; j < ws_.b_count; ++j) n += ws_.b_mark[j] == 0;
  return n;
}

// The mark is i + 1 because 0 stands for a free word. The score must not be 0 either, or the A
// word would still count as free.
void word_pairing::pair(int i, int j, int score) {
  ws_.a_score[i] = static_cast<std::uint8_t>(score);
  ws_.b_mark[j] = static_cast<std::int8_t>(i + 1);
}

// Must run first on fresh lists, since it does not ask whether an A word already has a score. A B
// word serves once: with MAIN MAIN against MAIN the second A word stays free.
void word_pairing::exact_words() {
  for (int i = 0; i < ws_.a_count; ++i) {
    for (int j = 0; j < ws_.b_count; ++j) {
      if (ws_.b_mark[j] == 0 && std::strcmp(ws_.a_words[i], ws_.b_words[j]) == 0) {
        pair(i, j, 100);
        break;
      }
    }
  }
}

void word_pairing::table_pairs() {
  for (int i = 0; i < ws_.a_count; ++i) {
    if (ws_.a_score[i] != 0) continue;
    int kind = FIRM_WORD_PLAIN;
    const char* list = firm_word_lookup(ws_.a_words[i], &kind);
    if (*list == '\0') continue;
    int first = 0;
    const auto unmarked = [this](int k) { return ws_.b_mark[k] == 0; };
    // The 1 adds no limit, as a two-word form cannot end at word 0 anyway.
    const int j = find_form(list, kind, ws_.b_words, ws_.b_count, 1, unmarked, &first);
    if (j < 0) continue;
    // The earlier words of a form get the same mark, so no later pass takes them and score counts
    // them as matched.
    for (int k = first; k < j; ++k) ws_.b_mark[k] = static_cast<std::int8_t>(i + 1);
    pair(i, j, kTablePairScore);
  }
}

void word_pairing::street_words() {
  for (int i = 0; i < ws_.a_count; ++i) {
    if (ws_.a_score[i] != 0) continue;
    for (int j = 0; j < ws_.b_count; ++j) {
      if (ws_.b_mark[j] == 0 && names_word_of(ws_.a_words[i], ws_.b_words[j])) {
        pair(i, j, kTablePairScore);
        break;
      }
    }
  }
}

// Takes the first B word that fits, not the best one, so the word order can decide between two
// sound-alikes.
void word_pairing::ordinals_and_sounds() {
  for (int i = 0; i < ws_.a_count; ++i) {
    if (ws_.a_score[i] != 0) continue;
    for (int j = 0; j < ws_.b_count; ++j) {
      if (ws_.b_mark[j] != 0) continue;
      if (ordinal_equal(ws_.a_words[i], ws_.b_words[j])) {
        pair(i, j, kFormPairScore);
        break;
      }
      const int v = rules_.sound_score(ws_.a_words[i], ws_.b_words[j]);
      if (v != 0) {
        // A weak sound score is raised to the floor: 70 becomes 80, while 95 stays.
        pair(i, j, std::max(v, kFormPairScore));
        break;
      }
    }
  }
}

int word_pairing::noise_words() {
  for (int i = 0; i < ws_.a_count; ++i) {
    if (ws_.a_score[i] == 0 && rules_.noise_word(ws_.a_words[i]) != 0) {
      // The A word gets its score without a B partner. At most one noise word is settled on each
      // side.
      ws_.a_score[i] = kFormPairScore;
      break;
    }
  }
  for (int j = 0; j < ws_.b_count; ++j) {
    if (ws_.b_mark[j] == 0 && rules_.noise_word(ws_.b_words[j]) != 0) {
      // There is no partner to name, so the last A word stands in; what matters is that the mark
      // is positive, which score counts as 100. The returned penalty takes some of that back.
      ws_.b_mark[j] = static_cast<std::int8_t>(ws_.a_count);
      return kNoisePenalty;
    }
  }
  return 0;
}

// Looks up the B words instead, for names where B has the word and A its short form. The lookup
// tables go first, suffix and directional words after them.
void word_pairing::reverse_pairs() {
  for (int p = 0; p < ws_.b_count; ++p) {
    if (ws_.b_mark[p] != 0) continue;
    int kind = FIRM_WORD_PLAIN;
    const char* list = firm_word_lookup(ws_.b_words[p], &kind);
    if (*list == '\0') continue;
    int first = 0;
    const auto unscored = [this](int k) { return ws_.a_score[k] == 0; };
    const int i = find_form(list, kind, ws_.a_words, ws_.a_count, rules_.reverse_two_word_from, unscored, &first);
    if (i < 0) continue;
    // Here one B word can cover several A words, and each of them gets the full 90, so none lowers
    // the mean as an unpaired word.
    for (int k = first; k < i; ++k) ws_.a_score[k] = kTablePairScore;
    pair(i, p, kTablePairScore);
  }
  if (unpaired_a() == 0 || unpaired_b() == 0) return;
  for (int p = 0; p < ws_.b_count; ++p) {
    // With reverse_street_every_b set, a B word that already has a partner may take a further free
    // A word through its suffix word, and its mark then names the new one.
    if (!rules_.reverse_street_every_b && ws_.b_mark[p] != 0) continue;
    pair_first_equal(ams_suffix_word(ws_.b_words[p]), p);
    // The mark is read again because the line above may just have set it; a B word paired by its
    // suffix is not tried as a directional.
    if (ws_.b_mark[p] == 0) pair_first_equal(ams_directional_word(ws_.b_words[p]), p);
  }
}

void word_pairing::similar_words() {
  for (int i = 0; i < ws_.a_count; ++i) {
    if (ws_.a_score[i] != 0) continue;
    // Starting one below the limit lets a similarity of exactly 40 win. Later words must beat the
    // best so far, so on a tie the first B word is kept.
    int best = kMinSimilarity - 1;
    int best_j = -1;
    for (int j = 0; j < ws_.b_count; ++j) {
      if (ws_.b_mark[j] != 0) continue;
      const int s = similarity(ws_.a_words[i], ws_.b_words[j]);
      if (s > best) {
        best = s;
        best_j = j;
      }
    }
    if (best_j < 0) continue;
    ws_.a_score[i] = static_cast<std::uint8_t>(best);
    // The negative mark tells score to give the B word the similarity of its A word instead of the
    // full 100.
    ws_.b_mark[best_j] = static_cast<std::int8_t>(-(i + 1));
  }
}

int word_pairing::score() const {
  int sum_a = 0;
  for (int i = 0; i < ws_.a_count; ++i) sum_a += ws_.a_score[i];
  int sum_b = 0;
  for (int j = 0; j < ws_.b_count; ++j) {
    const int mark = ws_.b_mark[j];
    sum_b += mark > 0 ? 100 : mark < 0 ? ws_.a_score[-mark - 1] : 0;
  }
  // Each side is averaged over all its words, so unpaired words pull it down. A scores of 100 and
  // 90 with both B words matched give (100 + 95) / 2 = 97. Both names must have at least one word,
  // as each count is a divisor.
  return (sum_b / ws_.b_count + sum_a / ws_.a_count) / 2;
}

// Pairs the last free word of each side when both belong to the same table row, as two different
// abbreviations of one word do. The search for the free A word ends because exactly one is known
// to exist.
bool word_pairing::last_abbreviation() {
  if (unpaired_a() != 1 || unpaired_b() != 1) return false;
  int i = 0;
  while (ws_.a_score[i] != 0) ++i;
  const firm_word_row* row = firm_abbreviation_lookup(ws_.a_words[i]);
  if (row == nullptr) return false;
  for (int j = 0; j < ws_.b_count; ++j) {
    if (ws_.b_mark[j] != 0) continue;
    if (std::strcmp(ws_.b_words[j], row->word) == 0 || fcmn_in_list(ws_.b_words[j], row->abbreviations, ',')) {
      pair(i, j, kTablePairScore);
      return true;
    }
  }
  return false;
}

// Expects lists fresh from split_word_lists. The strongest evidence comes first, so that a loose
// match cannot take a word that has an exact partner.
int word_pairing::pair_words() {
  exact_words();
  table_pairs();
  street_words();
  ordinals_and_sounds();
  const int penalty = noise_words();
  if (unpaired_a() > 0 && unpaired_b() > 0) reverse_pairs();
  if (unpaired_a() > 0 && unpaired_b() > 0) similar_words();
  int n = score();
  // Two words a side with one exact pair give 50. If the other two share a table row, the second
  // score is 97.
  if (n >= 50 && n <= 74 && last_abbreviation()) n = score();
  // Scores stay 0 to 105: a penalty on a score below 5 would go negative.
  return n > penalty ? n - penalty : 0;
}

// Both lookups may return null for a word they do not know, so each is tested before the
// comparison.
bool word_pairing::names_word_of(const char* a_word, const char* b_word) const {
  const char* suffix = ams_suffix_word(b_word);
  if (suffix != nullptr && std::strcmp(a_word, suffix) == 0) return true;
  const char* directional = ams_directional_word(b_word);
  return directional != nullptr && std::strcmp(a_word, directional) == 0;
}

// Accepts null for full, so reverse_pairs can pass a lookup result straight in. Only the first
// free A word is paired.
void word_pairing::pair_first_equal(const char* full, int p) {
  if (full == nullptr) return;
  for (int i = 0; i < ws_.a_count; ++i) {
    if (ws_.a_score[i] == 0 && std::strcmp(ws_.a_words[i], full) == 0) {
      pair(i, p, kTablePairScore);
      return;
    }
  }
}

int blend_phonetic_score(int pairing_score, int phonetic_score) {
  if (phonetic_score < kPhoneticBlend || pairing_score >= phonetic_score) return pairing_score;
  // With a phonetic score of 90, a pairing score of 70 gives the mean, 80, while 60 or less is
  // replaced by the 90.
  return pairing_score > 60 ? (pairing_score + phonetic_score) / 2 : phonetic_score;
}
