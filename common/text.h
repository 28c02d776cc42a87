// Word and text helpers shared by every deliverable: white space.
//
// Characters are single bytes; letters, digits and white space are those of
// ASCII (white space: blank, TAB, LF, VT, FF, CR). Every function works in
// place on a NUL-terminated text the caller owns; none keeps state, so any
// thread may call them on texts of its own.
#pragma once

#include <cstddef>

// True for blank, TAB, LF, VT, FF and CR.
inline bool fcmn_is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// True for the line-break characters LF, VT, FF and CR.
inline bool fcmn_is_line_break(char c) { return c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Removes trailing white space in place; returns the new length.
int fcmn_rtrim(char* text);

// In place: removes leading and trailing white space and replaces every
// inner run of white space by one blank. Returns the new length.
int fcmn_squeeze(char* text);

// As fcmn_squeeze, and upper-cases every letter.
int fcmn_squeeze_upper(char* text);

// Removes all white space in place; returns the new length.
int fcmn_strip_blanks(char* text);

// As fcmn_squeeze, except that each inner run of white space holding a
// line break (LF, VT, FF, CR) becomes one CR LF, with no blank beside it.
// White space at both ends goes, line breaks included. `size` is the
// capacity of the caller's buffer: a lone LF grows into CR LF, so the result
// can be longer than the text. Returns the new length, or -1 when the result
// and its NUL would not fit in `size` bytes (the text is then unchanged).
int fcmn_squeeze_lines(char* text, std::size_t size);
