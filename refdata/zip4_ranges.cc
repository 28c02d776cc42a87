/*
 * Answers whether a number lies in a range and writes out the numbers of a range with their
 * add-ons. Both entry points go by the class of the low: all-digit lows work on integers, others
 * on the normal form of low and high, which must have agreeing patterns. Listing passes its lines
 * through one bounded text object, and a negative code from a line ends the listing at once, with
 * the lines before it left in the buffer.
 */
#include "refdata/zip4_ranges.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "refdata/zip4_number.h"

namespace {

constexpr std::size_t kLongestNumber = 10;

// Called once the number is known to be in range, so 2 means the other side: 151 under code 'E'
// gives 2.
int parity_result(const char* number, char code) { return (code == 'B' || code == zip4_number_parity(number)) ? 1 : 2; }

// The list text: lines appended while they fit the limit.
class list_text {
 public:
  list_text(char* out, std::size_t size)
      : out_(out), limit_(size == 0 ? 0 : (size - 1 < kZip4RangeListLimit ? size - 1 : kZip4RangeListLimit)) {
    if (size > 0) out_[0] = '\0';
  }
  [[nodiscard]] bool add(const char* format, ...) {
    char line[2 * kZip4MaxFormWidth + 32];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // A line that does not fit is dropped whole, so the text ends after a complete line and stays
    // terminated.
    if (n < 0 || used_ + static_cast<std::size_t>(n) > limit_) return false;
    std::memcpy(out_ + used_, line, static_cast<std::size_t>(n) + 1);
    used_ += static_cast<std::size_t>(n);
    ++lines_;
    return true;
  }
  int lines() const { return lines_; }

 private:
  char* out_;
  std::size_t limit_;
  std::size_t used_ = 0;
  int lines_ = 0;
};

struct addon_plan {
  const char* low_text;
  int64_t low = 0;
  int64_t high = 0;
  bool has_high = false;  // an add-on a number, else one add-on for every line
};

// One numbered line: the number text and its add-on. Returns 0, or a
// kZip4RangeList* code.
int add_line(list_text* text, const char* number, const addon_plan& addons, int64_t step_from_low) {
  if (!addons.has_high) return text->add("%s\t%s\t", number, addons.low_text) ? 0 : kZip4RangeListTooLong;
  // The step is the distance in number value, not the count of lines: from 1 with add-on 0100,
  // number 3 gets 0102 even when 2 is not listed.
  const int64_t addon = addons.low + step_from_low;
  if (addon > addons.high) return kZip4RangeListAddonPast;
  return text->add("%s\t%04lld\t", number, static_cast<long long>(addon)) ? 0 : kZip4RangeListTooLong;
}

int list_digits(const char* low, const char* high, const addon_plan& addons, char code, list_text* text) {
  const int64_t from = zip4_leading_value(low);
  const int64_t to = zip4_leading_value(high);
  const int step = code != 'B' ? 2 : 1;
  for (int64_t n = from; n <= to; n += step) {
    char number[24];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(n));
    const int rc = add_line(text, number, addons, n - from);
    if (rc != 0) return rc;
  }
  return text->lines();
}

// Counts a segment up by one: a digit segment as a decimal number, any
// other as letters (the last character up by one; from 'Z' on, the first
// character to its left below 'Z' goes up and those after it become 'A').
// Letter segments count over their text without the blank padding. Returns
// false when the segment cannot count further.
bool count_up(char letter, char* seg, int width) {
  if (zip4_segment_is_numeric(letter)) {
    for (int i = width - 1; i >= 0; --i) {
      // A 9 turns to 0 and carries left: 00009 becomes 00010. All nines return false, with the
      // segment already turned to zeros.
      if (seg[i] != '9') {
        ++seg[i];
        return true;
      }
      seg[i] = '0';
    }
    return false;
  }
  int len = width;
  // The blank padding sorts below 'Z', so if it were not cut off it would be counted up in place
  // of the last letter.
  if (letter != 'S') {
    while (len > 0 && seg[len - 1] == ' ') --len;
  }
  for (int i = len - 1; i >= 0; --i) {
    if (seg[i] < 'Z') {
      ++seg[i];
      for (int j = i + 1; j < len; ++j) seg[j] = 'A';
      return true;
    }
  }
  return false;
}

int list_segments(const char* low, const char* high, const addon_plan& addons, char code, list_text* text) {
  zip4_number_form lo;
  zip4_number_form hi;
  if (!zip4_number_norm(low, &lo) || !zip4_number_norm(high, &hi) || !zip4_patterns_agree(lo.pattern, hi.pattern)) {
    return 0;
  }
  char number[kZip4MaxFormWidth + 1];
  int at = 0;
  const char* p = lo.pattern;
  // Finds the first segment that differs; later segments keep the low's text, so 1A to 3A varies
  // the 1 and repeats the A.
  for (; *p != '\0'; ++p) {
    const int width = zip4_segment_width(*p);
    if (std::memcmp(lo.value + at, hi.value + at, width) != 0) break;
    at += width;
  }
  if (*p == '\0') {  // low equals high
    zip4_number_text(lo, number);
    return text->add("%s\t%s\t", number, addons.low_text) ? 1 : kZip4RangeListTooLong;
  }
  const int width = zip4_segment_width(*p);
  char* seg = lo.value + at;
  if (std::memcmp(seg, hi.value + at, width) > 0) return 0;
  if (*p == 'N' || *p == 'n') {
    const int64_t from = zip4_leading_value(std::string_view(seg, width));
    const int64_t to = zip4_leading_value(std::string_view(hi.value + at, width));
    // Only the last segment steps by 2, as its digits settle the parity: 12-1 to 12-5 gives 12-1,
    // 12-3, 12-5.
    const int step = (p[1] == '\0' && code != 'B') ? 2 : 1;
    for (int64_t v = from; v <= to; v += step) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%0*lld", width, static_cast<long long>(v));
      // Written into lo itself, so that the whole number is rebuilt from the form; v stays at or
      // below the high's value and so fits the width.
      std::memcpy(seg, digits, width);
      zip4_number_text(lo, number);
      const int rc = add_line(text, number, addons, v - from);
      if (rc != 0) return rc;
    }
    return text->lines();
  }
  const addon_plan one_addon{addons.low_text};
  // The low is listed before any test. The loop ends at the high, or when counting jumps past it:
  // with AB to B, AZ is followed by BA, which sorts after B.
  do {
    zip4_number_text(lo, number);
    const int rc = add_line(text, number, one_addon, 0);
    if (rc != 0) return rc;
  } while (std::memcmp(seg, hi.value + at, width) < 0 && count_up(*p, seg, width) &&
           std::memcmp(seg, hi.value + at, width) <= 0);
  return text->lines();
}

}  // namespace

int num_in_range(const char* number, const char* low, const char* high, char parity_code) {
  const int low_class = zip4_number_class(low);
  if (low_class != zip4_number_class(high)) return -1;
  const std::size_t length = std::strlen(number);
  if (low_class == 1) {
    if (length == 0 || length > kLongestNumber || zip4_number_class(number) != 1) return 0;
    const int64_t v = zip4_leading_value(number);
    if (v < zip4_leading_value(low) || v > zip4_leading_value(high)) return 0;
    return parity_result(number, parity_code);
  }
  zip4_number_form lo;
  zip4_number_form hi;
  // Equal classes do not mean equal patterns: A1 and 1A9 are both class 3 but CN and NCN.
  if (!zip4_number_norm(low, &lo) || !zip4_number_norm(high, &hi) || !zip4_patterns_agree(lo.pattern, hi.pattern)) {
    return -1;
  }
  zip4_number_form n;
  if (length == 0 || length > kLongestNumber || !zip4_number_norm(number, &n) ||
      !zip4_patterns_agree(n.pattern, lo.pattern) || !zip4_segments_between(n, lo, hi)) {
    return 0;
  }
  return parity_result(number, parity_code);
}

int zip4_range_list(const char* low, const char* high, const char* addon_low, const char* addon_high, char parity_code,
                    char* out, std::size_t out_size) {
  // Set up before the early returns, so out is an empty text on those paths when it has room.
  list_text text(out, out_size);
  if (low[0] == '\0') return 0;
  if (parity_code != 'B' && parity_code != zip4_number_parity(low)) return kZip4RangeListParity;
  addon_plan addons{addon_low};
  addons.low = zip4_leading_value(addon_low);
  addons.high = zip4_leading_value(addon_high);
  addons.has_high = addons.high != 0;
  if (zip4_number_class(low) == 1) return list_digits(low, high, addons, parity_code, &text);
  return list_segments(low, high, addons, parity_code, &text);
}
