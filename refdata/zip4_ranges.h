// Number ranges outside a block: is a number in a range, and the numbers
// of a range with their add-ons.
//
// Thread-safety: pure functions, callable from any thread.
#pragma once

#include <cstddef>

constexpr int kZip4RangeListLimit = 16383;    // longest range list text
constexpr int kZip4RangeListParity = -1;      // the parity code is neither 'B' nor the low's parity
constexpr int kZip4RangeListTooLong = -98;    // the text would pass kZip4RangeListLimit
constexpr int kZip4RangeListAddonPast = -99;  // an add-on would pass the add-on high

// Whether number (at most 10 characters) lies in the range low..high with
// parity code ('O', 'E' or 'B'): 1 in the range and the code is 'B' or
// the number's parity; 2 in the range with the other parity; 0 outside
// (also for a number of more than 10 characters, or an empty one); -1 when
// low and high are of different classes or patterns. A range whose low is
// all digits admits only all-digit numbers, compared as integers; any other
// range only numbers of its own segment pattern, compared segment by
// segment ('S' segments not compared).
int num_in_range(const char* number, const char* low, const char* high, char parity_code);

// Lists the numbers of one range with their add-ons into out (out_size
// bytes, NUL-terminated): for an all-digit low, "%d\t%04d\t" lines from low
// to high, stepping 2 unless the code is 'B', the add-on counting up from
// addon_low; without an add-on high (empty or 0), "%d\t%s\t" with the
// add-on low text. Other lows enumerate the first segment in which low and
// high differ (zip4_number.h): digit segments 'N', 'n' by value (step 2
// when it is the last segment and the code is not 'B'), with add-ons as
// above; other segments count up from the low's to the high's, every line
// with the add-on low text. Returns the number of lines; 0 when low is
// empty, the range is empty or its low and high do not have one pattern;
// kZip4RangeList* codes.
int zip4_range_list(const char* low, const char* high, const char* addon_low, const char* addon_high, char parity_code,
                    char* out, std::size_t out_size);
