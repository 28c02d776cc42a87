// The display of one record of the analysed list in the roles the user
// gives its columns.
// Thread-safety: one caller at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/export.h"

// Sizes of orvxScroll's outputs; longer texts are cut to fit.
constexpr std::size_t ORVX_KEY_SIZE = 256;
constexpr std::size_t ORVX_NAMES_SIZE = 512;
constexpr std::size_t ORVX_ADDRESS_SIZE = 1024;
// A name-overflow text of this length or more is shown as NAME_OVERFLOW.
constexpr std::size_t NAME_OVERFLOW_LIMIT = 256;

// The values of the listed columns (from 1, at most five, separated by
// colons) of a record's fields: each with its white space squeezed, empty
// ones left out, joined by single blanks; "NAME_OVERFLOW" when that would
// reach 256 characters.
std::string name_overflow_text(const std::string& columns, const std::string* fields, int count);

// Displays record `record` (from 1) of the list counted last. `roles` is
// nine numbers separated by TABs (key, name lines 1 and 2, address lines 1
// to 3, city, state, ZIP): column numbers from 1 for a delimited list (0
// none, -1 for a name line: the name-overflow columns), positions from 1
// for a fixed-field list. `lengths` is, for a fixed-field list, the nine
// lengths separated by TABs; for a delimited list the name-overflow
// columns separated by colons, or empty. A delimited display is chosen when
// `lengths` is empty or `roles` holds "-1". Returns 0, or -1 with empty
// outputs when the record cannot be read (a record number outside the list
// among them).
NUV_EXPORT int orvxScroll(const char* unused, const int32_t* record, const char* roles, const char* lengths,
                          char* key, char* names, char* address);
