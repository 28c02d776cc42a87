// The resolution of an address's candidate list: after the searches of a
// pass of ZIP contexts (threshold 96), at the end (threshold 0) and from the
// military search (threshold 85), resolve_status either chooses one
// candidate (OBSERVATION 29 "MATCHED") or sets the observation that says
// why none was chosen.
//
// Thread-safety: every function works on the record it is given, which
// belongs to the calling thread.
#pragma once

struct thread_record;
struct match_candidate;

// Lowest REL at which a single exact candidate, or a considered one, is
// taken as found rather than "no such number".
constexpr int REL_MATCH_MIN = 74;
// Lowest REL of the first candidate for which the tie-break rules run.
constexpr int REL_TIE_BREAK_MIN = 77;

// Decides on the list. Returns 1 when the address is settled: a match
// (OBSERVATION 29, the chosen index its list position) or a CASS stop
// (the stop's observation, chosen index CHOSEN_STOPPED, so that a later
// call returns 1 at once). Returns 0 when it is not (the searches may go
// on): the chosen index is then 0 when the best REL is below the threshold
// (OBSERVATION left at 255), else -1 with the observation that says why
// nothing was chosen. When the thread record's data_failure flag is set
// and nothing was chosen, that observation is 45 "CALL_NUV_SUPPORT" (a
// reference lookup failed, so "not found" would be untrue); a CASS stop
// keeps its code.
// The caller's location text of the original interface is not taken:
// nothing in the resolution reads it.
int resolve_status(thread_record& r, int threshold);

// Narrows the list to the candidates this resolution considers, stores the
// mode and threshold, and fills the resolution record's per-candidate
// fields and counters.
void resolution_setup(thread_record& r);

// After a tie-break promotion has rebuilt the tree: narrows the list again
// by the stored mode (mode 1 trim_candidates (best deliverable REL,
// threshold - 3), mode 2 count_above (threshold - 3), mode 3 count_above
// (best REL - 3)) and sets the considered count to what it keeps. The
// per-candidate fields and counters keep what the tie-break rules read.
void recount_considered(thread_record& r);

// Deliverable: exact, with a numeric ZIP+4 and a carrier route other than
// "NDEL".
bool candidate_deliverable(const match_candidate& c);

// The observation of a candidate that must stop: from its "K<digit>" tag,
// else 6 "<CASS_STOP_K1>" with address bit 48, else 15 "<CASS_STOP_K?>".
int candidate_stop_code(const match_candidate& c);
