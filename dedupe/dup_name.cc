/*
 * Cleans a personal name and splits it from both ends. parse_name calls clean_name first, because
 * the word tables are matched exactly against upper-case letters, then narrows a range of words: a
 * title comes off the front, suffix words off the back, and the last word left is the last name.
 * The parts are stored only once every length check has passed.
 */
#include "dedupe/dup_name.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/firm_words.h"
#include "common/text.h"
#include "common/words.h"
#include "dedupe/dup_name_words.h"

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

template <class Row>
const Row* find_word(std::span<const Row> rows, std::string_view word, const char* Row::*field) {
  for (const Row& row : rows) {
    if (word == row.*field) return &row;
  }
  return nullptr;
}

bool in_list(std::span<const char* const> words, std::string_view word) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

}  // namespace

void clean_name(std::string& text) {
  text.resize(static_cast<std::size_t>(fcmn_squeeze_upper(text.data())));
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (is_letter(c)) {
      out.push_back(c);
    } else if (c != '-') {
      out.push_back(' ');
    }
  }
  // The replaced bytes leave new runs of blanks: "BRIEN & SONS" holds three in a row by now.
  out.resize(static_cast<std::size_t>(fcmn_squeeze(out.data())));
  text.swap(out);
}

int parse_name(std::string& name, dup_name_parts* parts) {
  *parts = dup_name_parts{};
  if (name.empty() || name.size() > DUP_NAME_MAX) return -1;
  clean_name(name);
  if (name.compare(0, 4, "THE ") == 0) name.erase(0, 4);

  fcmn_word_list list;
  int count = fcmn_words(name.c_str(), list);
  std::vector<std::string_view> words(list, list + count);
  if (!words.empty() && words.back() == "FAMILY") words.pop_back();
  if (words.empty()) return -1;
  // FAMILY was taken from the end, so the indexes still match `list`. Counting before the checks
  // below is what lets the count outlast a -1.
  for (int w = 0; w < static_cast<int>(words.size()); ++w) parts->firm_words += firm_word_known(list[w]) ? 1 : 0;

  std::size_t begin = in_list(dup_title_words, words.front()) ? 1 : 0;
  std::size_t end = words.size();  // name words are [begin, end)
  std::string suffix;
  while (end > begin) {
    const dup_suffix_row* row = find_word(dup_suffix_words, words[end - 1], &dup_suffix_row::word);
    if (row == nullptr) break;
    if (row->kept) suffix = words[end - 1];  // the last one met, going backwards
    --end;
  }
  if (end == begin) return -1;

  std::size_t last_begin = end - 1;
  std::string last(words[last_begin]);
  // The lower bound keeps a title from being joined. Only one particle joins: MARIA DE LA CRUZ
  // gives the last name LACRUZ and the middle name DE.
  if (last_begin > begin && in_list(dup_particle_words, words[last_begin - 1])) {
    --last_begin;
    last.insert(0, words[last_begin]);
    if (last.size() > DUP_JOINED_LAST_MAX) return -1;
  } else if (last.size() > DUP_LAST_MAX) {
    return -1;
  }
  std::string first;
  std::string middle;
  if (begin < last_begin) {
    first = words[begin];
    if (begin + 1 < last_begin) middle = words[begin + 1];
  }
  if (first.size() > DUP_FIRST_MAX || middle.size() > DUP_FIRST_MAX) return -1;
  parts->first = std::move(first);
  parts->middle = std::move(middle);
  parts->last = std::move(last);
  parts->suffix = std::move(suffix);
  return 0;
}
