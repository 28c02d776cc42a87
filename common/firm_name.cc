#include "common/firm_name.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/firm_words.h"
#include "common/pub28_words.h"
#include "common/similarity.h"
#include "common/text.h"
#include "common/word_compare.h"
#include "common/words.h"

namespace {

constexpr int kTablePairScore = 90;   // a table abbreviation, suffix or directional word
constexpr int kFormPairScore = 80;    // the same ordinal, a sound-alike number, a legal form
constexpr int kLegalFormPenalty = 5;  // a legal form that only the request carries
constexpr int kMinSimilarity = 40;
constexpr int kMetaBlend = 85;  // a phonetic score from here on moves the result toward it

// Copies the words of name into ws->text from *used on; returns the count.
int split_name(const char* name, const char** words, firm_workspace* ws, std::size_t* used) {
  int count = 0;
  const char* p = name;
  while (count < firm_workspace::kMaxWords) {
    while (fcmn_is_space(*p)) ++p;
    if (*p == '\0') break;
    const char* end = p;
    while (*end != '\0' && !fcmn_is_space(*end)) ++end;
    const std::size_t length = static_cast<std::size_t>(end - p);
    if (length + 1 > firm_workspace::kTextSize - *used) break;
    char* word = ws->text + *used;
    std::memcpy(word, p, length);
    word[length] = '\0';
    *used += length + 1;
    words[count++] = word;
    p = end;
  }
  return count;
}

bool blank(const char* text) {
  for (; *text != '\0'; ++text) {
    if (!fcmn_is_space(*text)) return false;
  }
  return true;
}

// The words of `words` from first to last joined by single blanks, when
// that text is an element of the comma list.
bool joined_in_list(const char* const* words, int first, int last, const char* list) {
  char joined[firm_workspace::kTextSize + 2];
  int n = 0;
  for (int w = first; w <= last; ++w) {
    n += std::snprintf(joined + n, sizeof joined - static_cast<std::size_t>(n), w == first ? "%s" : " %s", words[w]);
    if (n >= static_cast<int>(sizeof joined)) return false;
  }
  return fcmn_in_list(joined, list, ',') != 0;
}

// The first free word of `words` (count of them) that is an element of
// the comma list, or that ends a two-word form of it (kind not plain) or a
// three-word form (kind three words) made of free words in a row; *first
// is where the form begins. -1 when there is none. Two-word forms count
// from the second word on on both sides of the comparison, so a form in the
// first two words ("R R SMITH") pairs as well as a later one.
template <class Free>
int find_form(const char* list, int kind, const char* const* words, int count, Free is_free, int* first) {
  for (int j = 0; j < count; ++j) {
    if (!is_free(j)) continue;
    if (fcmn_in_list(words[j], list, ',')) {
      *first = j;
    } else if (kind == FIRM_WORD_THREE_WORDS && j > 1 && is_free(j - 1) && is_free(j - 2) &&
               joined_in_list(words, j - 2, j, list)) {
      *first = j - 2;
    } else if (kind != FIRM_WORD_PLAIN && j > 0 && is_free(j - 1) && joined_in_list(words, j - 1, j, list)) {
      *first = j - 1;
    } else {
      continue;
    }
    return j;
  }
  return -1;
}

// The pairing pass over one workspace.
class firm_pairing {
 public:
  explicit firm_pairing(firm_workspace& ws) : ws_(ws) {}

  int unpaired_a() const {
    int n = 0;
    for (int i = 0; i < ws_.a_count; ++i) n += ws_.a_score[i] == 0;
    return n;
  }
  int unpaired_b() const {
    int n = 0;
    for (int j = 0; j < ws_.b_count; ++j) n += ws_.b_mark[j] == 0;
    return n;
  }

  void pair(int i, int j, int score) {
    ws_.a_score[i] = static_cast<std::uint8_t>(score);
    ws_.b_mark[j] = static_cast<std::int8_t>(i + 1);
  }

  void exact_words() {
    for (int i = 0; i < ws_.a_count; ++i) {
      for (int j = 0; j < ws_.b_count; ++j) {
        if (ws_.b_mark[j] == 0 && std::strcmp(ws_.a_words[i], ws_.b_words[j]) == 0) {
          pair(i, j, 100);
          break;
        }
      }
    }
  }

  // Record words whose table row lists a request word, or two or three
  // request words in a row ending at one.
  void table_pairs() {
    for (int i = 0; i < ws_.a_count; ++i) {
      if (ws_.a_score[i] != 0) continue;
      int kind = FIRM_WORD_PLAIN;
      const char* list = firm_word_lookup(ws_.a_words[i], &kind);
      if (*list == '\0') continue;
      int first = 0;
      const auto unmarked = [this](int k) { return ws_.b_mark[k] == 0; };
      const int j = find_form(list, kind, ws_.b_words, ws_.b_count, unmarked, &first);
      if (j < 0) continue;
      for (int k = first; k < j; ++k) ws_.b_mark[k] = static_cast<std::int8_t>(i + 1);
      pair(i, j, kTablePairScore);
    }
  }

  void suffix_and_directional_words() {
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

  void ordinals_and_sounds() {
    for (int i = 0; i < ws_.a_count; ++i) {
      if (ws_.a_score[i] != 0) continue;
      for (int j = 0; j < ws_.b_count; ++j) {
        if (ws_.b_mark[j] != 0) continue;
        if (ordinal_equal(ws_.a_words[i], ws_.b_words[j])) {
          pair(i, j, kFormPairScore);
          break;
        }
        const int v = fcmn_number_score(ws_.a_words[i], ws_.b_words[j]);
        if (v != 0) {
          pair(i, j, std::max(v, kFormPairScore));
          break;
        }
      }
    }
  }

  // Returns the penalty: a legal form that only the request carries.
  int legal_forms() {
    for (int i = 0; i < ws_.a_count; ++i) {
      if (ws_.a_score[i] == 0 && firm_word_normalize(ws_.a_words[i]) != 0) {
        ws_.a_score[i] = kFormPairScore;
        break;
      }
    }
    for (int j = 0; j < ws_.b_count; ++j) {
      if (ws_.b_mark[j] == 0 && firm_word_normalize(ws_.b_words[j]) != 0) {
        ws_.b_mark[j] = static_cast<std::int8_t>(ws_.a_count);
        return kLegalFormPenalty;
      }
    }
    return 0;
  }

  // The mirror of table_pairs and suffix_and_directional_words: the
  // request's words looked up in the table.
  void reverse_pairs() {
    for (int p = 0; p < ws_.b_count; ++p) {
      if (ws_.b_mark[p] != 0) continue;
      int kind = FIRM_WORD_PLAIN;
      const char* list = firm_word_lookup(ws_.b_words[p], &kind);
      if (*list == '\0') continue;
      int first = 0;
      const auto unscored = [this](int k) { return ws_.a_score[k] == 0; };
      const int i = find_form(list, kind, ws_.a_words, ws_.a_count, unscored, &first);
      if (i < 0) continue;
      for (int k = first; k < i; ++k) ws_.a_score[k] = kTablePairScore;
      pair(i, p, kTablePairScore);
    }
    if (unpaired_a() == 0 || unpaired_b() == 0) return;
    // Every request word, paired or not, may still name a suffix or
    // directional word of the record.
    for (int p = 0; p < ws_.b_count; ++p) {
      pair_first_equal(ams_suffix_word(ws_.b_words[p]), p);
      if (ws_.b_mark[p] == 0) pair_first_equal(ams_directional_word(ws_.b_words[p]), p);
    }
  }

  void similar_words() {
    for (int i = 0; i < ws_.a_count; ++i) {
      if (ws_.a_score[i] != 0) continue;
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
      ws_.b_mark[best_j] = static_cast<std::int8_t>(-(i + 1));
    }
  }

  // The mean of the record's word scores and of the request's, each in
  // integer division, then halved. Both counts are above 0.
  int score() const {
    int sum_a = 0;
    for (int i = 0; i < ws_.a_count; ++i) sum_a += ws_.a_score[i];
    int sum_b = 0;
    for (int j = 0; j < ws_.b_count; ++j) {
      const int mark = ws_.b_mark[j];
      sum_b += mark > 0 ? 100 : mark < 0 ? ws_.a_score[-mark - 1] : 0;
    }
    return (sum_b / ws_.b_count + sum_a / ws_.a_count) / 2;
  }

  // The last chance of a middling score with one word left on each side:
  // the record's word as an abbreviation of a table word that the request
  // spells out or abbreviates otherwise. True when it paired them.
  bool last_abbreviation() {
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

 private:
  // True when the record word is the full suffix or directional word of the
  // request word.
  static bool names_word_of(const char* a_word, const char* b_word) {
    const char* suffix = ams_suffix_word(b_word);
    if (suffix != nullptr && std::strcmp(a_word, suffix) == 0) return true;
    const char* directional = ams_directional_word(b_word);
    return directional != nullptr && std::strcmp(a_word, directional) == 0;
  }

  // Pairs the first unscored record word equal to full (not null) with
  // request word p.
  void pair_first_equal(const char* full, int p) {
    if (full == nullptr) return;
    for (int i = 0; i < ws_.a_count; ++i) {
      if (ws_.a_score[i] == 0 && std::strcmp(ws_.a_words[i], full) == 0) {
        pair(i, p, kTablePairScore);
        return;
      }
    }
  }

  firm_workspace& ws_;
};

}  // namespace

void firm_split_words(const char* record_name, const char* request_name, firm_workspace* ws) {
  std::size_t used = 0;
  ws->a_count = split_name(record_name, ws->a_words, ws, &used);
  ws->b_count = split_name(request_name, ws->b_words, ws, &used);
  std::memset(ws->a_score, 0, sizeof ws->a_score);
  std::memset(ws->b_mark, 0, sizeof ws->b_mark);
}

int firm_name_compare(const char* record_name, const char* request_name, firm_score_parts* parts) {
  // A blank firm line names no business: nothing to compare, and no word
  // count to divide by.
  if (blank(record_name) || blank(request_name)) return 0;
  if (std::strcmp(record_name, request_name) == 0) return 105;
  const int meta = fcmn_meta_score(record_name, request_name);

  firm_workspace ws;
  firm_split_words(record_name, request_name, &ws);
  // Only a first word longer than the workspace leaves a name without words.
  if (ws.a_count == 0 || ws.b_count == 0) return 0;

  firm_pairing pairing(ws);
  pairing.exact_words();
  pairing.table_pairs();
  pairing.suffix_and_directional_words();
  pairing.ordinals_and_sounds();
  const int penalty = pairing.legal_forms();
  if (pairing.unpaired_a() > 0 && pairing.unpaired_b() > 0) pairing.reverse_pairs();
  if (pairing.unpaired_a() > 0 && pairing.unpaired_b() > 0) pairing.similar_words();
  int n = pairing.score();
  if (n >= 50 && n <= 74 && pairing.last_abbreviation()) n = pairing.score();
  // Scores stay 0 to 105: a penalty on a score below 5 would go negative.
  n = n > penalty ? n - penalty : 0;

  parts->words = n;
  parts->meta = meta;
  if (meta < kMetaBlend || n >= meta) return n;
  return n > 60 ? (n + meta) / 2 : meta;
}

int firm_name_score(const char* record_name, const char* request_name) {
  firm_score_parts parts;
  return firm_name_compare(record_name, request_name, &parts);
}
