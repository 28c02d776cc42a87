// The ZIP+4 flags text of a candidate (its z4_notes after the ZIP+4
// lookup): one letter per fact about the record that gave the add-on.
//
// | text  | when                                                          |
// |-------|---------------------------------------------------------------|
// | ND2   | the entry is non-delivery (then only F and B follow)          |
// | USX   | the entry is ambiguous (then only F and B follow)             |
// | M     | the number was found in another form than the candidate's     |
// | +     | the record has a non-default city                             |
// | @     | flag 8: ALTR, or a lower-case route                           |
// | A     | flag 0x100: a number with letters in a numeric range          |
// | D / U | flag 0x20: a default hit; else flag 0x80: a number given to a |
// |       | record without number                                         |
// | L     | flag 0x10: the record is marked L                             |
// | N     | the add-on is NDEL                                            |
// | B     | flag 2: BLDG                                                  |
// | F     | flag 4: FIRM                                                  |
//
// Thread-safety: pure functions, callable from any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "refdata/zip4_entry_eval.h"

// Whether the entry that found the add-on differs from the candidate's
// number. Puerto Rico numbers differ only when the candidate has a number
// and, walking both texts together, two unequal characters neither of
// which is '-' meet, or at least two hyphen steps are made (an unequal
// pair with one '-': the side holding it moves on by two, the other by
// one). So 12-3 is 123, while 12A is not.
bool zip4_numbers_differ(std::string_view entry, std::string_view candidate, bool puerto_rico);

// Writes the flags text of an entry's result into out (size bytes, always
// NUL-terminated); modified gives the "M".
void zip4_flags_text(const zip4_entry_result& result, bool modified, char* out, std::size_t size);
