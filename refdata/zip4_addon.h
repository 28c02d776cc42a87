// Texts of ZIP+4 add-ons and add-on codes.
//
// An add-on is 0 to 9999 and prints "%04d"; a negative add-on is a code
// (zip4_format.h kCode*) and prints as a four-letter name.
//
// Thread-safety: pure functions, callable from any thread.
#pragma once

#include <cstdint>

constexpr int kZip4AddonSize = 5;  // four characters and NUL

// The text of an add-on for hits: "%04d" for 0 to 9999; "NDEL", "ALTR",
// "FIRM", "BLDG", "MLVR", "ANVR" for the codes -1 to -6; "XXXX" for any
// other value (another code, or an add-on past 9999 that no field holds).
void zip4_code_text(int32_t addon, char out[kZip4AddonSize]);

// The text of an add-on for lists and replies: as zip4_code_text, but only
// the codes -1 to -4 have names; every other code is "XXXX".
void zip4_addon_text(int32_t addon, char out[kZip4AddonSize]);
