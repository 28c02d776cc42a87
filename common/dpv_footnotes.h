// The DPV footnote text of a dpv_result byte.
//
// dpv_result (one byte, from delivery point validation):
//   bits 1-0  3 confirmed (Y), 2 primary confirmed but not the secondary
//             (S), 1 secondary missing on a highrise or firm default (D),
//             0 not confirmed
//   bit 4     CMRA
//   bit 8     the input carries a private mailbox (PMB)
//   bit 32    no-stat
//   bit 64    vacant
// Without a confirmed lookup the byte is one of the fixed values 0, 3, 16,
// 20, 32, 36, 52, 4, 64 (each also with the PMB bit).
//
// Footnote text "%c%c%cAA%s%s": confirmation, CMRA and false-positive
// characters, "AA", then up to two footnotes; the longest is 9 characters
// ("YY AABBRR"). The first rule that applies, with v the byte and t the
// record type letter:
//   1. (v & 3) = 3 or v = 64, and t 'G', 'M' or 'U': "Y  AAG1", "Y  AAF1",
//      "Y  AAU1"
//   2. v = 64: "   AA"
//   3. (v & 7) = 4: "   A1M1" for 20 and 52, "   A1P1" for 36, else "   A1"
//   4. (v & 3) = 0: "N NAA" and "P1" (v & 32), "M3" (v & 16), "P3" (t 'P',
//      'R' or 'p'), else "M3"
//   5. otherwise: 'Y' ((v & 3) = 3), 'S' (v & 2) or 'D'; 'Y' (v & 4), a
//      blank (t 'G', 'M', 'U') or 'N'; a blank; "AA"; "BB", "CC" or "N1"
//      for Y, S, D; "RR" (v & 4 and v & 8), "R1" (v & 4) or nothing.
//      vacant = 'Y' when v & 64, else 'N'; no-stat = 'Y' when v & 32,
//      else 'N'.
// The vacant and no-stat characters, when given, are first set to a blank;
// only rule 5 sets them otherwise.
//
// Thread-safety: pure functions; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>

// A buffer that holds every footnote text and its NUL.
constexpr std::size_t kDpvFootnoteSize = 10;

// The footnote text of v for record type t into out (at most out_size
// bytes, NUL included; kDpvFootnoteSize holds every text). vacant and
// no_stat may be null. Returns out.
char* dpv_footnotes(char* out, std::size_t out_size, std::uint8_t v, char t, char* vacant,
                    char* no_stat) noexcept;

// dpv_footnotes with t 'U' when unique_zip is not 0, else 'M' for a street
// record ('S') in the military states "AA", "AE" and "AP", else t. A null
// state counts as empty. Returns out.
char* dpv_footnotes_mil(char* out, std::size_t out_size, char* vacant, char* no_stat, int unique_zip, char t,
                        const char* state, std::uint8_t v) noexcept;
