// The address text edit: upper case and the punctuation rules of address
// words, applied before a line is split into words.
//
// Works in place on a NUL-terminated text of the caller; any thread may
// call it on a text of its own.
#pragma once

// Edits text in place and returns it:
//   1. with trim set, first fcmn_squeeze_upper (trim, single blanks, upper
//      case); an empty text is returned as it is;
//   2. letters are kept, raised to upper case; digits and '#', '&', '(',
//      ')', '/' are kept; '.' is kept when a digit follows it, else it
//      becomes a blank; ',' becomes a blank; '-' and blank are kept; every
//      other character is dropped;
//   3. a blank or '-' is written only when the character written before it
//      is not the same one (runs collapse to one);
//   4. a trailing blank is removed.
// A null text is returned as it is.
char* edit_address(char* text, int trim);
