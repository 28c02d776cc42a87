// The candidate tree and list of an address: the kept match_candidates
// (candidates.h) ranked in a 2-3 tree whose nodes come from the thread
// record's fixed node pool, and flattened into the candidate list after
// every change.
//
// Order: a candidate goes before another when its REL is higher, or the
// RELs are equal and its record type letter is lower (byte order); equal
// REL and letter keep the order of insertion.
//
// Limits: the array holds MAX_CANDIDATES candidates and the pool
// CANDIDATE_TREE_NODES nodes. A candidate beyond either is refused and
// logged under "candidate_add()"; the address goes on with the candidates
// it has. reset_address empties the tree, the list and the counters.
//
// Thread-safety: every function works on the record it is given, which
// belongs to the calling thread.
#pragma once

struct thread_record;
struct match_candidate;

// Results of candidate_add.
constexpr int CANDIDATE_ADDED = 1;
constexpr int CANDIDATE_REFUSED = -1;

// The next free match_candidate of the array, cleared, with pool index -1
// and DPV result 255; it counts only once the caller raises the count after
// a successful candidate_add. nullptr when the array is full (logged "TOO
// MANY CANDIDATES").
match_candidate* candidate_next(thread_record& r);

// Inserts c (an element of the record's array) into the tree and flattens
// the tree into the list. Returns CANDIDATE_ADDED, or CANDIDATE_REFUSED
// when the node pool cannot give the nodes the insert needs (logged
// "CANDIDATE TREE FULL"); the tree and list are then unchanged.
[[nodiscard]] int candidate_add(thread_record& r, match_candidate& c);

// Empties the tree, inserts the counted candidates again in array order
// and flattens. 1, or CANDIDATE_REFUSED when a node was refused (the
// candidates inserted before it are listed).
int rebuild_candidates(thread_record& r);

// Empties the tree (root and node count 0); the list is left as it is.
void reset_candidates(thread_record& r);

// Keeps the leading candidates of the list whose REL is above rel and
// returns their number.
int count_above(thread_record& r, int rel);

// Walking the list from position 1, the first candidate whose REL is below
// both a and b ends the list; before it, every candidate with REL below a
// and no carrier route is removed (the others close up). Returns the
// number kept.
int trim_candidates(thread_record& r, int a, int b);
