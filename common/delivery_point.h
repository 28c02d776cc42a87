// Delivery point codes.
//
// The 11-digit delivery point code of an address is its ZIP (5 digits), its
// ZIP+4 add-on (4 digits) and two delivery point digits, followed by a check
// digit. These functions make the two delivery point digits from a primary
// number (house number) or a secondary number (apartment, suite), and the
// check digit. Every result is a text of two digits ("%02d").
//
// Texts are NUL-terminated; a null text counts as empty. Letters are the
// upper-case A to Z (the engine's words are upper case).
//
// Thread-safety: pure functions; any thread may call them.
#pragma once

#include <cstddef>
#include <string_view>

// The check digit of any run of decimal digits: (10 - digit sum mod 10)
// mod 10, so that digit sum + check digit is 0 modulo 10. Returns 0 to 9,
// or -1 when the run is empty or holds a character other than a digit.
[[nodiscard]] int dpc_check_digit(std::string_view digits) noexcept;

// Writes the check digit of ZIP + ZIP+4 + delivery point after the two
// delivery point digits in `dp` ("01" becomes "014"). `dp` must hold 4
// bytes. The ZIP must be 5 digits, the ZIP+4 4 digits and dp must begin
// with 2 digits (a character after them, such as an earlier check digit, is
// replaced); otherwise dp is emptied. Returns dp.
char* fu_check_digit(const char* zip, const char* zip4, char* dp) noexcept;

// The cleaned copy of a number that fu_dpc4pno reads: with `flag` the first
// character of the copy is replaced by '0' (an empty number stays empty);
// when the copy holds a '/', it is cut at the nearest blank before the first
// '/' ("12 1/2" becomes "12"), and with no blank there it becomes empty.
// Writes the copy into out[0..out_size). Returns its length, or -1 (out
// then empty) when it does not fit.
int fu_dpc_number(const char* number, char* out, std::size_t out_size, int flag) noexcept;

// Two delivery point digits of a primary number into `out` (3 bytes).
// From the end of the cleaned number, letters and '/' are skipped; the last
// one or two digits before them give the result ("123A" gives "23", "7"
// gives "07"). Another character in the skipped tail, no digit at all, or a
// number longer than 128 characters gives "99". Returns out.
char* fu_dpc4pno(char* out, const char* number, int flag) noexcept;

// Rule numbers of fu_dpc4sno.
enum dpc_rule : int {
  kDpcRuleDigits = 1,       // last two digits
  kDpcRuleLetters = 2,      // letters only
  kDpcRuleDigitLetter = 3,  // digits and letters, ending in a letter
  kDpcRuleLetterDigit = 4,  // digits and letters, ending in a digit
  kDpcRuleLongNumber = 5,   // three or more digits, folded
  kDpcRuleEmpty = 6,        // empty secondary number
  kDpcRuleForced = 7,       // caller forced 99
  kDpcRuleNothing = 8,      // no digit or letter after cleaning
};

// Two delivery point digits of a secondary number into `out` (3 bytes);
// *rule (when rule is not null) gets the dpc_rule that gave them. Returns
// out. Examples: "2005" gives 05 (rule 5), "12A" 21 (rule 3), "B12" 22
// (rule 4), "A" 73 (rule 2), "007" 07 (rule 1), "" 99 (rule 6).
char* fu_dpc4sno(char* out, const char* number, int force, int* rule) noexcept;
