// Test helpers of the server: the server run on the test universe with
// parts of the tests' own or with its own, and a plain TCP client.
//
// running_server writes a configuration for the universe's data (through a
// link under the temporary install root, since a configured data path
// holds at most 64 characters), runs run_svc on a thread of its own and
// waits until it is ready. With server_options::own_parts it runs the
// server's own parts (default_svc_parts()): the real reply writers, PS
// Form 3553 counters and command table. Those counters write the table
// ps3553, so that server works on a copy of the universe's AMS-II
// database of its own (or on server_options::database), and every
// running_server has an install root of its own for the merge file.
// The test parts: reply writers that write the match report
// (matching/match_report.h) of the address, counters that count calls
// (the save also logs "test counters saved"), a peer check the test
// switches, and a command table of the server's acceptor rows and a few
// dispatcher rows:
//
//   | word | reply                                                    |
//   |------|----------------------------------------------------------|
//   | echo | the request as the handler received it                   |
//   | big_ | kBigReplySize bytes 'x'                                  |
//   | slow | "<slow>" after kSlowCommand                              |
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "matching/match_report.h"
#include "matching/reply_writers.h"
#include "matching/thread_record.h"
#include "refdata/amsii_test_support.h"
#include "server/command_handler.h"
#include "server/acceptor_commands.h"
#include "server/client_address.h"
#include "server/conn_slot.h"
#include "server/requests.h"
#include "server/server_state.h"
#include "server/svc.h"
#include "server/svc_parts.h"
#include "tests/support/test_support.h"
#include "tools/refgen/data_files.h"

namespace svc_test {

constexpr int kBigReplySize = 60 * 1024;
constexpr auto kSlowCommand = std::chrono::milliseconds(300);
// Generous bounds that only show a hang.
constexpr auto kStartBound = std::chrono::seconds(120);
// A block of the universe's records on eight burst connections took 40 s
// a block on a loaded 2-core machine under AddressSanitizer.
constexpr auto kReplyBound = std::chrono::seconds(120);

// What the test parts saw.
struct part_calls {
  std::atomic<int> counted{0};
  std::atomic<int> read{0};
  std::atomic<int> saved{0};
  std::atomic<int> reports{0};
  std::atomic<bool> stop_allowed{true};
};

inline part_calls& calls() {
  static part_calls c;
  return c;
}

// Waits until `n` requests were counted: the server counts after its send
// ended, which its client may see before. False when it did not happen.
inline bool counted_reaches(int n) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (calls().counted.load() < n && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return calls().counted.load() == n;
}

inline int write_report(char* target, const char* form) {
  thread_record* r = current_record();
  char* out = target != nullptr ? target : r->slot->reply;
  const std::string text = std::string(form) + "\n" + match_report(*r, true);
  const std::size_t length = std::min(text.size(), REPLY_BUFFER_SIZE);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
  return static_cast<int>(length);
}

inline int echo_command(conn_slot& slot, std::string_view request) { return reply_text(slot, request); }
inline int big_command(conn_slot& slot, std::string_view) {
  return reply_text(slot, std::string(kBigReplySize, 'x'));
}
inline int slow_command(conn_slot& slot, std::string_view) {
  std::this_thread::sleep_for(kSlowCommand);
  return reply_text(slot, "<slow>");
}

inline constexpr std::array<server_command, 3> kTestDispatcherCommands = {{
    {"echo", AT_DISPATCHER, &echo_command},
    {"big_", AT_DISPATCHER, &big_command},
    {"slow", AT_DISPATCHER, &slow_command},
}};
inline constexpr auto kTestCommands = join_commands(kAcceptorCommands, kTestDispatcherCommands);

inline svc_parts test_parts() {
  svc_parts parts;
  parts.install_reply_writers = [] {
    reply_writers writers;
    writers.record_reply = [](char* target) { return write_report(target, "RECORD"); };
    writers.label_reply = [] { return write_report(nullptr, "LABEL"); };
    install_reply_writers(writers);
  };
  parts.read_counters = [] {
    ++calls().read;
    return 0;
  };
  parts.count_request = [] { ++calls().counted; };
  parts.save_counters = [] {
    ++calls().saved;
    NUVLog("test counters saved", nullptr, nullptr);
    return 0;
  };
  parts.cache_report = [] {
    ++calls().reports;
    return 0;
  };
  parts.peer_may_stop = [](const conn_slot&) { return calls().stop_allowed.load(); };
  parts.commands = kTestCommands;
  return parts;
}

// A port that was free a moment ago, below the kernel's ephemeral range
// (32768 and up): no client connection of this or a parallel test takes
// it as its local port before the server binds it.
inline int free_port() {
  thread_local std::mt19937 pick(std::random_device{}());
  std::uniform_int_distribution<int> ports(20000, 32767);
  for (int tried = 0; tried < 1000; ++tried) {
    const int port = ports(pick);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    if (bound) return port;
  }
  return 0;
}

// A connected client socket, or -1.
inline int connect_to(int port, int receive_buffer = 0) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (receive_buffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Everything the server sends until it closes the connection (bounded by
// kReplyBound; "<no close>" is appended when it did not close).
inline std::string read_to_close(int fd) {
  timeval tv{};
  tv.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(kReplyBound).count();
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string got;
  char buf[8192];
  for (;;) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n == 0) return got;
    if (n < 0) return got + "<no close>";
    got.append(buf, static_cast<std::size_t>(n));
  }
}

// One request on a connection of its own: the bytes the server sent until
// it closed.
inline std::string one_request(int port, std::string_view request) {
  const int fd = connect_to(port);
  if (fd < 0) return "<no connection>";
  std::string reply = send_all(fd, request) ? read_to_close(fd) : "<send failed>";
  close(fd);
  return reply;
}

// A connection that stays open for several exchanges (persistent and
// burst connections). Each reply is read up to its "<<FIN>>", which is cut
// off; bytes after it are kept for the next reply.
class kept_connection {
 public:
  explicit kept_connection(int port) : fd_(connect_to(port)) {}
  ~kept_connection() {
    if (fd_ >= 0) close(fd_);
  }
  kept_connection(const kept_connection&) = delete;
  kept_connection& operator=(const kept_connection&) = delete;

  int fd() const { return fd_; }
  bool send(std::string_view bytes) const { return send_all(fd_, bytes); }
  // The next reply; "<no reply>" when the server closed first, "<no reply
  // in time>" when none came whole within kReplyBound.
  std::string reply() {
    timeval tv{};
    tv.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(kReplyBound).count();
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    static constexpr std::string_view kEnd = "<<FIN>>";
    for (;;) {
      const std::size_t end = pending_.find(kEnd);
      if (end != std::string::npos) {
        std::string got = pending_.substr(0, end);
        pending_.erase(0, end + kEnd.size());
        return got;
      }
      char buf[8192];
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n < 0) return "<no reply in time>";
      if (n == 0) return "<no reply>";
      pending_.append(buf, static_cast<std::size_t>(n));
    }
  }
  std::string exchange(std::string_view request) { return send(request) ? reply() : "<send failed>"; }
  // True when the server closes the connection with nothing more sent.
  bool closed_by_server() { return pending_.empty() && read_to_close(fd_).empty(); }
  // True when the server closes the connection, whatever it sent before.
  bool ended_by_server() { return !read_to_close(fd_).ends_with("<no close>"); }
  // Ends the connection with a reset instead of a close.
  void reset() {
    const linger now{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  std::string pending_;
};

// Waits until `done` holds, up to kReplyBound; its last value.
template <typename Predicate>
bool eventually(Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + kReplyBound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The open descriptors of the process.
inline int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

struct server_options {
  int pool_threads = 0;
  int pers_threads = 0;   // with pool threads only
  int pers_timeout = 600;
  // PEER_SLOTS; -1: every slot, since every test client has the one
  // loopback address.
  int peer_slots = -1;
  int service_mask = 8 | 16 | 32 | 64;  // SuiteLink, eLOT, RDI, LACSLink
  std::string port;                     // empty: a free port
  std::string ams_host;                 // HOST:PORT of the AMS-II database; empty: the test server
  bool own_parts = false;               // default_svc_parts() instead of test_parts()
  // The AMS-II database on the test server. Empty: the shared test
  // universe with the test parts, a copy of it without ps3553 with the own.
  std::string database;
  std::string data_dir;  // the folder of the data files (data_files.h); empty: the test universe's
};

// The database a server of `options` runs on: a fresh copy of the test
// universe for the own parts when none is named (null otherwise).
inline std::unique_ptr<amsii_test::database_copy> universe_copy_for(const server_options& options) {
  if (!options.own_parts || !options.database.empty()) return nullptr;
  return std::make_unique<amsii_test::database_copy>(amsii_test::kTestUniverseDatabase,
                                                     std::vector<std::string>{"ps3553"});
}

// The server on the test universe, run_svc on a thread of its own.
class running_server {
 public:
  explicit running_server(const server_options& options = {})
      : copy_(universe_copy_for(options)),
        database_(copy_ != nullptr             ? copy_->name()
                  : !options.database.empty()  ? options.database
                                               : std::string(amsii_test::kTestUniverseDatabase)),
        env_(database_),
        host_("NUV_AMS_HOST", options.ams_host.empty() ? env_.host_text() : options.ams_host),
        port_(options.port.empty() ? std::to_string(free_port()) : options.port) {
    config_reset_defaults();
    std::filesystem::create_directory_symlink(
        options.data_dir.empty() ? nuvtest::test_universe_data_dir() : options.data_dir, env_.dir().file("data"));
    std::string config = "SVC_HOST=127.0.0.1\nSVC_PORT=" + port_ +
                         "\nSVC_ENABLE=" + std::to_string(options.service_mask) +
                         "\nPOOL_THREADS=" + std::to_string(options.pool_threads) +
                         "\nPERS_THREADS=" + std::to_string(options.pers_threads) +
                         "\nPERS_TIMEOUT=" + std::to_string(options.pers_timeout) + "\nPEER_SLOTS=" +
                         std::to_string(options.peer_slots >= 0 ? options.peer_slots : options.pers_threads) +
                         "\nZ4_DPV_CACHE=7\n";
    const std::pair<const char*, data_folder> paths[] = {{"ZP4_PATH", data_folder::zip4},
                                                          {"DPV_PATH", data_folder::dpv},
                                                          {"LAX_PATH", data_folder::lacslink},
                                                          {"LOT_PATH", data_folder::elot}};
    for (const auto& [key, folder] : paths) {
      config += std::string(key) + "=C:\\NUV\\data\\" + data_folder_name(folder) + "\n";
    }
    config_path_ = env_.dir().file("config.svc");
    nuvtest::write_file(config_path_, config);
    thread_ = std::thread([this, own = options.own_parts] {
      result_ = run_svc(own ? default_svc_parts() : test_parts(), config_path_.c_str(), step_, message_);
      done_.store(true);
    });
    wait_ready();
  }
  ~running_server() {
    (void)stop();
    config_reset_defaults();
    (void)set_client_address("localhost", "7500");
  }
  running_server(const running_server&) = delete;
  running_server& operator=(const running_server&) = delete;

  // Waits until the server serves or its start failed.
  void wait_ready() {
    const auto deadline = std::chrono::steady_clock::now() + kStartBound;
    while (!done_.load() && the_server().phase.load() != PHASE_SERVING &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(done_.load() || the_server().phase.load() == PHASE_SERVING) << log();
  }
  // Stops the server (SvcStop) unless it ended; returns run_svc's result.
  int stop() {
    if (thread_.joinable()) {
      if (!done_.load()) SvcStop();
      thread_.join();
    }
    return result_;
  }
  // Waits until run_svc returned (a stop command, a failed start).
  int wait_end() {
    if (thread_.joinable()) thread_.join();
    return result_;
  }

  int port() const { return std::stoi(port_); }
  const std::string& port_text() const { return port_; }
  std::string request(std::string_view text) const { return one_request(port(), text); }
  std::string log() const { return env_.log(); }
  std::string step() const { return step_; }
  std::string message() const { return message_; }
  const amsii_test::amsii_env& env() const { return env_; }
  const std::string& config_path() const { return config_path_; }

 private:
  std::unique_ptr<amsii_test::database_copy> copy_;
  std::string database_;
  amsii_test::amsii_env env_;
  nuvtest::scoped_env host_;
  std::string port_;
  std::string config_path_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  int result_ = -99;
  char step_[16] = {};
  char message_[128] = {};
};

}  // namespace svc_test
