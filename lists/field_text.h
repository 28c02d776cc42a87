// Small text routines of the list library: dates, line ends, field copies.
#pragma once

#include <ctime>

// Writes the local date of `now` as "MM/DD/YY" (two-digit year) into buffer,
// which holds at least 9 bytes; returns buffer.
char* fcmn_today(char* buffer, std::time_t now = std::time(nullptr));

// Removes one trailing LF and then one trailing CR; returns the new length.
int fcmn_strip_crlf(char* text);

// The length of source[0..length) without its trailing white space (blank,
// TAB, CR, LF, VT, FF; bytes above 127 are letters, never white space).
int fcmn_trimmed_length(const char* source, int length);

// Copies source[0..source_length), trailing white space dropped, at most
// `maximum` characters, into destination (maximum + 1 bytes), NUL-terminated.
// Returns the number of characters copied.
int fcmn_copy_field(char* destination, const char* source, int source_length, int maximum);

// Turns the ASCII lower-case letters of text into upper case, in place.
void fcmn_upper(char* text);
