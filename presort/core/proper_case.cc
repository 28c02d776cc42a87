/*
 * Recases a line in place, word by word. The line is first checked for the box and route forms,
 * which return early with little or no change; otherwise it is split at white space, each word is
 * cased, and the words are joined again with single blanks. A word is lower-cased only if it looks
 * like a name or an ordinal, then gets its inner capital from a prefix rule or the sorted surname
 * table, and last its first capital. Letters are handled as ASCII, so other bytes pass through
 * unchanged.
 */
#include "presort/core/proper_case.h"

#include <algorithm>
#include <vector>

#include "common/text.h"

namespace {

// No row of the surname table is longer than this, so longer words skip the search.
constexpr size_t kLongestKey = 16;
constexpr size_t kOrdinalSuffix = 2;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char c) { return is_upper(c) || is_lower(c); }
char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

bool equals_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return to_lower(x) == to_lower(y);
         });
}

// The ordinal suffix of a number whose last digits are `digits`.
std::string_view ordinal_suffix(std::string_view digits) {
  // The last two digits decide the suffix: 111 is judged by 11 and gives "th", 101 by 1 and gives
  // "st".
  const std::string_view last = digits.substr(digits.size() > 1 ? digits.size() - 2 : 0);
  int value = 0;
  for (char c : last) value = value * 10 + (c - '0');
  // This range takes in 11, 12 and 13, which the last digit alone would turn into "st", "nd" and
  // "rd". A value of 0 falls through to the default, also "th".
  if (value >= 4 && value <= 20) return "th";
  switch (value % 10) {
    case 1:
      return "st";
    case 2:
      return "nd";
    case 3:
      return "rd";
    default:
      return "th";
  }
}

bool is_ordinal(std::string_view word) {
  // At least one digit must stand before the suffix; this also keeps the subtraction below from
  // wrapping.
  if (word.size() < kOrdinalSuffix + 1) return false;
  const std::string_view digits = word.substr(0, word.size() - kOrdinalSuffix);
  if (!std::all_of(digits.begin(), digits.end(), is_digit)) return false;
  return equals_nocase(word.substr(digits.size()), ordinal_suffix(digits));
}

// The table's spelling of a lower-case word, or empty when it has none.
std::string_view table_spelling(std::string_view lower) {
  const auto key_less = [](std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return to_lower(x) < to_lower(y); });
  };
  // The binary search relies on the table being sorted by this same lower-case comparison; a row
  // out of order could be missed without any error. lower_bound gives the first row not below the
  // word, so equality still has to be tested.
  const auto it = std::lower_bound(kSurnameTable.begin(), kSurnameTable.end(), lower, key_less);
  return it != kSurnameTable.end() && equals_nocase(*it, lower) ? *it : std::string_view();
}

void upper_first(std::string& word) {
  if (!word.empty()) word[0] = to_upper(word[0]);
}

std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && fcmn_is_space(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !fcmn_is_space(line[i])) ++i;
    // Blanks at the end of the line leave i equal to start, and without this test they would add
    // an empty word.
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

std::string join_words(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += ' ';
    line += w;
  }
  return line;
}

// A word with '-': each part cased when both may be, else only its first letter.
void case_hyphenated(std::string& word, size_t dash) {
  std::string head = word.substr(0, dash);
  std::string tail = word.substr(dash + 1);
  // The split is at the first dash only. In "SMITH-JONES-LEE" the tail "JONES-LEE" still holds a
  // dash, so it is not caseable and the word changes at most in its first letter.
  if (head.size() >= 2 && tail.size() >= 2 && is_caseable_word(head) && is_caseable_word(tail)) {
    surname_case(head);
    surname_case(tail);
    word = head + '-' + tail;
  } else {
    upper_first(word);
  }
}

}  // namespace

bool is_caseable_word(std::string_view word) {
  // all_of is true for an empty range, so the empty word ends here. A lone "." must end here too,
  // since it would have an empty body below and pass as letters.
  if (std::all_of(word.begin(), word.end(), [](char c) { return is_digit(c) || c == '-' || c == '.'; })) {
    return false;
  }
  std::string_view body = word;
  if (body.ends_with('.')) body.remove_suffix(1);
  if (std::all_of(body.begin(), body.end(), [](char c) { return is_letter(c) || c == ' ' || c == '\''; })) {
    return true;
  }
  return is_ordinal(word);
}

void surname_case(std::string& word) {
  // A word that is not caseable keeps its spelling apart from the first letter: "42ST" stays, "x1"
  // becomes "X1".
  if (word.size() >= 2 && is_caseable_word(word)) {
    std::transform(word.begin(), word.end(), word.begin(), to_lower);
    // The prefix rule comes first, so words beginning "mc" or "o'" with 3 or more characters are
    // never looked up in the table.
    if (word.size() >= 3 && (word.starts_with("mc") || word.starts_with("o'"))) {
      word[2] = to_upper(word[2]);
    } else if (word.size() <= kLongestKey) {
      const std::string_view spelling = table_spelling(word);
      if (!spelling.empty()) word.assign(spelling);
    }
  }
  upper_first(word);
}

void ProperCase(std::string& line, case_mode mode) {
  // Tested on the whole line before it is split, so the blanks after BOX survive. "BOX" and "Box"
  // are equally long and the rest of the line does not move.
  if (mode == case_mode::address && line.starts_with("PO BOX ")) {
    line.replace(3, 3, "Box");
    return;
  }
  std::vector<std::string> words = split_words(line);
  if (mode == case_mode::address && (line.starts_with("RR ") || line.starts_with("HC "))) {
    // Route lines keep their own spelling; a one-word line is kept as a two-word one is.
    if (words.size() <= 2) return;
    // The return above guarantees a third word. If it is not BOX, the line falls through to the
    // general rules: "RR 2 MAIN" becomes "Rr 2 Main".
    if (words[2] == "BOX") {
      words[2] = "Box";
      line = join_words(words);
      return;
    }
  }
  // min keeps the count within a line of fewer than two words. "SAN JOSE CA 95112" has 4 words and
  // keeps 2, so only SAN and JOSE are cased.
  const size_t kept_at_end = mode == case_mode::last_line ? std::min<size_t>(2, words.size()) : 0;
  for (size_t i = 0; i + kept_at_end < words.size(); ++i) {
    std::string& word = words[i];
    const size_t dash = word.find('-');
    // Tested before surname_case, which would turn the word into "And".
    if (mode == case_mode::name && equals_nocase(word, "AND")) {
      word = "and";
    } else if (dash != std::string::npos) {
      case_hyphenated(word, dash);
    } else {
      surname_case(word);
    }
  }
  line = join_words(words);
}
