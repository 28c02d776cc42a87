// The address argument of nuvdiag's engine subcommands: the address lines
// joined by "::", matched in the calling thread's record with the stages
// installed, so that the tokens and the parse are those of the engine.
// Until a subcommand starts the engine (engine_start.h) none is installed:
// the last line is read from its tokens and no search runs.
#pragma once

#include <cstdint>
#include <string_view>

struct thread_record;

// Matches the address; returns the thread's record, null when the thread
// has no record (the failure is logged). The record's line texts point
// into a buffer that lives until the next call.
const thread_record* diag_match_address(std::string_view joined);

// The same as a request of the record form (match_request with form "NUV"
// and the request mask `mask`), with the name line `name` (empty: none).
const thread_record* diag_match_request(std::string_view joined, std::uint32_t mask, std::string_view name);
