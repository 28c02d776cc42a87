/*
 * Turns the four text fields of a delivery point into one 64-bit number and hashes that number for
 * the table probes. The key builder checks the fields first, then rewrites local copies step by
 * step, and finally packs nine ZIP+4 digits, seven further digits and two letters into the key.
 * The output is assigned only at the very end, so a refused input leaves it as it was. Callers
 * with texts of other lengths can bring them to the field widths with dpv_fill_fields first.
 */
#include "refdata/dpv_key.h"

#include <algorithm>
#include <cstring>

namespace df = dpv_format;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

bool all_blank(const char* s, std::size_t n) {
  return std::all_of(s, s + n, [](char c) { return c == ' '; });
}

void fill(char* field, std::size_t width, std::string_view text) {
  std::memset(field, ' ', width);
  std::memcpy(field, text.data(), std::min(width, text.size()));
}

// Step: a compass or level word as secondary keeps its first letter.
void shorten_secondary_word(char (&s)[df::kSecondaryWidth]) {
  for (const dpv_secondary_word& w : dpv_secondary_words) {
    // The whole field is compared, so "EAST 1" is not shortened.
    if (std::memcmp(s, w.field, df::kSecondaryWidth) == 0) {
      std::memset(s, ' ', df::kSecondaryWidth);
      s[0] = w.letter;
      return;
    }
  }
}

// Step: repeated leading digits, and a lone digit.
void rewrite_primary(char (&p)[df::kPrimaryWidth]) {
  // Zero is left out because the table has rows for 1 to 9 only. Digits after the fourth stay:
  // "66661" becomes "23451".
  if (p[0] >= '1' && p[0] <= '9' && p[1] == p[0] && p[2] == p[0] && p[3] == p[0]) {
    std::memcpy(p, dpv_repeated_digit_primaries[p[0] - '1'], 4);
  }
  // A primary of "5" is keyed as "500".
  if (is_digit(p[0]) && all_blank(p + 1, df::kPrimaryWidth - 1)) {
    p[1] = '0';
    p[2] = '0';
  }
}

// Step: one half is keyed as 9/9.
void rewrite_halves(char (&p)[df::kPrimaryWidth], char (&s)[df::kSecondaryWidth]) {
  for (int i = 0; i + 4 <= df::kPrimaryWidth; ++i) {
    // The blank is part of the pattern, so "1234 1/2" becomes "1234 9/9" but a half at the very
    // start of the field stays.
    if (std::memcmp(p + i, " 1/2", 4) == 0) {
      p[i + 1] = '9';
      p[i + 3] = '9';
      break;
    }
  }
  // The middle character may be anything but a digit or capital: "1/2" and "1-2" are rewritten,
  // "1A2" is not.
  if (s[0] == '1' && !is_digit(s[1]) && !is_upper(s[1]) && s[2] == '2' && all_blank(s + 3, 5)) {
    s[0] = '9';
    s[2] = '9';
  }
}

}  // namespace

// The binary search needs the list in ascending order. It stops at the first record not below
// zip4, which may be a larger one, hence the test for equality. The result points into the list
// and is valid only as long as the list is.
const dpv_replacement* dpv_find_replacement(std::span<const dpv_replacement> list, uint32_t zip4) {
  const auto it =
      std::lower_bound(list.begin(), list.end(), zip4, [](const dpv_replacement& r, uint32_t z) { return r.zip4 < z; });
  return it != list.end() && it->zip4 == zip4 ? &*it : nullptr;
}

void dpv_fill_fields(std::string_view zip4, std::string_view primary, std::string_view designator,
                     std::string_view secondary, dpv_key_fields* fields) {
  fill(fields->zip4, sizeof fields->zip4, zip4);
  fill(fields->primary, sizeof fields->primary, primary);
  fill(fields->designator, sizeof fields->designator, designator);
  fill(fields->secondary, sizeof fields->secondary, secondary);
}

bool dpv_zip4_is_digits(const dpv_key_fields& fields) {
  return std::all_of(fields.zip4, fields.zip4 + df::kZip4Width, is_digit);
}

int dpv_make_key(std::string_view zip4, std::string_view primary, std::string_view designator,
                 std::string_view secondary, std::span<const dpv_replacement> replacements, uint64_t* key) {
  // The later arithmetic relies on this check: nine digits give at most 999999999, which fits in
  // 32 bits.
  if (zip4.size() != df::kZip4Width || !std::all_of(zip4.begin(), zip4.end(), is_digit)) return kDpvKeyBadZip4;
  char z[df::kZip4Width];
  std::memcpy(z, zip4.data(), sizeof z);
  uint32_t zip_value = 0;
  for (char c : z) zip_value = zip_value * 10 + static_cast<uint32_t>(c - '0');
  const dpv_replacement* r = dpv_find_replacement(replacements, zip_value);
  if (r != nullptr && r->addon <= df::kMaxAddon) {
    // Records past 9999 are refused when a list is loaded; none is applied.
    for (int i = 3, v = r->addon; i >= 0; --i, v /= 10) z[5 + i] = static_cast<char>('0' + v % 10);
  }

  // Tested before the width, so " 1" is reported as a bad secondary and not as a wrong width.
  if (!secondary.empty() && secondary[0] == ' ' &&
      !std::all_of(secondary.begin(), secondary.end(), [](char c) { return c == ' '; })) {
    return kDpvKeyBadSecondary;
  }
  if (secondary.size() != df::kSecondaryWidth) return kDpvKeySecondaryWidth;
  if (primary.size() != df::kPrimaryWidth) return kDpvKeyPrimaryWidth;

  char p[df::kPrimaryWidth];
  char d[df::kDesignatorWidth];
  char s[df::kSecondaryWidth];
  std::memcpy(p, primary.data(), sizeof p);
  fill(d, sizeof d, designator);
  std::memcpy(s, secondary.data(), sizeof s);

  shorten_secondary_word(s);
  rewrite_primary(p);
  // With a secondary present the designator's letters must not reach the key: "12A", "APT", "3B"
  // keeps the letters A and B.
  if (!all_blank(s, sizeof s)) std::memset(d, ' ', sizeof d);
  rewrite_halves(p, s);

  // Digits and letters from the right of primary + designator + secondary.
  char line[df::kPrimaryWidth + df::kDesignatorWidth + df::kSecondaryWidth];
  std::memcpy(line, p, sizeof p);
  std::memcpy(line + sizeof p, d, sizeof d);
  std::memcpy(line + sizeof p + sizeof d, s, sizeof s);
  char digits[7];
  char letters[2];
  std::memset(digits, '0', sizeof digits);
  std::memset(letters, ' ', sizeof letters);
  int digit_count = 0;
  int letter_count = 0;
  // Going from the right, the first digit found takes the lowest place, and digits beyond seven
  // are dropped: "12345678" gives 2345678. A single letter lands in letters[1] and leaves
  // letters[0] blank. Other characters are skipped.
  for (int i = static_cast<int>(sizeof line) - 1; i >= 0; --i) {
    const char c = line[i];
    if (is_digit(c) && digit_count < 7) digits[6 - digit_count++] = c;
    if (is_upper(c) && letter_count < 2) letters[1 - letter_count++] = c;
  }

  // The letters add at most 26 * 27 + 26 = 728, so they cannot carry into the digits above them.
  // The largest key is just under 10^19, which fits in an unsigned 64-bit integer but not in a
  // signed one.
  uint64_t n = 0;
  for (char c : z) n = n * 10 + static_cast<uint64_t>(c - '0');
  for (char c : digits) n = n * 10 + static_cast<uint64_t>(c - '0');
  const auto letter_value = [](char c) { return c == ' ' ? 0u : static_cast<unsigned>(c - 'A' + 1); };
  *key = n * 1000 + letter_value(letters[0]) * 27 + letter_value(letters[1]);
  return kDpvKeyOk;
}

void dpv_key_digest(uint64_t key, uint8_t digest[kSha20Size]) {
  uint8_t bytes[df::kKeyBytes];
  // Shifting the bytes out makes the digest independent of the machine's byte order.
  for (int i = 0; i < df::kKeyBytes; ++i) bytes[i] = static_cast<uint8_t>(key >> (8 * (df::kKeyBytes - 1 - i)));
  sha20(bytes, sizeof bytes, digest);
}
