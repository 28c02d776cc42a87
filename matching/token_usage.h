// Token usage of a street candidate: which input tokens the current pool
// candidate (r.pool_state.last) explains — its street name, suffix and
// directionals, primary number, unit designators and secondary numbers,
// and noise before the last line.
//
// token_usage records the roles in r.search.positions (the searches reset
// them per search: positions -1, counts 0), adds one to the taken count of
// every token it uses, fills the candidate's primary number, unit
// designator and secondary number from the tokens where the candidate has
// none, and leaves the delivery tokens no role takes counted in
// positions.unused_count for the REL scoring. In diagnostic mode each
// decision is appended to the candidate's note text (usage_notes.h);
// positions are set the same way either way.
//
// Thread-safety: works on the calling thread's record only.
#pragma once

struct thread_record;

// Match methods below this one are the Publication 28 methods: their
// candidate was built from the parse's chosen street reading, whose tokens
// it takes; so does a candidate of the number-into-name variant
// (street_variants.h).
constexpr int USAGE_PUB28_METHOD_END = 15;

// Decides the token usage of the current candidate. Does nothing when the
// pool has handed out no candidate for this address.
void token_usage(thread_record& r);

// Counts the delivery tokens (0..delivery_last) that no role takes into
// positions.unused_count and returns the count.
int count_unused_tokens(thread_record& r);
