// One burst connection to an address server, client side.
//
// Opening sends the burst command "<cmd=brst ORDER-TEXT>" (or
// "<cmd=brst ORDER>" without a client text) and waits for "<burst>"; with
// check_version it first asks for the AMS-II data version ("<cmd=amsv>") on
// a short connection of its own. Each block then runs these states; a
// failed step ends the block with its state text in error_step, and the
// connection is closed (the caller reconnects and sends the block again):
//
//   | state | client does                                   | failure step texts       |
//   |-------|-----------------------------------------------|--------------------------|
//   | B1S   | send the burst command                        | B1S(b)                   |
//   | B2R   | receive "<burst>"                             | B2R(c), other answer B2R(d) |
//   | Q1S   | send the block                                | Q1S                      |
//   | Q2R   | receive the acknowledgement: the block's      | Q2R(a)                   |
//   |       | length accepts it; "ERROR: ..." refuses it    |                          |
//   |       | (noted "Q2R(b)"), another number is bad       |                          |
//   |       | (noted "Q2R(c) ...")                          |                          |
//   | Q3S   | accepted: "<cmd=good>"; refused or bad on the | Q3S(a), Q3S(c); third:   |
//   |       | third send: "<cmd=diss>"; else "<cmd=send>"   | "Q3S(b) -- TOO MANY      |
//   |       |                                               | RETRIES - GIVING UP"     |
//   | Q4R   | receive "<cmd=cont>", then Q1S again          | Q4R(a), other answer Q4R(b) |
//   | R1R   | receive the result block                      | R1R(a)                   |
//   | R2S   | answer its length, or "00000" when it is      | R2S(a) after "00000",    |
//   |       | damaged (noted "R1R(b) ...")                  | R2S(b) after the length  |
//   | R3R   | receive the decision: "<cmd=good>" ends the   | R3R(a), "<cmd=diss>"     |
//   |       | block, "<cmd=send>" goes to R4S               | R3R(b), other R3R(c)     |
//   | R4S   | "<cmd=cont>", then R1R again                  | R4S                      |
//
// A noted text goes into the block's `error`; a failing step that has a
// message text of its own (a receive time-out, a wrong answer) replaces it.
// The result is received again at most three times; a fourth "<cmd=send>"
// is answered "<cmd=diss>" and fails with "R4S -- TOO MANY RETRIES - GIVING
// UP", so the block is handed back.
//
// The end: "<cmd=done>" (B1S(a)), "<done>" (B2R(b)), then the close.
//
// A result is damaged when its digest differs, it does not uncompress into
// 262,144 bytes, or it has not one line per record (a result that would
// give one record's answer to another is never accepted); the server
// decides whether to send it again.
//
// Thread-safety: a connection belongs to one thread at a time.
#pragma once

#include <string>
#include <string_view>

#include "common/burst_block.h"
#include "tools/burst_client/burst_transport.h"

struct burst_block_result {
  bool ok = false;
  std::string result_lines;  // uncompressed result: one LF-ended line per record
  int resends = 0;           // the block sent again plus the result received again
  std::string error_step;    // the failed step's state text ("Q2R(a)"); empty when ok
  std::string error;         // the failed step's message text (may be empty)
  std::size_t result_bytes = 0;  // the accepted result block (compressed, with its digest)
};

class burst_connection {
 public:
  burst_connection() = default;
  burst_connection(const burst_connection&) = delete;
  burst_connection& operator=(const burst_connection&) = delete;
  ~burst_connection() { close(); }

  // Connects (15 seconds at most) and asks for a burst connection with
  // order_id and client_text (at most 40 characters, no '>'). True when the
  // server answered "<burst>"; else false with the reason in *error and
  // nothing left open. An open connection is closed first.
  bool open(const std::string& host, const std::string& port, int order_id, std::string_view client_text,
            std::string* error, bool check_version = false);

  // Characters 2 to 5 of the answer to "<cmd=amsv>" of the last open with
  // check_version; empty before.
  const std::string& data_revision() const { return revision_; }

  // NCOALink jobs ask for the version with "<cmd=ncoa>"; its answer also
  // holds the NCOALink data date: the 8 characters after the revision and
  // one separator (empty when the answer is shorter).
  void use_ncoa_version() { ncoa_version_ = true; }
  const std::string& ncoa_date() const { return ncoa_date_; }

  bool is_open() const { return fd_ >= 0; }

  // Caps every wait for an answer on this connection at `seconds` without a
  // byte (0: the waits of the table in burst_transport.h), so that a server
  // that stops answering gives its block up within that time; whatever it
  // sends later goes to a closed connection.
  void set_silence_limit(int seconds) { silence_limit_ = seconds; }

  // Sends one block (header and body, the records of append_burst_record)
  // and receives its result. A block that cannot be built (see
  // build_burst_block) fails with error_step "build_burst_block" before
  // anything is sent; the connection stays open then. Any other failure
  // closes the connection.
  burst_block_result run_block(const burst_header& header, std::string_view body);

  // As run_block, for a block built beforehand (build_burst_block) that
  // holds `count` records.
  burst_block_result run_built_block(const std::string& block, int count);

  // Ends the conversation and closes the connection. True when the server
  // answered "<done>"; else false with the state text and reason in *error.
  bool done(std::string* error);

  // Closes the connection at once (a no-op when closed).
  void close();

 private:
  bool request_block(const std::string& block, burst_block_result* result);
  bool receive_result(int count, burst_block_result* result);
  burst_block_result failed(burst_block_result result, std::string_view step);
  burst_wait capped(const burst_wait& wait) const;

  int fd_ = -1;
  std::string command_;  // the burst command, sent before each block
  std::string revision_;
  bool ncoa_version_ = false;
  std::string ncoa_date_;
  int silence_limit_ = 0;
};

// Whether the server at host:port is serving: a connection of its own
// answers "<cmd=ping>" with "<SOCKET>" within two waits of 2 seconds. A
// refused, reset or silent connection is not serving (the reason in *error).
bool burst_server_serving(const std::string& host, const std::string& port, std::string* error);
