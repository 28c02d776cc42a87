/*
 * Builds the spellings to try for one number. Both public functions collect through add_once,
 * which keeps the order of arrival and drops empty or repeated texts. The first list starts with
 * the number itself, even when empty; the separator list holds altered forms only and may be
 * empty.
 */
#include "refdata/zip4_variants.h"

#include <algorithm>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// False for an empty text, so zip4_number_variants returns before it reads base[0] of one.
bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

// A change between a digit and a letter between s[i - 1] and s[i].
bool digit_letter_change(std::string_view s, std::size_t i) {
  return (is_digit(s[i - 1]) && is_letter(s[i])) || (is_letter(s[i - 1]) && is_digit(s[i]));
}

void add_once(std::vector<std::string>* list, std::string text) {
  if (text.empty() || std::find(list->begin(), list->end(), text) != list->end()) return;
  list->push_back(std::move(text));
}

std::string rotation(std::string_view s, std::size_t at) {
  return std::string(s.substr(at)) + std::string(s.substr(0, at));
}

}  // namespace

std::vector<std::string> zip4_number_variants(std::string_view number, const zip4_variant_rules& rules,
                                              int* leading_zero_dash) {
  *leading_zero_dash = -1;
  const std::string_view base = (!number.empty() && number[0] == '#') ? number.substr(1) : number;
  std::vector<std::string> list{std::string(base)};
  // The 2 is the length of "-0": "123456789" would grow to 11 and pass a limit of 10.
  if (rules.trailing_marker && static_cast<int>(base.size()) + 2 <= rules.limit)
    add_once(&list, std::string(base) + "-0");
  const bool digits = all_digits(base);
  if (!digits && !(rules.variants && base.size() >= 2)) return list;
  if (base[0] == '0') {
    // No earlier entry can equal this one, so it is the last in the list and its place is size -
    // 1.
    add_once(&list, "-" + std::string(base.substr(1)));
    *leading_zero_dash = static_cast<int>(list.size()) - 1;
  }
  if (digits) return list;
  std::string without_dashes(base);
  std::erase(without_dashes, '-');
  add_once(&list, without_dashes);
  for (std::size_t i = 1; i < base.size(); ++i) {
    // "12A" changes at 2, which gives "A" + "12".
    if (digit_letter_change(base, i)) add_once(&list, rotation(base, i));
  }
  // base[1] exists: shorter numbers that are not all digits have returned above.
  if (is_letter(base[0]) && is_letter(base[1])) add_once(&list, rotation(base, 1));
  return list;
}

std::vector<std::string> zip4_separator_variants(std::string_view base, bool every_place) {
  std::vector<std::string> list;
  for (std::size_t i = 1; i < base.size(); ++i) {
    if (base[i - 1] == '-' || base[i] == '-') continue;
    if (!every_place && !digit_letter_change(base, i)) continue;
    add_once(&list, std::string(base.substr(0, i)) + "-" + std::string(base.substr(i)));
  }
  return list;
}
