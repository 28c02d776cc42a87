// The cost of the delivery tokens that the current candidate's token usage
// leaves untaken: what decides, before any scoring, whether the candidate
// explains the input well enough to be scored at all.
//
// Thread-safety: reads the calling thread's record only.
#pragma once

struct thread_record;

// Costs of unused_token_cost.
constexpr int USAGE_COST_ABORT_UNUSED = 16;   // "ABORT UNUSED TOKENS": the untaken tokens cost more than 15
constexpr int USAGE_COST_ABORT_OVERLAP = 100;  // "ABORT TOKEN OVERLAP": a token taken several times

// The cost of the untaken delivery tokens (0..delivery_last) after
// token_usage: USAGE_COST_ABORT_OVERLAP when a token is taken several
// times; else the sum over the untaken tokens of 0 for a number marker or
// a city prefix word, 10 for another name word, 16 for a token of positive
// number kind, 4 for any other token; a sum above 15 is
// USAGE_COST_ABORT_UNUSED. The dual-exemption token costs nothing.
int unused_token_cost(const thread_record& r);
