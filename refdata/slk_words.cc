#include "refdata/slk_words.h"

#include <algorithm>
#include <cstring>

namespace sf = slk_format;

namespace {

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

int slk_split_words(std::string_view firm, fcmn_word_list& words) {
  int n = 0;
  int length = 0;        // characters kept in the current word
  bool in_word = false;  // a word has begun
  bool after_alnum = false;
  int run = 0;  // letters and digits since the word began or the last skipped mark
  const auto at = [&](std::size_t i) { return i < firm.size() ? firm[i] : '\0'; };
  const auto end_word = [&] {
    if (in_word && n < kSlkMaxWords) words[n++][length] = '\0';
    in_word = false;
    length = 0;
    run = 0;
  };
  for (std::size_t i = 0; i < firm.size(); ++i) {
    const char c = firm[i];
    if (is_alnum(c)) {
      if (!in_word) {
        in_word = true;
        length = 0;
        run = 0;
      }
      if (length < kSlkMaxWordLength && n < kSlkMaxWords) words[n][length++] = c;
      ++run;
      after_alnum = true;
      continue;
    }
    if (!after_alnum) continue;  // a mark after a mark
    after_alnum = false;
    if (run <= 1 && !(is_alnum(at(i + 1)) && is_alnum(at(i + 2)))) {
      run = 0;  // skipped: the word goes on
      continue;
    }
    end_word();
  }
  end_word();
  return n;
}

void slk_sort_words(fcmn_word_list& words, int n) {
  n = std::clamp(n, 0, kSlkMaxWords);
  int order[kSlkMaxWords];
  for (int i = 0; i < n; ++i) order[i] = i;
  // strcmp compares as unsigned bytes: ascending byte order.
  std::sort(order, order + n, [&](int a, int b) { return std::strcmp(words[a], words[b]) < 0; });
  fcmn_word_list sorted;
  for (int i = 0; i < n; ++i) std::memcpy(sorted[i], words[order[i]], FCMN_WORD_SLOT);
  std::memcpy(words, sorted, sizeof(char[FCMN_WORD_SLOT]) * static_cast<std::size_t>(n));
}

void slk_make_key(uint64_t dpv_key, std::span<const char* const> words, uint8_t key[sf::kKeySize]) {
  for (int i = 0; i < 8; ++i) key[i] = static_cast<uint8_t>(dpv_key >> (8 * (7 - i)));
  uint8_t* text = key + 8;
  std::memset(text, ' ', sf::kKeyWordsWidth);
  int at = 0;
  for (const char* w : words) {
    for (const char* c = w; *c != '\0' && at < sf::kKeyWordsWidth; ++c) text[at++] = static_cast<uint8_t>(*c);
    ++at;  // the blank after the word
    if (at >= sf::kKeyWordsWidth) break;
  }
}
