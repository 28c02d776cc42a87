// The military search: the unit name of a military address (UNIT 2050,
// CMR 450, PSC 3, a ship's name) looked up as a street of the ZIPs of the
// search context, and its box number in that street's block.
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

#include <cstdint>

struct thread_record;

// A window of tokens that may hold the unit name.
struct military_window {
  int first = -1;
  int last = -1;  // -1: no window
};

// The windows tried for the unit name, in order, for a delivery line of
// tokens 0..delivery_last with the box number at token `box` (-1 none)
// whose marker is a token of its own (`box_marker`: "BOX", "#", "NUM" ...)
// or joined to it ("#4190"). The name ends before the marker, or at the
// last delivery token without a box number; the first window is the whole
// name, the second its last two tokens when it has three or more. Returns
// the number of windows written (0 to 2).
int military_windows(int delivery_last, int box, bool box_marker, military_window (&out)[2]);

// Searches the military form of the delivery line: nothing when the tokens
// outside the form cost more than RECORD_POINTS_MAX points. The first
// window whose text (its token texts joined by blanks; one of more than 64
// characters is not searched) names streets of the context's city
// (Apc2StrCount) becomes the unit name; its tokens are taken, and each of
// those streets makes one candidate of the street's name with the box
// number, its ZIP+4 step (a 'D' of the notes dropped on success) and
// evaluate_candidate; the PMB number is not the candidate's. Returns 1 when
// any evaluation kept a candidate with a carrier route; 0 otherwise, also
// when no window names a street or a lookup failed (logged, and
// r.data_failure set).
int query_military(thread_record& r);
