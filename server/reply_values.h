// The values of an address that the replies carry beside its candidates
// and that the engine does not keep in the form the replies need: the
// server part of the thread record (server_values), filled from the
// engine's outcome before each reply.
//
//   value                  from
//   reply_numbers[0]       the best REL of the address's candidates
//   reply_numbers[1]       the best REL of those with a carrier route
//   mode                   1 for a Puerto Rico address (urbanizations and
//                          alternate lines are shown), else 0
//   lastline_marks         the bits below
//   key_word               the box number of a PO box or route box, else
//                          empty
//   elot_code              emptied; the candidate completion sets it
//
// Last-line marks, set while the last line was resolved:
//   bit  mark  meaning
//   1    1     the address's ZIP is not in the data
//   2    2     the ZIP was dropped for the state it contradicts
//   4    3     no ZIP was resolved
//
// Thread-safety: call on the thread that matched r, after the match.
#pragma once

#include <cstdint>

struct match_candidate;
struct thread_record;

constexpr std::uint8_t kMarkZipUnknown = 1;
constexpr std::uint8_t kMarkZipDropped = 2;
constexpr std::uint8_t kMarkNoZip = 4;

// Fills r.server as the table above says.
void settle_reply_values(thread_record& r);

// The header character of the marks: '1' for mark 1, else '2' for mark 2,
// else '3' for mark 3, else '0'.
char lastline_mark_char(std::uint8_t marks) noexcept;

// The chosen candidate of r's address; null when none is chosen (the
// chosen number is 0 or less, or beyond the list).
match_candidate* chosen_candidate(thread_record& r) noexcept;
