/*
 * Holds the client's conversation with an address server and turns a failure into a step name and
 * a message. open() sends the burst command on a new connection, after an optional version
 * question on one that is closed at once. run_block() builds a block for run_built_block(), which
 * repeats the burst command, has request_block() bring the block across and receive_result() fetch
 * and check the answer. These share fd_ and the result's error text. A step that fails on the
 * connection closes it, so open() must come before the next block.
 */
#include "tools/burst_client/burst_client.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tools/burst_client/burst_transport.h"

namespace {

constexpr std::string_view kCmdVersion = "<cmd=amsv>";
constexpr std::string_view kCmdNcoaVersion = "<cmd=ncoa>";
constexpr std::string_view kCmdPing = "<cmd=ping>";
constexpr std::string_view kPingServing = "<SOCKET>";
constexpr burst_wait kBurstWaitPing{2, 2, 256};
// The answer to a damaged result: no length the server could have sent.
constexpr std::string_view kDamagedAck = "00000";
// Counts sends, the first included, so a block is sent again at most twice; kResultResendsMax
// counts only the repeats.
constexpr int kRequestSendsMax = 3;
// A result is received again at most three times on one connection; then
// the block is given up there and handed back, so a server that keeps
// sending damaged results cannot hold a worker for ever.
constexpr int kResultResendsMax = 3;

// A whole text of decimal digits, as a number; -1 when it is not one (or
// is beyond any block length).
long decimal(std::string_view text) {
  // Nine digits stay within a 32-bit long, so the sum below cannot overflow.
  if (text.empty() || text.size() > 9) return -1;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The uncompressed result text of a result block, when its digest holds, it
// uncompresses and it has one line per record; else nothing.
bool unpack_result(std::string_view packed, int count, std::string* lines) {
  if (!burst_digest_ok(packed)) return false;
  std::string text(kBurstAreaSize, '\0');
  const long size = burst_unpack(packed, text.data(), text.size());
  if (size < 0) return false;
  text.resize(static_cast<std::size_t>(size));
  // The LF count alone would let "A\nB" pass for one record with a stray tail, so the text must
  // also end in LF. An empty text passes only for a count of 0.
  if (std::count(text.begin(), text.end(), '\n') != count || !(text.empty() || text.ends_with('\n'))) return false;
  *lines = std::move(text);
  return true;
}

}  // namespace

bool burst_connection::open(const std::string& host, const std::string& port, int order_id,
                            std::string_view client_text, std::string* error, bool check_version) {
  close();
  if (!burst_client_text_ok(client_text)) {
    *error = "client text over 40 characters or holding '>'";
    return false;
  }
  if (check_version) {
    const int fd = burst_connect(host.c_str(), port.c_str(), error);
    if (fd < 0) return false;
    std::string answer;
    const bool asked = burst_send(fd, ncoa_version_ ? kCmdNcoaVersion : kCmdVersion, error) &&
                       burst_receive(fd, kBurstWaitOpen, &answer, error);
    burst_close(fd);
    if (!asked) return false;
    // Decision: an answer too short to hold a revision fails the open.
    if (answer.size() < 5) {
      *error = "bad version answer: " + answer;
      return false;
    }
    // Counted from 0, the revision is characters 1 to 4, the separator is 5 and the date 6 to 13,
    // hence the 14 needed below. Without a date ncoa_date_ is emptied, so none is left from an
    // earlier open.
    revision_ = answer.substr(1, 4);
    ncoa_date_ = ncoa_version_ && answer.size() >= 14 ? answer.substr(6, 8) : std::string();
  }
  // Kept as a member because run_built_block sends it again before the block. Order 7 with the
  // text ab ends in "7-ab>", without a text in "7>".
  command_ = std::string(kBurstCommandPrefix) + std::to_string(order_id);
  if (!client_text.empty()) command_ += "-" + std::string(client_text);
  command_ += ">";
  fd_ = burst_connect(host.c_str(), port.c_str(), error);
  if (fd_ < 0) return false;
  std::string answer;
  if (!burst_send(fd_, command_, error) || !burst_receive(fd_, kBurstWaitOpen, &answer, error)) {
    close();
    return false;
  }
  if (answer != kBurstReady) {
    *error = "refused burst: " + answer;
    close();
    return false;
  }
  return true;
}

burst_wait burst_connection::capped(const burst_wait& wait) const {
  if (silence_limit_ <= 0) return wait;
  burst_wait w = wait;
  w.seconds = std::min(w.seconds, silence_limit_);
  // Rounding down keeps the whole silence within the limit: with a limit of 40, 4 waits of 15
  // seconds become 2 of 15; with a limit of 10 they become 1 of 10.
  w.empty_waits = std::min(w.empty_waits, std::max(1, silence_limit_ / w.seconds));
  return w;
}

// Common end of the steps that fail on the connection. Callers move their result in and get it
// back as the return value. Its error and resends survive, while result_lines is cleared so that
// no answers of a failed block are used.
burst_block_result burst_connection::failed(burst_block_result result, std::string_view step) {
  result.ok = false;
  result.error_step = step;
  result.result_lines.clear();
  close();
  return result;
}

burst_block_result burst_connection::run_block(const burst_header& header, std::string_view body) {
  std::string block;
  if (!build_burst_block(header, body, &block)) {
    // failed() is not used here, because it would close a connection on which nothing of this
    // block has been sent; ok is already false by default.
    burst_block_result result;
    result.error_step = "build_burst_block";
    result.error = "block over its limits or bad header";
    return result;
  }
  return run_built_block(block, header.count);
}

burst_block_result burst_connection::run_built_block(const std::string& block, int count) {
  burst_block_result result;
  if (fd_ < 0) {
    result.error = "not connected";
    return failed(std::move(result), "B1S(b)");
  }
  if (!burst_send(fd_, command_, &result.error)) return failed(std::move(result), "B1S(b)");
  std::string answer;
  if (!burst_receive(fd_, capped(kBurstWaitReady), &answer, &result.error)) return failed(std::move(result), "B2R(c)");
  if (answer != kBurstReady) {
    result.error = answer;
    return failed(std::move(result), "B2R(d)");
  }
  // Both helpers have already filled in the result and closed the connection when they return
  // false.
  if (!request_block(block, &result)) return result;
  if (!receive_result(count, &result)) return result;
  result.ok = true;
  return result;
}

bool burst_connection::request_block(const std::string& block, burst_block_result* result) {
  for (int send = 1;; ++send) {
    if (!burst_send(fd_, block, &result->error)) {
      *result = failed(std::move(*result), "Q1S");
      return false;
    }
    std::string ack;
    if (!burst_receive(fd_, capped(kBurstWaitAck), &ack, &result->error)) {
      *result = failed(std::move(*result), "Q2R(a)");
      return false;
    }
    // An answer that is not a plain number becomes -1 and so never equals a length.
    if (decimal(ack) == static_cast<long>(block.size())) {
      if (!burst_send(fd_, kBurstGood, &result->error)) {
        *result = failed(std::move(*result), "Q3S(a)");
        return false;
      }
      return true;
    }
    // Refused ("ERROR: ...", Q2R(b)) or a wrong length (Q2R(c)).
    result->error = ack.starts_with("ERROR:")
                        ? "Q2R(b) " + ack
                        : "Q2R(c) svc_burst() ack_len=" + ack + " vs. rqst_len=" + std::to_string(block.size());
    // Tested before another round is asked for, so the third refusal ends the block with its noted
    // text still in error and resends at 2.
    if (send == kRequestSendsMax) {
      std::string ignored;
      (void)burst_send(fd_, kBurstDiss, &ignored);  // the connection closes either way
      *result = failed(std::move(*result), "Q3S(b) -- TOO MANY RETRIES - GIVING UP");
      return false;
    }
    if (!burst_send(fd_, kBurstSend, &result->error)) {
      *result = failed(std::move(*result), "Q3S(c)");
      return false;
    }
    std::string answer;
    if (!burst_receive(fd_, capped(kBurstWaitAck), &answer, &result->error)) {
      *result = failed(std::move(*result), "Q4R(a)");
      return false;
    }
    if (!answer.starts_with(kBurstCont)) {
      result->error = answer;
      *result = failed(std::move(*result), "Q4R(b)");
      return false;
    }
    ++result->resends;
  }
}

bool burst_connection::receive_result(int count, burst_block_result* result) {
  for (int receives = 1;; ++receives) {
    std::string packed;
    if (!burst_receive(fd_, capped(kBurstWaitResult), &packed, &result->error)) {
      *result = failed(std::move(*result), "R1R(a)");
      return false;
    }
    // Decision: a result shorter than its digest is damaged like one whose
    // digest differs.
    const bool intact = unpack_result(packed, count, &result->result_lines);
    if (!intact) result->error = "R1R(b) damaged result of " + std::to_string(packed.size()) + " bytes";
    if (!burst_send(fd_, intact ? std::to_string(packed.size()) : std::string(kDamagedAck), &result->error)) {
      *result = failed(std::move(*result), intact ? "R2S(b)" : "R2S(a)");
      return false;
    }
    std::string decision;
    if (!burst_receive(fd_, capped(kBurstWaitDecision), &decision, &result->error)) {
      *result = failed(std::move(*result), "R3R(a)");
      return false;
    }
    // The server's "<cmd=good>" counts only for an intact result; after a damaged one it matches
    // none of the accepted decisions and fails as R3R(c).
    if (decision == kBurstGood && intact) {
      result->error.clear();
      result->result_bytes = packed.size();
      return true;
    }
    if (decision == kBurstDiss) {
      *result = failed(std::move(*result), "R3R(b)");
      return false;
    }
    if (decision != kBurstSend) {
      result->error = decision;
      *result = failed(std::move(*result), "R3R(c)");
      return false;
    }
    // On the fourth receive this is 4 > 3, so resends never counts more than three repeats of the
    // result.
    if (receives > kResultResendsMax) {
      std::string ignored;
      (void)burst_send(fd_, kBurstDiss, &ignored);  // the connection closes either way
      *result = failed(std::move(*result), "R4S -- TOO MANY RETRIES - GIVING UP");
      return false;
    }
    if (!burst_send(fd_, kBurstCont, &result->error)) {
      *result = failed(std::move(*result), "R4S");
      return false;
    }
    // The server can ask for a repeat even after an intact result; the lines already unpacked are
    // dropped and received anew.
    result->result_lines.clear();
    ++result->resends;
  }
}

// Once a connection was open it is closed whatever the answer. The state text stands before the
// reason, so the caller sees which step failed.
bool burst_connection::done(std::string* error) {
  if (fd_ < 0) {
    *error = "B1S(a) not connected";
    return false;
  }
  std::string reason;
  std::string answer;
  bool ok = false;
  if (!burst_send(fd_, kBurstDoneCommand, &reason)) {
    *error = "B1S(a) " + reason;
  } else if (!burst_receive(fd_, capped(kBurstWaitDone), &answer, &reason)) {
    *error = "B2R(b) " + reason;
  } else if (answer != kBurstDoneReply) {
    *error = "B2R(b) " + answer;
  } else {
    ok = true;
  }
  close();
  return ok;
}

void burst_connection::close() {
  burst_close(fd_);
  // Marks the object closed, so a later close, as from the destructor, does not act on a
  // descriptor number the system may have given out again.
  fd_ = -1;
}

bool burst_server_serving(const std::string& host, const std::string& port, std::string* error) {
  const int fd = burst_connect(host.c_str(), port.c_str(), error);
  if (fd < 0) return false;
  std::string answer;
  const bool asked = burst_send(fd, kCmdPing, error) && burst_receive(fd, kBurstWaitPing, &answer, error);
  burst_close(fd);
  if (asked && answer != kPingServing) *error = "ping answered " + answer;
  return asked && answer == kPingServing;
}
