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
// index, mode 0600) before it is matched; from another peer the dump is
// refused in the log and the block served. One connection writes at most
// 64 dump files and 64 MiB of them; a dump beyond is refused in the log.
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
// 262,143 bytes without an end marker end the connection, and so does a
// message that is not whole REQ_DEADLINE seconds after its first byte
// ("recv(deadline)"): a client that trickles its bytes cannot hold a slot.
// Once the shutdown asked the slot to stop, a wait with nothing of a new
// message ends the connection, and a message in hand gets 2 s more.
//
// Thread-safety: a burst connection's thread uses only its own slot, its
// buffers (allocated at the grant) and its own record.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/burst_block.h"
#include "common/sha256.h"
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

// The search for the end of a block in the bytes of one message received so
// far. Every byte is searched and hashed once, however the bytes arrive and
// however many end markers they hold: the digest of the body runs along
// with the search, and each marker costs one finish of a copy of it.
struct block_end_scan {
  std::size_t searched = 0;   // no marker not yet judged begins before this
  int header_length = 0;      // 0 not read yet, -1 not a header
  SHA256_CTX body{};          // digest of the bytes [header_length, hashed)
  std::size_t hashed = 0;
};

// The buffers of one burst connection.
struct burst_area {
  char message[kBurstBlockMax + 1];     // received bytes: the message in hand and any after it
  std::size_t held = 0;                 // bytes in `message`
  std::size_t taken = 0;                // the message in hand, at the front of `message`
  block_end_scan scan;                  // the search for the end of the message after it
  char request[kBurstAreaSize + 1];     // the block's records, uncompressed
  std::array<burst_record, kBurstRecordsMax> records;
  char result[kBurstResultTextSize + 1];  // the result lines
  char block[kBurstResultBlockSize];    // the result block
  bool peer_gone = false;               // the client closed or reset the connection
  int dump_files = 0;                   // dump files this connection wrote
  long dump_bytes = 0;                  // and their bytes
};

// The length of the first whole message in `data` (above): > 0; 0 when
// more bytes are needed; -1 when they can never make one (a command over
// kBurstCommandMax, a block over kBurstBlockMax). `expected_ack`: the
// decimal text that a numeric acknowledgement should equal, or empty.
// `grace_over`: the short wait for more bytes passed without any.
long burst_message_length(std::string_view data, std::string_view expected_ack, bool grace_over);
// The same, going on from `scan`, which holds the search of a block over a
// shorter start of the same `data` (a new scan for a new message); costs
// time in proportion to the bytes added since.
long burst_message_length(std::string_view data, std::string_view expected_ack, bool grace_over,
                          block_end_scan& scan);

// Start routine of the thread of burst slot `index` (persistent.h). Returns 0.
int mtper_thread_burst(int index);
