// Proper casing of upper-case name and address lines for the group files
// (EDIT_CASE 1): "MCKAY AND O'NEIL" -> "McKay and O'Neil", "123 W 42ND ST"
// -> "123 W 42nd St".
//
// Words are the runs of characters between white space; a line may hold
// any number of words of any length, and every one is kept.
//
// Rules of a word (surname_case), in order:
//   1. a caseable word (is_caseable_word) of 2 or more characters is
//      lower-cased; then
//      - 3 or more characters beginning "mc" or "o'": the third character
//        is upper-cased ("mcKay", "o'Neil");
//      - else 2 to 16 characters matching a row of the surname table
//        (ignoring case): the row's spelling ("DeAnda", "MacArthur", "XIV");
//   2. a lower-case first letter is upper-cased (for every word).
//
// Line rules (ProperCase):
//   mode     rule
//   address  "PO BOX ..." : only BOX becomes "Box", nothing else changes
//   address  "RR ..." or "HC ..." : two words stay as they are; a third
//            word "BOX" becomes "Box" and the other words stay
//   last     the last two words (state and ZIP) stay as they are
//   name     "AND" in any case becomes "and"
//   every    a word with '-' whose two parts (split at the first '-') both
//            have 2 or more characters and are caseable: surname_case on
//            each part; any other word with '-': its first letter
//            upper-cased; any other word: surname_case
// A rewritten line is its words joined by single blanks.
//
// Thread-safety: pure functions over the caller's text; any thread.
#pragma once

#include <array>
#include <string>
#include <string_view>

// The line kinds and their mode numbers.
enum class case_mode : int { address = -1, name = 0, last_line = 1 };

// True for a word to be proper-cased: letters, blanks and apostrophes (a
// final '.' allowed), or an ordinal number with its right suffix in any case
// ("42ND", "11th", "1ST"; not "42ST"). Words of digits, '-' and '.' only
// (the empty word too) are not caseable.
bool is_caseable_word(std::string_view word);

// Proper-cases one word in place by the word rules above.
void surname_case(std::string& word);

// Proper-cases a line in place by the line rules above.
void ProperCase(std::string& line, case_mode mode);

// The surname table: 437 spellings with an inner capital (and the roman
// numerals II to XX), sorted by their lower-case form, which is the key.
// Defined in surname_table.cc.
extern const std::array<std::string_view, 437> kSurnameTable;
