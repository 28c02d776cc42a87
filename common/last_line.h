// The split of a last line into city, state, ZIP and ZIP+4.
//
// No state is kept; any thread may call it with buffers of its own.
#pragma once

#include <cstddef>

// Sizes of the fixed outputs of ams_parse_last, NUL included.
constexpr std::size_t AMS_STATE_SIZE = 3;
constexpr std::size_t AMS_ZIP_SIZE = 6;
constexpr std::size_t AMS_ZIP4_SIZE = 5;

// Reads one word as a ZIP part: 5 digits (the ZIP), 9 digits (ZIP and
// ZIP+4) or 5 digits, a hyphen and 4 digits. Returns true with zip and zip4
// written (zip4 empty when absent); false, leaving both as they were, when
// the word is none of these.
bool read_zip_part(const char* word, char (&zip)[AMS_ZIP_SIZE], char (&zip4)[AMS_ZIP4_SIZE]);

// Splits a last line ("SAN JUAN PR 00926-1234") into its parts. The line is
// split into words (fcmn_words), white space at its end ignored. The last
// word is its ZIP part when it is 5 digits (ZIP), 9 digits (ZIP and ZIP+4)
// or 5 digits, a hyphen and 4 digits; the word before the ZIP part (or the
// last word when there is none) is the state and must have exactly 2
// characters; at least one word must stand before it, and the city is those
// words joined by single blanks. Returns 1 when the line splits, with every
// output written (ZIP and ZIP+4 empty when absent); else 0 with every output
// empty: no words, a last word beginning with "-", a state word not of 2
// characters (as when the ZIP+4 stands apart after the ZIP), or no city.
// A city longer than `city_size` - 1 characters is cut to fit.
int ams_parse_last(const char* line, char* city, std::size_t city_size, char (&state)[AMS_STATE_SIZE],
                   char (&zip)[AMS_ZIP_SIZE], char (&zip4)[AMS_ZIP4_SIZE]);
