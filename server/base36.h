// Numbers written in base 36, as the burst result line carries the ZIP+4
// add-on and delivery point of an address whose ZIP+4 DPV did not confirm.
//
// Pure function; any thread may call it.
#pragma once

#include <cstddef>
#include <cstdint>

// Holds every 64-bit number in base 36 with its sign and NUL.
constexpr std::size_t kBase36Size = 15;

// Writes number into out with the digits "0" to "9" and "A" to "Z", most
// significant first, and a leading '-' when it is negative ("0" for 0).
// Returns out.
char* base36(std::int64_t number, char (&out)[kBase36Size]) noexcept;
