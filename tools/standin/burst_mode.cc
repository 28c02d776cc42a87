// standin burst: the address server's side of the burst exchange, with
// result lines derived from each record alone, so runs compare byte for
// byte, and with switches that misbehave on purpose. "<cmd=ping>" is
// answered "<SOCKET>" as a serving server does.
//   --version MMYY   the data revision it answers "<cmd=amsv>" with (1226);
//                    "<cmd=ncoa>" gets "<MMYY 20261115>" (with the
//                    NCOALink data date)
//   --delay-us N     waits N microseconds before each result
//   --bad-ack N      acknowledges the first N blocks with a wrong length
//   --bad-digest N   sends the first N results with a damaged digest
//   --short-result   sends every result one line short
//   --close-after N  closes the connection when block N + 1 arrives
//   --log FILE       appends the header of each block received, a line each
//
// Result line of a record (TAB-separated: result text, extra line, delivery
// line, last line), chosen by a hash of the record's bytes so that every
// category and every tag of the merge occurs in a list of some hundreds:
//   category 0  "0nz STANDIN"                       (no lines)
//   category 1  "1ps  PHY_NO_PRIMARY" / "1ps ZIP"   (no lines)
//   category 2  "2pn M=1 Q=AQF F=AA"                last line
//   category 3  "3ps M=1 Q=AQF F=AAM3"              last line
//   category 4+ "CAT M=1 Q=AQF F=AA<C><x><R><r> R=C001 D=DP [RDI] [S=..]
//               [L=..] E=ELOT C=12"                 delivery and last line
// Runs until it is stopped.

#include <atomic>
#include <mutex>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/burst_block.h"
#include "platform/net.h"
#include "presort/shell/switches.h"
#include "server/burst_service.h"
#include "tools/standin/modes.h"

namespace {

constexpr std::string_view kFin = "<<FIN>>";
constexpr int kGraceMs = 50;
constexpr const char* kNcoaDataDate = "20261115";
constexpr std::int64_t kIdleWaitUs = 120'000'000;

struct burst_options {
  std::string version = "1226";
  long delay_us = 0;
  std::atomic<int> bad_acks{0};
  std::atomic<int> bad_digests{0};
  bool short_result = false;
  int close_after = -1;
  std::FILE* log = nullptr;
  std::mutex log_mutex;
};

void log_header(burst_options& o, std::string_view block) {
  if (o.log == nullptr) return;
  const size_t end = block.find('>');
  std::lock_guard lock(o.log_mutex);
  std::fprintf(o.log, "%.*s\n", int(end == std::string_view::npos ? 0 : end + 1), block.data());
  std::fflush(o.log);
}

constexpr const char* kCategories[] = {"0nz", "1ps", "2pn", "3ps", "4av", "5am", "6an", "7aa", "8au"};
constexpr const char* kAqf[] = {"AS1", "HS1", "HD1", "RS1", "RD1", "MS1", "GS1", "QS1"};
constexpr char kClassLetters[] = {'B', 'C', 'F', 'G', 'N', 'U'};
constexpr const char* kSuite[] = {"", " S=A", " S=00"};
constexpr const char* kLacs[] = {"", " L=YA", " L=N00", " L=Y14", " L=S92"};
constexpr const char* kElot[] = {"D0000", "A0012"};

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::string result_line(const burst_record& r) {
  std::uint64_t h = fnv1a(r.name) ^ (fnv1a(r.address) * 31);
  auto pick = [&](std::uint64_t n) {
    const std::uint64_t v = h % n;
    h /= n;
    return size_t(v);
  };
  const size_t category = pick(9);
  // The record's second address line (after the first LF of the address).
  const std::string_view after_a = r.address.substr(std::min(r.address.find('\n') + 1, r.address.size()));
  const std::string line_b(after_a.substr(0, after_a.find('\n')));
  char zip[32];
  std::snprintf(zip, sizeof zip, "%05u-%04u", unsigned(pick(100000)), unsigned(pick(10000)));
  const std::string last = std::string("STANDIN CITY ST ") + zip;
  std::string text = kCategories[category];
  switch (category) {
    case 0:
      return text + " STANDIN\t\t\t\n";
    case 1:
      return text + (pick(2) == 0 ? "  PHY_NO_PRIMARY" : " ZIP") + "\t\t\t\n";
    case 2:
      return text + " M=1 Q=" + kAqf[pick(8)] + " F=AA\t\t\t" + last.substr(0, last.size() - 5) + "\n";
    case 3:
      return text + " M=1 Q=" + kAqf[pick(8)] + " F=AAM3\t\t" + line_b + "\t" + last.substr(0, last.size() - 5) +
             "\n";
    default:
      break;
  }
  std::string foot = "AA";
  foot += kClassLetters[pick(6)];
  foot += pick(3) == 0 ? "xR" : "x";
  if (foot.size() == 5) foot += pick(2) == 0 ? 'R' : '1';
  char dp[8];
  std::snprintf(dp, sizeof dp, "%02u", unsigned(pick(100)));
  text += std::string(" M=1 Q=") + kAqf[pick(8)] + " F=" + foot + " R=C001 D=" + dp;
  if (pick(2) == 0) text += " RDI";
  text += kSuite[pick(3)];
  text += kLacs[pick(5)];
  text += std::string(" E=") + kElot[pick(2)] + " C=12";
  return text + "\t\t" + line_b + "\t" + last + "\n";
}

// One connection's messages, as the address server frames them.
class message_reader {
 public:
  explicit message_reader(int fd) : fd_(fd) {}
  // The next whole message; false when the peer has gone.
  bool next(std::string* message, std::string_view expected_ack = {}) {
    bool grace_over = false;
    for (;;) {
      const long len = burst_message_length(held_, expected_ack, grace_over);
      if (len < 0) return false;
      if (len > 0) {
        *message = held_.substr(0, size_t(len));
        held_.erase(0, size_t(len));
        return true;
      }
      const int ready = platform::wait_socket(fd_, platform::socket_wait::readable,
                                              held_.empty() ? kIdleWaitUs : kGraceMs * 1000);
      if (ready < 0) return false;
      if (ready == 0) {
        if (held_.empty()) return false;
        grace_over = true;
        continue;
      }
      char buf[65536];
      const ssize_t n = platform::recv_some(fd_, buf, sizeof buf);
      if (n <= 0) return false;
      held_.append(buf, size_t(n));
      grace_over = false;
    }
  }

 private:
  int fd_;
  std::string held_;
};

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = platform::send_some(fd, data.data(), data.size());
    if (n <= 0) return false;
    data.remove_prefix(size_t(n));
  }
  return true;
}
bool reply(int fd, std::string_view text) { return send_all(fd, std::string(text) + std::string(kFin)); }

bool take_one(std::atomic<int>& counter) {
  int left = counter.load();
  while (left > 0 && !counter.compare_exchange_weak(left, left - 1)) {
  }
  return left > 0;
}

// The result block of a received block; empty when the block is bad.
std::string result_of(std::string_view block, const burst_options& o) {
  burst_header header;
  const int header_len = parse_burst_header(block, &header);
  if (header_len <= 0 || block.size() < size_t(header_len) + kBurstEndMarker.size()) return {};
  const std::string_view packed = block.substr(size_t(header_len), block.size() - size_t(header_len) - 4);
  if (!burst_digest_ok(packed)) return {};
  std::string body(kBurstAreaSize, '\0');
  const long n = burst_unpack(packed, body.data(), body.size());
  if (n < 0) return {};
  std::vector<burst_record> records(size_t(header.count));
  if (split_burst_records(std::string_view(body.data(), size_t(n)), header.count, records) != BURST_SPLIT_OK) return {};
  std::string lines;
  for (size_t i = 0; i < records.size(); ++i) {
    if (o.short_result && i + 1 == records.size()) break;
    lines += result_line(records[i]);
  }
  std::string out(kBurstAreaSize + kBurstDigestSize, '\0');
  const long packed_len = burst_pack(lines, out.data(), out.size());
  if (packed_len < 0) return {};
  out.resize(size_t(packed_len));
  return out;
}

void serve(int fd, burst_options& o) {
  message_reader in(fd);
  std::string m;
  int blocks = 0;
  while (in.next(&m)) {
    if (m.starts_with("<cmd=ping>")) {
      (void)reply(fd, "<SOCKET>");
      break;
    } else if (m.starts_with("<cmd=amsv>") || m.starts_with("<cmd=ncoa>")) {
      const std::string date = m.starts_with("<cmd=ncoa>") ? std::string(" ") + kNcoaDataDate : std::string();
      if (!reply(fd, "<" + o.version + date + ">")) break;
    } else if (m.starts_with(kBurstDoneCommand)) {
      (void)reply(fd, kBurstDoneReply);
      break;
    } else if (m.starts_with(kBurstCommandPrefix)) {
      if (!reply(fd, kBurstReady)) break;
    } else if (m.starts_with("<b") || m.starts_with("<B")) {
      if (o.close_after >= 0 && blocks == o.close_after) break;
      const std::string block = m;
      log_header(o, block);
      std::string decision;
      const std::string ack = std::to_string(block.size() - (take_one(o.bad_acks) ? 1 : 0));
      if (!reply(fd, ack) || !in.next(&decision)) break;
      if (decision.starts_with(kBurstSend)) {
        if (!reply(fd, kBurstCont)) break;
        continue;  // the block comes again
      }
      if (!decision.starts_with(kBurstGood)) continue;  // "<cmd=diss>": given up
      const std::string result = result_of(block, o);
      if (result.empty()) break;
      if (o.delay_us > 0) std::this_thread::sleep_for(std::chrono::microseconds(o.delay_us));
      bool served = false;
      for (;;) {
        std::string sent = result;
        if (take_one(o.bad_digests)) sent.back() = char(sent.back() ^ 0x55);
        std::string answer;
        if (!reply(fd, sent) || !in.next(&answer, std::to_string(sent.size()))) break;
        if (answer == std::to_string(sent.size())) {
          served = reply(fd, kBurstGood);
          break;
        }
        std::string cont;
        if (!reply(fd, kBurstSend) || !in.next(&cont)) break;
        if (!cont.starts_with(kBurstCont)) break;  // "<cmd=diss>"
      }
      if (!served) break;
      ++blocks;
    } else {
      break;
    }
  }
  platform::close_socket(fd);
}

}  // namespace

int run_burst_mode(const std::vector<std::string_view>& args) {
  static burst_options o;
  std::string port_file;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--short-result") {
      o.short_result = true;
    } else if (!has_value) {
      return 2;
    } else if (a == "--port-file") {
      port_file = args[++i];
    } else if (a == "--version") {
      o.version = args[++i];
    } else if (a == "--delay-us") {
      o.delay_us = shell::switch_integer(args[++i]);
    } else if (a == "--bad-ack") {
      o.bad_acks = shell::switch_integer(args[++i]);
    } else if (a == "--bad-digest") {
      o.bad_digests = shell::switch_integer(args[++i]);
    } else if (a == "--close-after") {
      o.close_after = shell::switch_integer(args[++i]);
    } else if (a == "--log") {
      o.log = std::fopen(std::string(args[++i]).c_str(), "a");
      if (o.log == nullptr) return 2;
    } else {
      return 2;
    }
  }
  if (port_file.empty()) return 2;
  const int listener = listen_with_port_file(port_file, 64);
  if (listener < 0) return 1;
  for (;;) {
    const int fd = platform::accept_connection(listener);
    if (fd >= 0) std::thread([fd] { serve(fd, o); }).detach();
  }
}
