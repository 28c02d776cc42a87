// The reply forms of an address request: the record reply, the label reply
// and the burst result line, written from the calling thread's match record
// right after its match.
//
// Record reply (record-form requests; the client exports):
//   offset  size  field
//   0       5     total length of the reply, "%05d"
//   5       4     candidate count, "% 4d" (the lines sent, when cut)
//   9       4     observation code, "% 4d" (255: none decided)
//   13      32    PMB number of the address, left-aligned
//   45      4     chosen candidate number, "% 4d" (0 or less: none)
//   49      4     best REL of the candidates, "% 4d"
//   53      4     best REL of the candidates with a carrier route, "% 4d"
//   57      1     mode: '1' Puerto Rico address, else '0'
//   58      1     last-line mark: '1', '2', '3' or '0' (reply_values.h)
//   59      1     address type letter, a blank when none
//   60      32    key word (box number), left-aligned
//   92      1     index of the last address line, 0 to 9
//   93      1     LACSLink status, 0 to 9
//   94            then: nothing (batch request, none chosen); "empty" (no
//                 candidates); else one line per candidate shown (the
//                 chosen one alone for a batch request, else all in order):
//                 25 fields ended by TAB, the last by CR LF:
//     1 REL  2 AQF code  3 city  4 state  5 ZIP  6 add-on  7 delivery point
//     (two digits, check digit)  8 carrier route  9 urbanization  10 firm or
//     building  11 alternate line  12 PMB  13 primary  14 pre-directional
//     15 street name  16 suffix  17 post-directional  18 designator
//     19 secondary  20 extra secondary  21 candidate number  22 match
//     method  23 county number (with eLOT, the eLOT code right before it)
//     24 DPV byte  25 CASS log text with its diagnostics (diagnostic
//     request), else empty.
//     A candidate with its own delivery line (unique ZIP) carries it as
//     field 15 and leaves 9 to 11, 13, 14 and 16 to 20 empty.
// Numbers that would not fit their width are held at its bounds. The
// reply, and the diagnostic words after it, stay within REPLY_BUFFER_SIZE:
// a candidate line that would pass it is left out with all lines after it
// (line n stays candidate n), the count field gives the lines sent, and the
// cut is logged with the address.
//
// Label reply (label-form requests): the chosen candidate, else all; per
// candidate a block of five CR LF lines, the key line
// "//KEY=n REL=r AQF=... CRT=... DPV=d [ELOT=...] CNTY=...", the extra lines
// and the delivery line, the last line and "/ZIP add-on point/" (without a
// delivery point: "/ZIP/" and 7 blanks, and AQF followed by "0x%X" of an
// add-on DPV did not confirm). No candidates: the observation name alone.
// Past 4,088 bytes the reply becomes "<OVERFLOW> n candidates".
//
// Burst result line: "RESULT\tEXTRA\tDELIVERY\tLAST\n" (burst_line.cc).
//
// Every writer completes the candidates it shows first
// (candidate_completion.h): call one writer once after each match.
//
// Thread-safety: each writer works on the calling thread's record and its
// bound slot (matching/thread_record.h) only.
#pragma once

#include <cstddef>

// Bytes of the record reply header.
constexpr int kRecordHeaderSize = 94;
// A label reply longer than this becomes the overflow text.
constexpr int kLabelReplyLimit = 4088;
// The longest burst result line, its LF included (its four texts at their
// longest and the TABs).
constexpr std::size_t kBurstLineMax = 684;

// Writes the record reply into target, or into the thread's slot reply
// buffer when target is null, and returns its length (0 when the thread
// has no record). REQUIRES: target holds REPLY_BUFFER_SIZE +
// REPLY_SPARE_BYTES bytes. Room for the diagnostic words is kept.
int format_record_reply(char* target);

// Writes the label reply into the thread's slot reply buffer; returns its
// length (0 when the thread has no record).
int format_label_reply();

// Writes the burst result line of the thread's last match into out
// (capacity bytes, NUL included) and returns its length; -1, with nothing
// written, when the line and its NUL do not fit (or without a record).
int format_burst_line(char* out, std::size_t capacity);

// Appends the diagnostic words after a record reply of `length` bytes:
// the text of each input token of the thread's last match, separated by
// TABs. Whole words only, and the reply stays at most `limit` bytes long;
// a NUL follows (reply holds limit + 1 bytes). Returns the new length.
int append_diagnostic_words(char* reply, int length, int limit);

// The number of bytes append_diagnostic_words adds to a reply with room.
int diagnostic_words_length();

// Installs the record and label writers for match_request
// (matching/reply_writers.h). Call once at start, before the server
// threads run.
void install_server_reply_writers();
