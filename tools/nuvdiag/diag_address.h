// The address argument of nuvdiag's engine subcommands: the address lines
// joined by "::", matched in the calling thread's record with the stages
// installed (none in nuvdiag: the last line is read from its tokens and no
// search runs), so that the tokens and the parse are those of the engine.
#pragma once

#include <string_view>

struct thread_record;

// Matches the address; returns the thread's record, null when the thread
// has no record (the failure is logged). The record's line texts point
// into a buffer that lives until the next call.
const thread_record* diag_match_address(std::string_view joined);
