// Small exports of the list library for the desktop front end: counting
// running processes of a program, the barcode font, and the texts that
// print a Code 128 or an interleaved 2 of 5 barcode in a barcode font.
// Numbers come by pointer; each is also exported with a leading underscore.
//
// Thread-safety: any thread may call them.
#pragma once

#include <cstdint>

#include "common/export.h"

// Counts the running processes whose executable file name equals name,
// letters compared without regard to case and ".exe" optional on either
// side, into *count. Every process is counted (no cap). 0.
NUV_EXPORT int ZentravoActive(const char* name, int32_t* count);

// There is no window system: the barcode font files are not loaded; the
// call logs "AddFontResource()" with their paths and returns 0.
NUV_EXPORT int NUVFont(void);

// The Code 128 font text of a ZIP routing code into out: START C, FNC1, the
// value 42, the first digit alone, the other digits in pairs (a last single
// digit alone), the check symbol, STOP and a NUL. Symbol values map to
// characters: 0 -> 194, 1-94 -> value + 32, 95-106 -> value + 100. out
// holds at least kCode128TextSize bytes. 0; -1 (out empty) when digits is
// empty, holds other characters than digits or more than kCode128Digits.
constexpr int kCode128Digits = 32;
constexpr int kCode128TextSize = kCode128Digits + 8;
NUV_EXPORT int AMSet128(const char* digits, char* out);

// The interleaved 2 of 5 font text of a number of at most eight digits into
// out: 197, its four digit pairs from the left (v + 32 below 95, else
// v + 97), the check character (*check + 32) when *check is not 0, 198 and
// a NUL. out holds at least 8 bytes. 0; -1 (out empty) when number is not
// 1-8 digits or the check value is not 1-94.
NUV_EXPORT int AMSet2of5(int32_t* check, const char* number, char* out);
