// The 3553 command: "<cmd=3553>" writes the PS Form 3553 merge file
// (ps3553_merge_file.h) from the global set and every slot's set.
#pragma once

#include <string_view>

struct conn_slot;

// The command's replies: the file was written, or it was not (the cause is
// in the log).
inline constexpr std::string_view kPs3553Written = "<3553 merge file created>";
inline constexpr std::string_view kPs3553NotWritten = "ERROR: See log.";

// The handler (command_handler.h) of "<cmd=3553>": writes the merge file
// and answers kPs3553Written, or kPs3553NotWritten when the file was not
// written. A request without its closing ">" is answered
// "<unsupported command>", and one from a peer that is not a loopback
// address "<denied>" (logged); neither writes anything.
int command_3553(conn_slot& slot, std::string_view request);
