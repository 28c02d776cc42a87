/*
 * Turns house and apartment numbers into two delivery point digits, and digit runs into a check
 * digit. A primary number goes through fu_dpc_number, whose bounded copy is then read from the
 * end; a secondary number is read in place, so it has no length limit, and the characters found in
 * it choose the rule. Both paths drop a fraction with the same helper and end in write_two_digits.
 * The check digit comes last, as it is summed over the ZIP, the ZIP+4 and the finished two digits.
 */
#include "common/delivery_point.h"

#include <cstring>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

// Building a string_view from a null pointer is undefined, so null has to be caught here.
std::string_view view_of(const char* text) { return text == nullptr ? std::string_view() : text; }

bool all_digits(std::string_view text, std::size_t length) {
  if (text.size() != length) return false;
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// A fraction ends the number at the blank before it ("12 1/2" is 12); a
// number that is only a fraction has no usable part.
std::string_view cut_at_fraction(std::string_view number) {
  const std::size_t slash = number.find('/');
  if (slash == std::string_view::npos) return number;
  const std::size_t blank = number.rfind(' ', slash);
  return blank == std::string_view::npos ? std::string_view() : number.substr(0, blank);
}

// The value must be 0 to 99, since 100 would give a first character past '9'; out needs three
// bytes.
void write_two_digits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
  out[2] = '\0';
}

// A to I are 1 to 9 and J is 0; K to T are 21 to 30; U to Z are 41 to 46.
int letter_value(char c) {
  if (c <= 'I') return c - 'A' + 1;
  if (c == 'J') return 0;
  if (c <= 'T') return c - 'K' + 21;
  return c - 'U' + 41;
}

}  // namespace

int dpc_check_digit(std::string_view digits) noexcept {
  if (digits.empty()) return -1;
  int sum = 0;
  for (char c : digits) {
    if (!is_digit(c)) return -1;
    sum += c - '0';
  }
  // The outer modulo turns the 10 that a sum such as 30 gives back into 0.
  return (10 - sum % 10) % 10;
}

char* fu_check_digit(const char* zip, const char* zip4, char* dp) noexcept {
  if (dp == nullptr) return dp;
  const std::string_view zip_text = view_of(zip);
  const std::string_view zip4_text = view_of(zip4);
  // An empty dp fails at dp[0], so dp[1] is not read behind its NUL. The exact lengths keep the
  // fixed-size copies below inside both texts.
  if (!all_digits(zip_text, 5) || !all_digits(zip4_text, 4) || !is_digit(dp[0]) || !is_digit(dp[1])) {
    dp[0] = '\0';
    return dp;
  }
  char all[11];
  std::memcpy(all, zip_text.data(), 5);
  std::memcpy(all + 5, zip4_text.data(), 4);
  all[9] = dp[0];
  all[10] = dp[1];
  dp[2] = static_cast<char>('0' + dpc_check_digit(std::string_view(all, 11)));
  dp[3] = '\0';
  return dp;
}

int fu_dpc_number(const char* number, char* out, std::size_t out_size, int flag) noexcept {
  if (out == nullptr || out_size == 0) return -1;
  out[0] = '\0';
  const std::string_view text = view_of(number);
  if (text.size() >= out_size) return -1;
  text.copy(out, text.size());
  out[text.size()] = '\0';
  // This comes before the cut, so a '/' in first place is overwritten and no longer cuts: "/2"
  // gives "02" with flag and an empty copy without it.
  if (flag != 0 && !text.empty()) out[0] = '0';
  const std::string_view cut = cut_at_fraction(std::string_view(out, text.size()));
  out[cut.size()] = '\0';
  return static_cast<int>(cut.size());
}

char* fu_dpc4pno(char* out, const char* number, int flag) noexcept {
  if (out == nullptr) return out;
  char clean[129];  // the longest word of an address line and its NUL
  const int length = fu_dpc_number(number, clean, sizeof clean, flag);
  // 99 is stored first, and the early returns below leave it standing.
  write_two_digits(out, 99);
  if (length <= 0) return out;
  int i = length - 1;
  for (; i >= 0 && !is_digit(clean[i]); --i) {
    if (!is_letter(clean[i]) && clean[i] != '/') return out;
  }
  if (i < 0) return out;
  const int last = clean[i] - '0';
  // The digit before counts just when it touches the last one: "12-3" gives 03, not 23.
  const int before = i > 0 && is_digit(clean[i - 1]) ? clean[i - 1] - '0' : 0;
  write_two_digits(out, before * 10 + last);
  return out;
}

char* fu_dpc4sno(char* out, const char* number, int force, int* rule) noexcept {
  int unused_rule = 0;
  int& which = rule != nullptr ? *rule : unused_rule;
  if (out == nullptr) return out;
  const std::string_view text = view_of(number);
  if (force != 0) {
    which = kDpcRuleForced;
    write_two_digits(out, 99);
    return out;
  }
  if (text.empty()) {
    which = kDpcRuleEmpty;
    write_two_digits(out, 99);
    return out;
  }
  const std::string_view cut = cut_at_fraction(text);

  // Read from the right: D1, D2, ... are the digits from the end.
  char last = '\0';             // last digit or letter of the number
  int rightmost_digit = -1;     // value of the last digit
  char leftmost_letter = '\0';  // first letter of the number
  int digit_count = 0;
  int d[5] = {};  // D1 to D5 (more digits never matter)
  for (std::size_t k = cut.size(); k-- > 0;) {
    const char c = cut[k];
    if (is_digit(c)) {
      if (last == '\0') last = c;
      if (rightmost_digit < 0) rightmost_digit = c - '0';
      if (digit_count < 5) d[digit_count] = c - '0';
      ++digit_count;
    } else if (is_letter(c)) {
      if (last == '\0') last = c;
      // Overwritten at each letter while scanning leftwards, so the leftmost one remains: U for
      // "U1B2".
      leftmost_letter = c;
    }
  }

  if (last == '\0') {
    which = kDpcRuleNothing;
    write_two_digits(out, 0);
    return out;
  }
  if (digit_count == 0) {
    which = kDpcRuleLetters;
    // Uses the character code: 'A' is 65 and gives 73, 'Z' is 90 and gives 98.
    write_two_digits(out, (last + 8) % 100);
    return out;
  }
  if (leftmost_letter != '\0') {
    if (is_letter(last)) {
      which = kDpcRuleDigitLetter;
      // The sum can pass 99: "9Z" gives 46 + 90 = 136, stored as 36.
      write_two_digits(out, (letter_value(last) + 10 * rightmost_digit) % 100);
    } else {
      which = kDpcRuleLetterDigit;
      write_two_digits(out, (last - '0' + 10 * letter_value(leftmost_letter)) % 100);
    }
    return out;
  }

  const int last_two = d[1] * 10 + d[0];
  int count = digit_count;
  // A zero in front of four digits is dropped, so "0105" is folded like "105".
  if (count == 4 && d[3] == 0) count = 3;
  int leading = -1;  // -1: the last two digits stand
  if (count == 3) {
    if (d[2] != 0) leading = d[2];
  } else if (count >= 4) {
    leading = d[3] * 10 + d[2];
    if (leading == 0) leading = -1;
  }
  if (leading < 0) {
    which = kDpcRuleDigits;
    write_two_digits(out, last_two);
    return out;
  }
  which = kDpcRuleLongNumber;
  // The leading part picks one of four blocks of 25, so the result cannot pass 99. For "12345", 45
  // % 25 is 20 and 23 % 4 is 3, which gives 95.
  write_two_digits(out, last_two % 25 + 25 * (leading % 4));
  return out;
}
