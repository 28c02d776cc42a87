/*
 * Cuts a number text into runs of digits, runs of letters and single other characters, pads each
 * to a fixed width and can turn the result back into text. The pattern and the value are built
 * side by side, and readers step through the value by the width of each pattern letter, so the
 * widths must be the same for writing and reading. Class, parity and leading value come straight
 * from the raw text and need no form.
 */
#include "refdata/zip4_number.h"

#include <cstring>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Letter Z and N (and z and n) stand for one another.
char agreeing_letter(char letter) {
  // Folding keeps the case, so letters that agree also have equal widths and their segments sit at
  // equal offsets.
  if (letter == 'Z') return 'N';
  if (letter == 'z') return 'n';
  return letter;
}

}  // namespace

int zip4_segment_width(char letter) {
  switch (letter) {
    case 'N':
    case 'Z':
    case 'C':
      return 5;
    case 'n':
    case 'z':
    case 'c':
      return 10;
    case 'S':
      return 1;
    default:
      return 0;
  }
}

bool zip4_segment_is_numeric(char letter) { return letter == 'N' || letter == 'Z' || letter == 'n' || letter == 'z'; }

bool zip4_number_norm(std::string_view text, zip4_number_form* form) {
  *form = zip4_number_form{};
  int segments = 0;
  int used = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = 1;
    char letter = 'S';
    if (is_digit(text[i]) || is_letter(text[i])) {
      const bool digits = is_digit(text[i]);
      while (i + run < text.size() && (digits ? is_digit(text[i + run]) : is_letter(text[i + run]))) ++run;
      if (run > 10) break;
      if (digits) {
        letter = text[i] == '0' ? (run <= 5 ? 'Z' : 'z') : (run <= 5 ? 'N' : 'n');
      } else {
        letter = run <= 5 ? 'C' : 'c';
      }
    }
    const int width = zip4_segment_width(letter);
    // Checked before the write, so used stays at 45 or less and the zeroed last byte of value
    // remains its terminator.
    if (segments == kZip4MaxSegments || used + width > kZip4MaxFormWidth) break;
    char* seg = form->value + used;
    if (letter == 'S') {
      seg[0] = text[i];
    } else if (letter == 'C' || letter == 'c') {
      std::memset(seg, ' ', width);
      std::memcpy(seg, text.data() + i, run);
    } else {
      // Zeros on the left make byte order the same as numeric order: 5 is 00005 and sorts before
      // 00012.
      std::memset(seg, '0', width);
      std::memcpy(seg + width - run, text.data() + i, run);
    }
    form->pattern[segments++] = letter;
    used += width;
    i += run;
  }
  // A break leaves i short of the end, possibly after some segments were written, hence the
  // clearing.
  if (i < text.size()) {
    *form = zip4_number_form{};
    return false;
  }
  return true;
}

void zip4_number_text(const zip4_number_form& form, char* out) {
  int at = 0;
  int n = 0;
  for (const char* p = form.pattern; *p != '\0'; ++p) {
    const int width = zip4_segment_width(*p);
    const char* seg = form.value + at;
    at += width;
    if (*p == 'S') {
      out[n++] = seg[0];
      continue;
    }
    if (*p == 'C' || *p == 'c') {
      int len = width;
      while (len > 0 && seg[len - 1] == ' ') --len;
      if (len == 0) {
        out[n++] = ' ';
      } else {
        std::memcpy(out + n, seg, len);
        n += len;
      }
      continue;
    }
    int skip = 0;
    while (skip < width && seg[skip] == '0') ++skip;
    // Here all leading zeros are gone, so one is put back: 00007 gives 07 and 00000 gives a single
    // 0.
    if (*p == 'Z' || *p == 'z') {
      out[n++] = '0';
    } else if (skip == width) {
      skip = width - 1;  // "0" when nothing remains
    }
    std::memcpy(out + n, seg + skip, width - skip);
    n += width - skip;
  }
  out[n] = '\0';
}

int zip4_number_class(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // 12A and 12 1/2 are class 2, 12-5 is class 3.
    if (!is_digit(text[i])) return (text[i] == ' ' || i + 1 == text.size()) ? 2 : 3;
  }
  return 1;
}

char zip4_number_parity(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank != std::string_view::npos) text = text.substr(0, blank);
  for (std::size_t i = text.size(); i > 0; --i) {
    if (is_digit(text[i - 1])) return ((text[i - 1] - '0') % 2 != 0) ? 'O' : 'E';
  }
  return 'B';
}

int64_t zip4_leading_value(std::string_view text) {
  int64_t v = 0;
  // Eighteen digits stay below 10^18, which an int64_t holds.
  for (std::size_t i = 0; i < text.size() && i < 18 && is_digit(text[i]); ++i) v = v * 10 + (text[i] - '0');
  return v;
}

bool zip4_patterns_agree(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (agreeing_letter(a[i]) != agreeing_letter(b[i])) return false;
  }
  return true;
}

bool zip4_segments_between(const zip4_number_form& number, const zip4_number_form& low, const zip4_number_form& high) {
  int at = 0;
  for (const char* p = number.pattern; *p != '\0'; ++p) {
    const int width = zip4_segment_width(*p);
    if (*p != 'S') {
      // Each segment must lie within its own bounds: for 1-5 to 3-7, 2-9 is refused because 9
      // exceeds 7, although 2 is inside.
      if (std::memcmp(number.value + at, low.value + at, width) < 0) return false;
      if (std::memcmp(number.value + at, high.value + at, width) > 0) return false;
    }
    at += width;
  }
  return true;
}

bool zip4_has_separator(const zip4_number_form& form) { return std::strchr(form.pattern, 'S') != nullptr; }
