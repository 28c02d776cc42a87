// Checking a last line that the user types for a list.
// Thread-safety: one caller at a time (czp.dat is loaded on first use).
#pragma once

#include "common/export.h"

// In place: the text without leading white space and commas, its white
// space squeezed to single blanks; when it is a valid last line (a city of
// letters and blanks that agrees with a ZIP of czp.dat, and that ZIP's
// state), rewritten as "CITY ST ZIP" or "CITY ST ZIP-ZIP4" and 1; else 0
// with the squeezed text. REQUIRES: the buffer holds strlen(text) + 2
// bytes (a 9-digit ZIP gains its hyphen).
NUV_EXPORT int orvxValidLast(char* text);
