/*
 * Encodes a tracking and a routing code as barcode letters, and holds the 13-byte arithmetic this
 * needs. ImbCode wraps ImbEncode, which packs both codes into one big number, computes the check
 * value from it, divides a copy down into codewords and maps these through two lookup tables and
 * kImbBars. The check value is carried twice: bit 10 shifts the first codeword, and bits 0 to 9
 * invert characters, so it must be known before either step. The lookup tables are the only shared
 * state and are not changed once built.
 */
#include "presort/core/imb_code.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "presort/core/imb_bar_table.h"

namespace {

constexpr uint16_t kFcsPolynomial = 0x0F35;
constexpr uint16_t kFcsTopBit = 0x400;
constexpr uint16_t kCharacterMask = 0x1FFF;
constexpr int kCharacterBits = 13;
constexpr uint16_t kFirstDivisor = 636;  // of the last codeword
constexpr uint16_t kMiddleDivisor = 1365;
constexpr uint16_t kFirstCodewordLimit = 659;
constexpr uint16_t kCodewordLimit = 1365;

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number added to the routing code by its length (the ranges of the
// four lengths do not overlap), or -1 for a length the barcode cannot carry.
long long routing_offset(size_t length) {
  // Empty routing keeps 0 for itself. 00000 to 99999 become 1 to 100000, and nine digits become
  // 100001 to 1000100000, one below where eleven digits start.
  switch (length) {
    case 0:
      return 0;
    case 5:
      return 1;
    case 9:
      return 100001;
    case 11:
      return 1000100001;
    default:
      return -1;
  }
}

// Clears every byte first, because the loop stops as soon as value runs out and leaves the leading
// bytes untouched.
void set_number(imb_number number, unsigned long long value) {
  std::memset(number, 0, kImbNumberBytes);
  for (int i = kImbNumberBytes - 1; i >= 0 && value != 0; --i, value >>= 8) number[i] = uint8_t(value);
}

// One step of the frame check sequence over the top `bits` bits of data,
// which the caller has aligned so that its first bit sits at kFcsTopBit.
uint16_t fcs_feed(uint16_t fcs, uint32_t data, int bits) {
  for (int i = 0; i < bits; ++i, data <<= 1) {
    // The shift can push a bit into position 11; the mask below drops it, keeping the register at
    // 11 bits.
    fcs = ((fcs ^ data) & kFcsTopBit) ? uint16_t((fcs << 1) ^ kFcsPolynomial) : uint16_t(fcs << 1);
    fcs &= 0x7FF;
  }
  return fcs;
}

// Mirrors the 13 bits, so bit 0 trades places with bit 12: 1 becomes 0x1000.
uint16_t reverse13(uint16_t code) {
  uint16_t reversed = 0;
  for (int i = 0; i < kCharacterBits; ++i) reversed = uint16_t(reversed << 1 | ((code >> i) & 1));
  return reversed;
}

struct character_tables {
  uint16_t five[kImb5of13Size];
  uint16_t two[kImb2of13Size];
};

const character_tables& tables() {
  static const character_tables built = [] {
    // The two sizes equal the counts of 13-bit codes with five and two bits set, so the size check
    // in ImbTableNof13 passes and its results can be ignored.
    character_tables t{};
    (void)ImbTableNof13(t.five, 5, kImb5of13Size);
    (void)ImbTableNof13(t.two, 2, kImb2of13Size);
    return t;
  }();
  return built;
}

int bit_of(const uint16_t characters[kImbCodewords], char character, int bit) {
  return (characters[character - 'A'] >> bit) & 1;
}

}  // namespace

const char* imb_result_name(int result) {
  switch (result) {
    case kImbOk:
      return "ok";
    case kImbFirstCodewordRange:
      return "first or last codeword out of range";
    case kImbCodewordRange:
      return "codeword out of range";
    case kImbBadRouting:
      return "bad routing code";
    case kImbBadTracking:
      return "bad tracking code";
    default:
      return "unknown";
  }
}

// Works from the last byte up, keeping the low 8 bits of each product and carrying the rest.
void ImbMultiply(imb_number number, uint32_t factor) {
  uint64_t carry = 0;
  for (int i = kImbNumberBytes - 1; i >= 0; --i) {
    const uint64_t product = uint64_t(number[i]) * factor + carry;
    number[i] = uint8_t(product);
    carry = product >> 8;
  }
}

void ImbAdd(imb_number number, uint32_t addend) {
  uint64_t carry = addend;
  for (int i = kImbNumberBytes - 1; i >= 0 && carry != 0; --i) {
    const uint64_t sum = number[i] + carry;
    number[i] = uint8_t(sum);
    carry = sum >> 8;
  }
}

// Long division from the top byte. The remainder stays below divisor, so each partial quotient
// fits one byte.
uint32_t ImbDivide(imb_number number, uint16_t divisor) {
  uint32_t remainder = 0;
  for (int i = 0; i < kImbNumberBytes; ++i) {
    const uint32_t part = remainder << 8 | number[i];
    number[i] = uint8_t(part / divisor);
    remainder = part % divisor;
  }
  return remainder;
}

uint16_t ImbCrc11(const imb_number number) {
  // The first byte contributes its low six bits only: the number has 102.
  uint16_t fcs = fcs_feed(0x7FF, uint32_t(number[0]) << 5, 6);
  for (int i = 1; i < kImbNumberBytes; ++i) fcs = fcs_feed(fcs, uint32_t(number[i]) << 3, 8);
  return fcs;
}

// Counting first guarantees that front and back meet exactly without overrunning the table. For n
// = 2, code 3 and its mirror 0x1800 fill entries 0 and 1, while 160, its own mirror, lands in
// entry 77.
int ImbTableNof13(uint16_t* table, int n, int size) {
  int count = 0;
  for (uint16_t code = 0; code <= kCharacterMask; ++code) count += std::popcount(code) == n;
  if (count != size) return -1;
  int front = 0;
  int back = size - 1;
  for (uint16_t code = 0; code <= kCharacterMask; ++code) {
    if (std::popcount(code) != n) continue;
    const uint16_t reversed = reverse13(code);
    if (reversed < code) continue;  // placed with its pair already
    if (reversed == code) {
      table[back--] = code;
    } else {
      table[front++] = code;
      table[front++] = reversed;
    }
  }
  return count;
}

const uint16_t* imb_table_5of13() { return tables().five; }
const uint16_t* imb_table_2of13() { return tables().two; }

int ImbEncode(std::string_view tracking, std::string_view routing, imb_steps* steps) {
  const long long offset = routing_offset(routing.size());
  // Routing is checked first, so when both codes are bad the result is kImbBadRouting. Empty
  // routing passes and counts as value 0.
  if (offset < 0 || !all_digits(routing)) return kImbBadRouting;
  if (tracking.size() != size_t(kImbTrackingDigits) || !all_digits(tracking) || tracking[1] > '4') {
    return kImbBadTracking;
  }

  unsigned long long routing_value = 0;
  for (char c : routing) routing_value = routing_value * 10 + unsigned(c - '0');
  set_number(steps->binary, routing_value + static_cast<unsigned long long>(offset));
  ImbMultiply(steps->binary, 10);
  ImbAdd(steps->binary, uint32_t(tracking[0] - '0'));
  // The second digit is at most 4, so a factor of 5 is enough to keep it distinct.
  ImbMultiply(steps->binary, 5);
  ImbAdd(steps->binary, uint32_t(tracking[1] - '0'));
  for (char c : tracking.substr(2)) {
    ImbMultiply(steps->binary, 10);
    ImbAdd(steps->binary, uint32_t(c - '0'));
  }
  steps->fcs = ImbCrc11(steps->binary);

  imb_number rest;
  // Division destroys its operand, so it runs on a copy and steps->binary stays intact for the
  // caller.
  std::memcpy(rest, steps->binary, kImbNumberBytes);
  steps->raw_codewords[kImbCodewords - 1] = uint16_t(ImbDivide(rest, kFirstDivisor));
  for (int i = kImbCodewords - 2; i >= 1; --i) steps->raw_codewords[i] = uint16_t(ImbDivide(rest, kMiddleDivisor));
  steps->raw_codewords[0] = uint16_t(ImbDivide(rest, kFirstCodewordLimit));
  // A first codeword of 659 or more leaves a quotient: the number does not
  // fit the barcode. The last codeword is a remainder of 636, always below.
  if (std::any_of(rest, rest + kImbNumberBytes, [](uint8_t b) { return b != 0; })) return kImbFirstCodewordRange;

  std::copy(steps->raw_codewords, steps->raw_codewords + kImbCodewords, steps->codewords);
  // The remainder is at most 635, so the doubled value is even and at most 1270, within the
  // codeword limit.
  steps->codewords[kImbCodewords - 1] = uint16_t(steps->codewords[kImbCodewords - 1] * 2);
  // Moves 0..658 to 659..1317, so the two cases of bit 10 never overlap.
  if (steps->fcs & kFcsTopBit) steps->codewords[0] = uint16_t(steps->codewords[0] + kFirstCodewordLimit);

  const character_tables& t = tables();
  for (int i = 0; i < kImbCodewords; ++i) {
    const uint16_t codeword = steps->codewords[i];
    if (codeword >= kCodewordLimit) return kImbCodewordRange;  // guards the table index
    // Codeword 1286 takes the last 5-of-13 entry, 1287 the first 2-of-13 entry and 1364 the last.
    uint16_t character = codeword < kImb5of13Size ? t.five[codeword] : t.two[codeword - kImb5of13Size];
    // The mask clears the bits above the 13 that the complement also sets.
    if (steps->fcs & (1u << i)) character = uint16_t(~character & kCharacterMask);
    steps->characters[i] = character;
  }

  for (int bar = 0; bar < kImbBarCount; ++bar) {
    const imb_bar& b = kImbBars[bar];
    const int descender = bit_of(steps->characters, b.descender_character, b.descender_bit);
    const int ascender = bit_of(steps->characters, b.ascender_character, b.ascender_bit);
    // The descender adds 1 and the ascender 2 to the index: neither gives T, descender alone D,
    // ascender alone A, both F.
    steps->bars[bar] = "TDAF"[descender | ascender << 1];
  }
  steps->bars[kImbBarCount] = '\0';
  return kImbOk;
}

// Encodes into a local imb_steps and copies the letters with their NUL only on success, which
// keeps the caller's buffer unchanged on failure.
int ImbCode(std::string_view tracking, std::string_view routing, char* bars) {
  imb_steps steps;
  const int result = ImbEncode(tracking, routing, &steps);
  if (result == kImbOk) std::memcpy(bars, steps.bars, sizeof steps.bars);
  return result;
}
