#include "server/burst_service.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "common/config_profile.h"
#include "common/log.h"
#include "common/paths.h"
#include "matching/match_entry.h"
#include "matching/request_flags.h"
#include "matching/thread_record.h"
#include "platform/file.h"
#include "platform/net.h"
#include "refdata/amsii_connect.h"
#include "server/command_handler.h"
#include "server/conn_slot.h"
#include "server/persistent.h"
#include "server/requests.h"
#include "server/server_state.h"
#include "server/slots.h"
#include "server/tcp_server.h"

namespace {

using steady = std::chrono::steady_clock;

constexpr std::string_view kCommandOpen = "<cmd=";

// Waits of a message: 10 s each, at most 18 empty ones in a row.
constexpr auto kWait = std::chrono::seconds(10);
constexpr int kEmptyWaits = 18;
// A look at the stop request between slices of a wait.
constexpr std::int64_t kSliceUs = 100'000;
// How long a message that may be whole waits for more bytes.
constexpr std::int64_t kGraceUs = 200'000;
// How long a message in hand may still take once the stop asked the
// connection to end: a client that sends a block sends it in well under
// this, and the stop of the server stays within its own bound.
constexpr auto kStopMessageBound = std::chrono::seconds(2);
// A block's result is sent at most this many times.
constexpr int kResultSends = 3;
// The dump keeps this much of one record's name or address (the rest is cut).
constexpr int kDumpFieldMax = 1024;
// One connection writes at most this many dump files, and at most this many
// bytes in them: a client cannot fill the disk of the server's host.
constexpr int kDumpFilesMax = 64;
constexpr long kDumpBytesMax = 64L << 20;
// The thread yields after every this many records.
constexpr int kYieldEvery = 16;

thread_local char message_text[128] = {};

void set_message(std::string_view text) {
  std::snprintf(message_text, sizeof message_text, "%.*s", static_cast<int>(text.size()), text.data());
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the header once enough bytes are there: its length, -1 when the
// bytes are not a header, 0 when more are needed to tell.
int scan_header(std::string_view data, block_end_scan& scan) {
  if (scan.header_length != 0) return scan.header_length;
  const std::size_t close = data.find('>');
  if (close == std::string_view::npos && data.size() < kBurstHeaderMax) return 0;
  burst_header header;
  scan.header_length = parse_burst_header(data, &header);
  if (scan.header_length > 0) {
    sha256_init(&scan.body);
    scan.hashed = static_cast<std::size_t>(scan.header_length);
  }
  return scan.header_length;
}

// True when the marker at `at` ends a block: a header, then a body whose
// digest equals the 20 bytes before the marker.
bool block_ends_at(std::string_view data, std::size_t at, block_end_scan& scan) {
  if (scan_header(data, scan) <= 0 || at < scan.hashed + kBurstDigestSize) return false;
  const std::size_t body_end = at - kBurstDigestSize;
  sha256_update(&scan.body, data.data() + scan.hashed, static_cast<uint32_t>(body_end - scan.hashed));
  scan.hashed = body_end;
  SHA256_CTX finished = scan.body;
  std::uint8_t digest[kSha256DigestSize];
  sha256_final(&finished, digest);
  return std::memcmp(digest, data.data() + body_end, kBurstDigestSize) == 0;
}

long block_message_length(std::string_view data, bool grace_over, block_end_scan& scan) {
  for (;;) {
    const std::size_t at = data.find(kBurstEndMarker, scan.searched);
    if (at == std::string_view::npos) break;
    const std::size_t end = at + kBurstEndMarker.size();
    if (end > kBurstBlockMax) return -1;
    if (block_ends_at(data, at, scan)) return static_cast<long>(end);
    // A marker at the end of what arrived may still be the end of a bad
    // block; once the grace passed without more bytes, it is. Until then
    // it is judged again when more bytes come.
    if (end == data.size()) {
      scan.searched = at;
      return grace_over ? static_cast<long>(end) : 0;
    }
    scan.searched = at + 1;
  }
  // A marker may begin in the last bytes and end in the next receive.
  if (data.size() >= kBurstEndMarker.size()) {
    scan.searched = std::max(scan.searched, data.size() - (kBurstEndMarker.size() - 1));
  }
  return data.size() >= kBurstBlockMax ? -1 : 0;
}

// The slot's peer closed, reset or broke the connection.
bool peer_gone_error(int error) { return error == ECONNRESET || error == EPIPE; }

// Receives one message into the slot's burst area; its length, or -1 with
// the message text set.
long burst_recv(conn_slot& slot, std::string_view expected_ack = {}) {
  burst_area& area = *slot.burst;
  // The message before this one leaves; bytes after it stay.
  std::memmove(area.message, area.message + area.taken, area.held - area.taken);
  area.held -= area.taken;
  area.taken = 0;
  area.scan = block_end_scan{};
  message_text[0] = '\0';
  int empty_waits = 0;
  steady::time_point wait_end = steady::now() + kWait;
  steady::time_point stop_end{};
  // Every message must be whole within REQ_DEADLINE of its first byte.
  steady::time_point message_end{};
  const auto deadline = std::chrono::seconds(the_server().request_deadline);
  bool grace = false;
  for (;;) {
    const std::string_view data(area.message, area.held);
    if (area.held > 0 && message_end == steady::time_point{}) message_end = steady::now() + deadline;
    const long length = burst_message_length(data, expected_ack, grace, area.scan);
    if (length > 0) {
      area.taken = static_cast<std::size_t>(length);
      return length;
    }
    if (length < 0) {
      set_message("no end marker within 262143 bytes");
      return -1;
    }
    if (slot.state.load() == SLOT_STOP) {
      if (area.held == 0) {
        set_message("shutdown");
        return -1;
      }
      if (stop_end == steady::time_point{}) stop_end = steady::now() + kStopMessageBound;
      if (steady::now() >= stop_end) {
        set_message("shutdown(timeout)");
        return -1;
      }
    }
    // A message that is whole unless more bytes follow at once.
    const bool may_be_whole = !grace && burst_message_length(data, expected_ack, true, area.scan) > 0;
    const int ready = platform::wait_socket(slot.socket, platform::socket_wait::readable,
                                            may_be_whole ? kGraceUs : kSliceUs);
    if (ready < 0) {
      char text[64];
      std::snprintf(text, sizeof text, "tcp_server_wait_recv.select(%d)", errno);
      set_message(text);
      return -1;
    }
    if (message_end != steady::time_point{} && steady::now() >= message_end) {
      set_message("recv(deadline)");
      return -1;
    }
    if (ready == 0) {
      if (may_be_whole) grace = true;
      if (steady::now() >= wait_end) {
        wait_end = steady::now() + kWait;
        if (++empty_waits >= kEmptyWaits) {
          set_message("recv(timeout)");
          return -1;
        }
      }
      continue;
    }
    const ssize_t n = platform::recv_some(slot.socket, area.message + area.held, kBurstBlockMax - area.held);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
      const int error = n == 0 ? ECONNRESET : errno;
      area.peer_gone = peer_gone_error(error);
      char text[64];
      std::snprintf(text, sizeof text, "tcp_server_wait_recv.recv(%d)", error);
      set_message(text);
      return -1;
    }
    if (n > 0) {
      area.held += static_cast<std::size_t>(n);
      grace = false;
      empty_waits = 0;
      wait_end = steady::now() + kWait;
    }
  }
}

std::string_view message_in_hand(const conn_slot& slot) {
  return std::string_view(slot.burst->message, slot.burst->taken);
}

// The end of a failed conversation in the log. A client that reset or
// closed the connection ends it without an error, except in the 64-bit
// library, which logs every failure as one; so does the shutdown.
void burst_log(const conn_slot& slot, const char* step) {
  const bool finished = slot.state.load() == SLOT_STOP ||
                        (slot.burst->peer_gone && config_profile_in_use().profile != config_profile::engine64);
  char title[96];
  std::snprintf(title, sizeof title, finished ? "burst_service finished oid=%d thread=%d"
                                              : "ERROR: burst_service oid=%d thread=%d",
                slot.order_id, slot.index);
  NUVLog(title, step, message_text);
}

// Sends a short answer; false (logged with `step`) when it was not sent whole.
bool answer(conn_slot& slot, std::string_view text, const char* step) {
  if (send_text(slot, text) == 0) return true;
  set_message(svc_message_text());
  slot.burst->peer_gone = slot.burst->peer_gone || std::strstr(message_text, "(104)") != nullptr ||
                          std::strstr(message_text, "(32)") != nullptr;
  burst_log(slot, step);
  return false;
}

bool receive(conn_slot& slot, const char* step, std::string_view expected_ack = {}) {
  if (burst_recv(slot, expected_ack) > 0) return true;
  burst_log(slot, step);
  return false;
}

// The faults of a received block.
struct block_fault {
  const char* step;
  const char* text;
};

// Checks the block in hand and splits its records; null when it is good.
const block_fault* check_block(conn_slot& slot, burst_header* header, int* records) {
  static constexpr block_fault kBadHeader{"Q1R(b) - %s", "bad header format"};
  static constexpr block_fault kDigest{"Q1R(c) - %s", "ex-key failure"};
  static constexpr block_fault kUncompress{"Q1R(d) - %s", "uncompress failure"};
  static constexpr block_fault kNoDelimiter{"Q1R(e) - %s", "no burst delimiter"};
  static constexpr block_fault kRequestFormat{"Q1R(f) - %s", "bad request format"};
  static constexpr block_fault kCount{"Q1R(g) - %s", "hdr_cnt != rec_cnt"};
  burst_area& area = *slot.burst;
  const std::string_view block = message_in_hand(slot);
  const int header_length = parse_burst_header(block, header);
  if (header_length < 0 || !block.ends_with(kBurstEndMarker)) return &kBadHeader;
  const std::string_view packed =
      block.substr(header_length, block.size() - kBurstEndMarker.size() - static_cast<std::size_t>(header_length));
  if (!burst_digest_ok(packed)) return &kDigest;
  const long body = burst_unpack(packed, area.request, kBurstAreaSize);
  if (body < 0) return &kUncompress;
  area.request[body] = '\0';
  switch (split_burst_records(std::string_view(area.request, static_cast<std::size_t>(body)), header->count,
                              area.records)) {
    case BURST_SPLIT_OK:
      break;
    case BURST_NO_DELIMITER:
      return &kNoDelimiter;
    case BURST_BAD_REQUEST_FORMAT:
      return &kRequestFormat;
    case BURST_COUNT_MISMATCH:
      return &kCount;
  }
  *records = header->count;
  return nullptr;
}

// A block's request mask: batch and diagnostic are the burst service's own.
std::uint32_t block_request_mask(const burst_header& header) {
  return static_cast<std::uint32_t>(burst_request_mask(header.service)) & ~(MASK_BATCH | MASK_DIAGNOSTIC);
}

// The block's settings into the thread's record: the request flags in batch
// mode without diagnostic words, logic, months, client text, dump.
void take_block_settings(const burst_header& header) {
  thread_record& r = *current_record();
  set_request_flags(r.request, RECORD_FORM, block_request_mask(header), current_service_bytes());
  r.request.batch = 1;
  r.request.diagnostic = 0;
  r.server.burst_logic = burst_logic(header.service);
  r.server.burst_months = burst_months(header.service);
  r.server.burst_dump = header.dump ? 1 : 0;
  std::snprintf(r.server.burst_client, sizeof r.server.burst_client, "%s", header.client);
}

// Receives a block until the client accepts its check (states Q1R to Q4S).
// The record count, or -1 (logged).
int burst_recv_query(conn_slot& slot, burst_header* header) {
  for (;;) {
    if (!receive(slot, "Q1R(a)")) return -1;
    int records = 0;
    const block_fault* fault = check_block(slot, header, &records);
    char text[64];
    if (fault != nullptr) {
      char step[64];
      std::snprintf(step, sizeof step, fault->step, fault->text);
      burst_log(slot, step);
      std::snprintf(text, sizeof text, "ERROR: %s", fault->text);
    } else {
      std::snprintf(text, sizeof text, "%zu", slot.burst->taken);
    }
    if (!answer(slot, text, "Q2S")) return -1;
    if (!receive(slot, "Q3R(a)")) return -1;
    const std::string_view reply = message_in_hand(slot);
    if (reply.starts_with(kBurstGood)) {
      if (fault == nullptr) {
        take_block_settings(*header);
        return records;
      }
      // Accepting a block that failed its check would match bad records.
      set_message(reply);
      burst_log(slot, "Q3R(d) - GOOD AFTER ERROR");
      return -1;
    }
    if (reply.starts_with(kBurstDiss)) {
      burst_log(slot, "Q3R(b) - CLIENT - REJECTED");
      return -1;
    }
    if (!reply.starts_with(kBurstSend)) {
      set_message(reply);
      burst_log(slot, "Q3R(c) - UNKNOWN RESPONSE");
      return -1;
    }
    if (!answer(slot, kBurstCont, "Q4S")) return -1;
  }
}

void write_dump_field(std::FILE* file, std::string_view text, bool lines_as_tabs) {
  const std::size_t length = std::min(text.size(), static_cast<std::size_t>(kDumpFieldMax));
  for (std::size_t i = 0; i < length; ++i) std::fputc(lines_as_tabs && text[i] == '\n' ? '\t' : text[i], file);
}

// The dump file of the block in hand: only for a loopback peer, and named
// by numbers only.
void write_dump(const conn_slot& slot, const burst_header& header, int records) {
  if (!peer_is_loopback(slot)) {
    NUVLogErr(0, "burst_dump()", "WARNING: dump refused: the peer is not a loopback address", slot.peer);
    return;
  }
  burst_area& area = *slot.burst;
  if (area.dump_files >= kDumpFilesMax || area.dump_bytes >= kDumpBytesMax) {
    NUVLogErr(0, "burst_dump()", "WARNING: dump refused: the connection wrote its most dump files", slot.peer);
    return;
  }
  char name[48];
  if (header.index >= 0) {
    std::snprintf(name, sizeof name, "%d.%d", slot.order_id, header.index);
  } else {
    std::snprintf(name, sizeof name, "%d.0%d", slot.order_id, slot.index);
  }
  const std::string path = nuv_path(name);
  std::FILE* file = platform::create_private_file(path.c_str());
  if (file == nullptr) {
    NUVLogErr(errno, "burst_dump()", path.c_str(), std::strerror(errno));
    return;
  }
  std::fprintf(file, "<<%s cnt=%d svc=%d logic=%d months=%d>>\n", header.client, header.count,
               static_cast<int>(block_request_mask(header)), burst_logic(header.service), burst_months(header.service));
  for (int i = 0; i < records; ++i) {
    const burst_record& record = slot.burst->records[static_cast<std::size_t>(i)];
    const std::size_t split = record.name.find("::");
    std::fprintf(file, "%d\t", i + 1);
    write_dump_field(file, record.name.substr(0, split), false);
    std::fputc('\t', file);
    if (split != std::string_view::npos) write_dump_field(file, record.name.substr(split + 2), false);
    std::fputc('\t', file);
    write_dump_field(file, record.address, true);
    std::fputc('\n', file);
  }
  ++area.dump_files;
  area.dump_bytes += std::ftell(file);
  if (std::fclose(file) != 0) NUVLogErr(errno, "burst_dump()", path.c_str(), std::strerror(errno));
}

// A view of the slot's request buffer as a writable, NUL-terminated text.
char* terminated(burst_area& area, std::string_view text) {
  char* start = area.request + (text.data() - area.request);
  start[text.size()] = '\0';
  return start;
}

// Matches every record and writes the result lines; their length, or -1.
long match_block(conn_slot& slot, int records) {
  burst_area& area = *slot.burst;
  std::size_t used = 0;
  for (int i = 0; i < records; ++i) {
    const burst_record record = area.records[static_cast<std::size_t>(i)];
    const std::size_t split = record.name.find("::");
    char* address = terminated(area, record.address);
    char* name = terminated(area, record.name.substr(0, split));
    char* name2 = split != std::string_view::npos ? terminated(area, record.name.substr(split + 2)) : nullptr;
    match_address(address, name, name2);
    const int line = format_burst_line(area.result + used, sizeof area.result - used);
    if (line < 0) return -1;
    used += static_cast<std::size_t>(line);
    if (i % kYieldEvery == 0) std::this_thread::yield();  // after records 0, 16, 32, ...
  }
  return static_cast<long>(used);
}

// Sends the result block until the client's count equals its length
// (states R1S to R4R); 0, or -1 (logged).
int burst_send_result(conn_slot& slot, long length) {
  burst_area& area = *slot.burst;
  const std::string expected = std::to_string(length);
  for (int sends = 1;; ++sends) {
    if (tcp_server_send(slot, area.block, static_cast<int>(length)) != 0) {
      set_message(svc_message_text());
      burst_log(slot, "R1S");
      return -1;
    }
    if (!receive(slot, "R2R", expected)) return -1;
    const std::string_view count = message_in_hand(slot);
    if (count == expected) {
      if (!answer(slot, kBurstGood, "R3S(a)")) return -1;
      slot.idle_ticks.store(0);
      return 0;
    }
    if (sends == kResultSends) {
      (void)send_text(slot, kBurstDiss);
      char step[96];
      std::snprintf(step, sizeof step, "R3S(b) - ack_len=%.*s vs. resp_len=%ld Giving Up",
                    static_cast<int>(std::min<std::size_t>(count.size(), 20)), count.data(), length);
      burst_log(slot, step);
      return -1;
    }
    if (!answer(slot, kBurstSend, "R3S(c)")) return -1;
    if (!receive(slot, "R4R(a)")) return -1;
    if (!message_in_hand(slot).starts_with(kBurstCont)) {
      set_message(message_in_hand(slot));
      burst_log(slot, "R4R(b)");
      return -1;
    }
  }
}

// One block after "<cmd=brst ...>": false when the connection ends.
bool serve_block(conn_slot& slot) {
  if (!answer(slot, kBurstReady, "B2S(b)")) return false;
  burst_header header;
  const int records = burst_recv_query(slot, &header);
  if (records < 0) return false;
  if (header.dump) write_dump(slot, header, records);
  const long text = match_block(slot, records);
  const long block = text < 0 ? -1
                              : burst_pack(std::string_view(slot.burst->result, static_cast<std::size_t>(text)),
                                           slot.burst->block, sizeof slot.burst->block - REPLY_SPARE_BYTES);
  if (block < 0) {
    set_message("");
    burst_log(slot, "svc_burst.compress");
    return false;
  }
  return burst_send_result(slot, block) == 0;
}

}  // namespace

void burst_area_deleter::operator()(burst_area* area) const noexcept { delete area; }

long burst_message_length(std::string_view data, std::string_view expected_ack, bool grace_over) {
  block_end_scan scan;
  return burst_message_length(data, expected_ack, grace_over, scan);
}

long burst_message_length(std::string_view data, std::string_view expected_ack, bool grace_over,
                          block_end_scan& scan) {
  if (data.empty()) return 0;
  if (is_digit(data[0])) {
    std::size_t digits = 1;
    while (digits < data.size() && is_digit(data[digits])) ++digits;
    const std::string_view number = data.substr(0, digits);
    // A count cut short by the network waits for its other digits.
    if (digits == data.size() && !grace_over && number.size() < expected_ack.size() &&
        expected_ack.starts_with(number)) {
      return 0;
    }
    return static_cast<long>(digits);
  }
  if (data.starts_with(kCommandOpen)) {
    const std::size_t close = data.find('>');
    if (close != std::string_view::npos && close < kBurstCommandMax) return static_cast<long>(close + 1);
    return data.size() >= kBurstCommandMax ? -1 : 0;
  }
  if (kCommandOpen.starts_with(data)) return 0;
  if (data[0] == '<' && data.size() == 1) return 0;
  if (data[0] == '<' && (data[1] == 'b' || data[1] == 'B')) return block_message_length(data, grace_over, scan);
  return static_cast<long>(data.size());
}

int mtper_thread_burst(int index) {
  conn_slot& slot = *the_server().pers[index];
  set_current_slot(&slot);
  (void)connect_ams_db_thread();
  int granted = SLOT_GRANTED;
  if (slot.state.compare_exchange_strong(granted, SLOT_BUSY) &&
      answer(slot, kBurstReady, "mtper_thread_burst.send_svc_response() failure")) {
    while (slot.state.load() != SLOT_STOP && receive(slot, "B1R(a)")) {
      const std::string_view request = message_in_hand(slot);
      if (request.starts_with(kBurstDoneCommand)) {
        (void)answer(slot, kBurstDoneReply, "B2S(a)");
        break;
      }
      if (!request.starts_with(kBurstCommandPrefix)) {
        set_message(request);
        burst_log(slot, "B1R(b) - wrong command");
        break;
      }
      if (!serve_block(slot)) break;
    }
  }
  end_connection(slot);
  return 0;
}
