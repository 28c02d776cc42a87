// The server's side of a burst connection: blocks of addresses received
// compressed, every record matched on the connection's own thread, and the
// compressed result lines sent back (the block format: common/burst_block.h).
//
// Exchange, per block (each server message ends with "<<FIN>>"):
//
//   | state | server                                  | client                     |
//   |-------|-----------------------------------------|----------------------------|
//   | B1R   | receives "<cmd=brst ...>" (or           |                            |
//   |       | "<cmd=done>": "<done>", the end)        |                            |
//   | B2S   | "<burst>"                               |                            |
//   | Q1R   | receives the block                      |                            |
//   | Q2S   | "%d" (the bytes received) or            |                            |
//   |       | "ERROR: %s" (fault below)               |                            |
//   | Q3R   | receives "<cmd=good>", "<cmd=diss>" or  |                            |
//   |       | "<cmd=send>" (Q4S: "<cmd=cont>", Q1R)   |                            |
//   |       | matches the records                     |                            |
//   | R1S   | the result block                        |                            |
//   | R2R   | receives the client's count of it       |                            |
//   | R3S   | "<cmd=good>" when equal; else           |                            |
//   |       | "<cmd=send>" (R4R: "<cmd=cont>", R1S),  |                            |
//   |       | "<cmd=diss>" after the third send       |                            |
//
//   | fault               | step   |
//   |---------------------|--------|
//   | "bad header format" | Q1R(b) |
//   | "ex-key failure"    | Q1R(c) |
//   | "uncompress failure"| Q1R(d) |
//   | "no burst delimiter"| Q1R(e) |
//   | "bad request format"| Q1R(f) |
//   | "hdr_cnt != rec_cnt"| Q1R(g) |
//
// A "<cmd=good>" after an error answer ends the conversation: no record of
// a bad block is matched. Any failed step ends the connection with one log
// entry (burst_log). Records are matched in batch mode without diagnostic
// words. A block whose header begins "<B", from a loopback peer, is written
// to the dump file NUV_ROOT/OID.BLOCK (NUV_ROOT/OID.0SLOT without a block
// index) before it is matched; from another peer the dump is refused in
// the log and the block served.
//
// Messages (burst_recv): waits of 10 s, at most 18 empty ones in a row.
// Bytes after a message are kept for the next. A message is
//   - a number: its digits (when they are a proper prefix of the expected
//     acknowledgement, more digits are awaited a short grace);
//   - a command: "<cmd=" up to its ">" (at most kBurstCommandMax bytes);
//   - a block: up to an end marker after which the header and digest check
//     out; a marker whose block fails its digest ends the message only when
//     no more bytes follow within the grace;
//   - anything else: the bytes that arrived at once.
// 262,143 bytes without an end marker end the connection. Once the
// shutdown asked the slot to stop, a wait with nothing of a new message
// ends the connection, and a message in hand gets kFinishBound more.
//
// Thread-safety: a burst connection's thread uses only its own slot, its
// buffers (allocated at the grant) and its own record.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/burst_block.h"
#include "matching/match_slot.h"
#include "server/reply_forms.h"

// The longest command message on a burst connection.
constexpr std::size_t kBurstCommandMax = 128;
// The result text of a block: 512 lines at their longest.
constexpr std::size_t kBurstResultTextSize = kBurstRecordsMax * kBurstLineMax;
// The result block: the compressed text (zlib's bound: the text plus a
// thousandth and 13 bytes, kept with room to spare), the digest, and the
// reply end marker.
constexpr std::size_t kBurstResultBlockSize =
    kBurstResultTextSize + kBurstResultTextSize / 256 + 64 + kBurstDigestSize + REPLY_SPARE_BYTES;

// The buffers of one burst connection.
struct burst_area {
  char message[kBurstBlockMax + 1];     // received bytes: the message in hand and any after it
  std::size_t held = 0;                 // bytes in `message`
  std::size_t taken = 0;                // the message in hand, at the front of `message`
  char request[kBurstAreaSize + 1];     // the block's records, uncompressed
  std::array<burst_record, kBurstRecordsMax> records;
  char result[kBurstResultTextSize + 1];  // the result lines
  char block[kBurstResultBlockSize];    // the result block
  bool peer_gone = false;               // the client closed or reset the connection
};

// The length of the first whole message in `data` (above): > 0; 0 when
// more bytes are needed; -1 when they can never make one (a command over
// kBurstCommandMax, a block over kBurstBlockMax). `expected_ack`: the
// decimal text that a numeric acknowledgement should equal, or empty.
// `grace_over`: the short wait for more bytes passed without any.
long burst_message_length(std::string_view data, std::string_view expected_ack, bool grace_over);

// Start routine of the thread of burst slot `index` (persistent.h). Returns 0.
int mtper_thread_burst(int index);
