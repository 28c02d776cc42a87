// The numbers a ZIP+4 lookup tries for one candidate number: the number
// itself and the forms in which the ranges of a block may hold it.
//
// Thread-safety: pure functions, callable from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct zip4_variant_rules {
  bool variants = false;         // the strategy asks for letter and separator variants
  bool trailing_marker = false;  // a marker followed the number: also try number "-0"
  int limit = 10;                // longest number accepted
};

// The numbers to try, the first being the number without a leading '#':
//   - number "-0" with a trailing marker, when it fits the limit;
//   - an all-digit number beginning with '0': that '0' written '-';
//   - other numbers of at least 2 characters, with the variants rule: the
//     leading '0' written '-', the number without its '-', the rotation
//     starting at each change between digit and letter, and the rotation
//     by one when the first two characters are letters.
// A variant already listed, or empty, is not listed again (a duplicate
// would make weak results look ambiguous). *leading_zero_dash gets the
// place of the leading-'0' variant in the list, -1 when none was made.
std::vector<std::string> zip4_number_variants(std::string_view number, const zip4_variant_rules& rules,
                                              int* leading_zero_dash);

// The separator retry of a number that hit nothing in a block whose
// ranges hold separators: base with one '-' inserted between two of its
// characters, at every place (every_place, for all-digit numbers) or at
// every change between digit and letter; never beside a '-' already
// there.
std::vector<std::string> zip4_separator_variants(std::string_view base, bool every_place);
