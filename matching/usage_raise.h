// Raising the token usage after a good candidate was kept: the input
// tokens that the candidate's name, directionals and suffix explain get a
// usage value (search_state.h) that keeps the later key searches of the
// address (other city-group contexts and the second pass) from keying and
// searching them again.
//
// Thread-safety: works on the calling thread's record only.
#pragma once

struct thread_record;

// Raises the token usage for pool record p, just scored to `rel` with its
// address flags in r.address_flags and its token usage in
// r.search.positions. Nothing for a street record with a misplaced
// primary number or an un-corroborated unit type (address bits 41, 42),
// for any stop bit (48-55), a REL or name score below 77, input words
// skipped or joined, or unmatched name words. Otherwise v = name score /
// 10; with a directional shift or a directional or suffix missing or
// changed (bits 23, 33, 34, 35) v is lowered by 3 when the name score is
// below 100, else by 3 for a changed suffix, 2 for a changed directional,
// 1 each for a missing element, a city change and a ZIP change (bits 33,
// 30, 29), and 3 in Puerto Rico with CASS flag 46; without those bits the
// tokens taken as directionals and suffix get the value v. Then every
// token of the name span whose value is below v is raised to v.
// REQUIRES: 0 <= p < pool_state.used.
void raise_token_usage(thread_record& r, int p, int rel);
