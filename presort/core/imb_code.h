// The Intelligent Mail barcode encoder.
//
// ImbCode turns a tracking code and a routing code into the 65 bars of the
// USPS Intelligent Mail barcode (USPS-B-3200). The presort program calls it
// for every piece of the presorted list; the PAVE presort and the
// list-processing library carry the same encoder.
//
// Inputs:
//   tracking code  20 decimal digits: barcode identifier (2, the second 0 to
//                  4), service type identifier (3), Mailer ID and serial (15)
//   routing code   0, 5, 9 or 11 decimal digits: none, ZIP, ZIP+4,
//                  ZIP+4 and delivery point
// Output: 65 letters and a NUL, one per bar from left to right:
//   'F' full bar, 'A' ascender, 'D' descender, 'T' tracker.
//
// Steps, each exposed for diagnostics and tests (ImbEncode):
//   1. the routing code as a number (none 0; 5 digits + 1; 9 digits +
//      100001; 11 digits + 1000100001), then x10 + tracking digit 1,
//      x5 + digit 2, and x10 + digit for each of the other 18 digits:
//      a 104-bit number held as 13 bytes, most significant first;
//   2. the 11-bit frame check sequence over those bytes (ImbCrc11);
//   3. ten codewords by division from the least significant end (636, eight
//      times 1365, the rest below 659); the last codeword doubled, 659 added
//      to the first when bit 10 of the frame check sequence is set;
//   4. each codeword to a 13-bit character through the 5-of-13 table (below
//      1287) or the 2-of-13 table (1287 to 1364); character i inverted when
//      bit i of the frame check sequence is set;
//   5. the characters' bits to the bars through the bar table.
//
// Thread-safety: every function may be called from any thread; the
// character tables are built once, on first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr int kImbBarCount = 65;
inline constexpr int kImbTrackingDigits = 20;
inline constexpr int kImbNumberBytes = 13;
inline constexpr int kImbCodewords = 10;
inline constexpr int kImb5of13Size = 1287;
inline constexpr int kImb2of13Size = 78;

// Results of ImbCode and ImbEncode.
inline constexpr int kImbOk = 0;
inline constexpr int kImbFirstCodewordRange = -1;  // first >= 659 or last >= 636
inline constexpr int kImbCodewordRange = -2;       // a codeword above 1364
inline constexpr int kImbBadRouting = -3;          // not 0, 5, 9 or 11 digits
inline constexpr int kImbBadTracking = -4;         // not 20 digits, second 0 to 4

// The name of an ImbCode result ("ok", "bad routing code", ...), or
// "unknown" for any other number.
const char* imb_result_name(int result);

// 104-bit unsigned number, most significant byte first.
using imb_number = uint8_t[kImbNumberBytes];

// number = number * factor. The product must fit 104 bits (it does for
// every input ImbCode accepts); higher bits are lost.
void ImbMultiply(imb_number number, uint32_t factor);

// number = number + addend, carrying through all 13 bytes.
void ImbAdd(imb_number number, uint32_t addend);

// number = number / divisor; returns the remainder. REQUIRES: divisor > 0.
uint32_t ImbDivide(imb_number number, uint16_t divisor);

// The 11-bit frame check sequence of the number's 102 low bits (the top two
// bits of the first byte are not covered), generator polynomial 0xF35.
[[nodiscard]] uint16_t ImbCrc11(const imb_number number);

// Fills table with the 13-bit codes that have n bits set: a code and its bit
// reversal placed in pairs from the front, codes equal to their reversal
// from the back. Returns the number of such codes (78 for n = 2, 1287 for
// n = 5); when size differs from that number nothing is written and -1 is
// returned.
[[nodiscard]] int ImbTableNof13(uint16_t* table, int n, int size);

// The built-once character tables (5-of-13 and 2-of-13).
const uint16_t* imb_table_5of13();
const uint16_t* imb_table_2of13();

// Everything one encoding computes, for diagnostics.
struct imb_steps {
  imb_number binary;                      // step 1
  uint16_t fcs;                           // step 2
  uint16_t raw_codewords[kImbCodewords];  // step 3 before adjustment
  uint16_t codewords[kImbCodewords];      // step 3 after adjustment
  uint16_t characters[kImbCodewords];     // step 4
  char bars[kImbBarCount + 1];            // step 5, NUL-terminated
};

// Runs every step. Returns an ImbCode result; on a result other than kImbOk
// *steps holds whatever steps were complete and bars is not meaningful.
[[nodiscard]] int ImbEncode(std::string_view tracking, std::string_view routing, imb_steps* steps);

// Writes the 65 bar letters and a NUL into bars (at least 66 bytes) and
// returns kImbOk; on any other result bars is left untouched.
[[nodiscard]] int ImbCode(std::string_view tracking, std::string_view routing, char* bars);
