// The cost of the delivery tokens that the current candidate's token usage
// leaves untaken: what decides, before any scoring, whether the candidate
// explains the input well enough to be scored at all, and the unused-token
// points that scoring charges.
//
// Thread-safety: works on the calling thread's record only.
#pragma once

struct thread_record;
struct phy_candidate;

// Costs of dual_exemptions.
constexpr int USAGE_COST_ABORT_UNUSED = 16;   // "ABORT UNUSED TOKENS": the untaken tokens cost more than 15
constexpr int USAGE_COST_ABORT_OVERLAP = 100;  // "ABORT TOKEN OVERLAP": a token taken several times

// The taken byte of the dual-exemption token.
constexpr unsigned char TAKEN_DUAL_EXEMPTION = 166;

// The cost of the untaken delivery tokens (0..delivery_last) of candidate
// c after its token usage: USAGE_COST_ABORT_OVERLAP when a token is taken
// several times; else the sum over the untaken tokens of 0 for a number
// marker or a city prefix word, 10 for another name word (5 with `allow`
// when it directly follows the tokens of c's urbanization entry), 16 for a
// token of positive number kind, 4 for any other token; a sum above 15 is
// USAGE_COST_ABORT_UNUSED. With `allow`, two untaken tokens cost nothing
// and are taken: the dual-exemption token (taken byte 166), and a suffix
// word right after c's name when c has a suffix and no input suffix was
// taken (its position becomes the suffix substitution position). The usage
// counts are set afresh (count_token_usage). In diagnostic mode the summary
// goes to c's note text.
int dual_exemptions(thread_record& r, phy_candidate& c, bool allow);

// Sets the usage counts never, once, dual and several of r's token usage
// from the taken bytes of the delivery tokens.
void count_token_usage(thread_record& r);
