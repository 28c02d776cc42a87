// Directionals as points of the compass.
//
// The eight directionals of addresses (N, NE, E, SE, S, SW, W, NW) lie
// round the compass; two are adjacent when they are one step apart. The
// engine's token usage and the LACSLink street search both score a
// directional that is one step off as a near miss.
//
// Thread-safety: pure functions; any thread.
#pragma once

// 1 when the directionals a and b are one compass step apart: N with NE or
// NW, NE with N or E, E with NE or SE, SE with E or S, S with SE or SW, SW
// with S or W, W with SW or NW, NW with W or N. 0 otherwise, also when
// either is not one of the eight (or is null) and when they are equal.
int dir_adjacent(const char* a, const char* b);
