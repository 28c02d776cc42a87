// Word and text helpers shared by every deliverable.
//
// Characters are single bytes; letters, digits and white space are those of
// ASCII (white space: blank, TAB, LF, VT, FF, CR).
#pragma once

#include <cstddef>

// True for blank, TAB, LF, VT, FF and CR.
inline bool fcmn_is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Removes trailing white space in place; returns the new length.
int fcmn_rtrim(char* text);

// In place: removes leading and trailing white space and replaces every
// inner run of white space by one blank. Returns the new length.
int fcmn_squeeze(char* text);

// As fcmn_squeeze, and upper-cases every letter.
int fcmn_squeeze_upper(char* text);
