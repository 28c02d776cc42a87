// Address server throughput from the client's side: the records of an
// address list (bench/list_file.h: a perturb list or "NAME<TAB>LINES")
// coded by a running server, over THREADS client threads that share the
// list.
//
//   server_bench HOST:PORT LIST burst|single THREADS [RECORDS]
//
// burst: each thread opens its own burst connection and sends blocks of
// 512 records; a block's time runs from its send to the server's
// "<cmd=good>" for its result. single: each thread sends record-form
// requests, one connection each; a request's time runs from its connect
// to the reply's end. RECORDS (default: the whole list) cuts the list or
// repeats it. Prints one line:
//
//   mode=burst threads=%d records=%d seconds=%.1f addr_per_s=%.0f p50_ms=%.1f p99_ms=%.1f errors=%d
//
// p50 and p99 are over the blocks (burst) or requests (single). Errors
// count the blocks or requests that failed. Exit status 0, or 2 for bad
// arguments.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/burst_block.h"
#include "common/tcp_client.h"
#include "bench/list_file.h"
#include "tools/burst_client/address_list.h"
#include "tools/burst_client/burst_client.h"

namespace {

using steady = std::chrono::steady_clock;

constexpr int kMask = 1;
constexpr std::string_view kClientText = "server_bench";
// Room for the longest reply and its end marker.
constexpr std::size_t kReplyRoom = 64 * 1024 + 16;

struct bench_run {
  std::string host;
  std::string port;
  bool burst = true;
  int threads = 1;
  std::vector<list_record> records;
};

// What the threads measured.
class tally {
 public:
  void add(double ms, int records) {
    std::lock_guard lock(mutex_);
    times_.push_back(ms);
    records_ += records;
  }
  void fail() { ++errors_; }
  double percentile(double p) {
    std::lock_guard lock(mutex_);
    if (times_.empty()) return 0;
    std::sort(times_.begin(), times_.end());
    return times_[std::min(times_.size() - 1, static_cast<std::size_t>(p * static_cast<double>(times_.size())))];
  }
  int records() const { return records_; }
  int errors() const { return errors_.load(); }

 private:
  std::mutex mutex_;
  std::vector<double> times_;
  int records_ = 0;
  std::atomic<int> errors_{0};
};

double ms_since(steady::time_point start) {
  return std::chrono::duration<double, std::milli>(steady::now() - start).count();
}

void burst_thread(const bench_run& run, const std::vector<block_body>& blocks, std::atomic<std::size_t>& next,
                  tally& seen) {
  burst_connection connection;
  std::string error;
  if (!connection.open(run.host, run.port, 1, kClientText, &error)) {
    std::fprintf(stderr, "server_bench: %s\n", error.c_str());
    seen.fail();
    return;
  }
  burst_header header;
  header.service = kMask;
  kClientText.copy(header.client, kClientText.size());
  for (std::size_t i; (i = next.fetch_add(1)) < blocks.size();) {
    header.index = static_cast<int>(i);
    header.count = blocks[i].count;
    const steady::time_point start = steady::now();
    const burst_block_result result = connection.run_block(header, blocks[i].body);
    if (!result.ok) {
      seen.fail();
      if (!connection.open(run.host, run.port, 1, kClientText, &error)) return;
      continue;
    }
    seen.add(ms_since(start), blocks[i].count);
  }
  (void)connection.done(&error);
}

// One request on a connection of its own; true when its reply came whole.
bool one_request(const bench_run& run, const std::string& request, std::vector<char>& reply) {
  char message[kTcpMessageSize];
  const int fd = TcpClient(run.host.c_str(), run.port.c_str(), message, sizeof message, nullptr);
  if (fd < 0) return false;
  const bool answered = TcpClientSend(fd, 0, 2, request.c_str(), message, sizeof message) >= 0 &&
                        TcpClientRecv(fd, 0, 10, reply.data(), reply.size()) == 0;
  close(fd);
  return answered;
}

void single_thread(const bench_run& run, std::atomic<std::size_t>& next, tally& seen) {
  std::vector<char> reply(kReplyRoom);
  for (std::size_t i; (i = next.fetch_add(1)) < run.records.size();) {
    const steady::time_point start = steady::now();
    if (one_request(run, record_request(run.records[i], kMask), reply)) {
      seen.add(ms_since(start), 1);
    } else {
      seen.fail();
    }
  }
}

int usage(const char* text) {
  std::fprintf(stderr, "server_bench: %s\nusage: server_bench HOST:PORT LIST burst|single THREADS [RECORDS]\n", text);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) return usage("wrong number of arguments");
  bench_run run;
  const std::string address = argv[1];
  const std::size_t colon = address.rfind(':');
  if (colon == std::string::npos) return usage("HOST:PORT is required");
  run.host = address.substr(0, colon);
  run.port = address.substr(colon + 1);
  const std::string mode = argv[3];
  if (mode != "burst" && mode != "single") return usage("the mode is burst or single");
  run.burst = mode == "burst";
  run.threads = std::atoi(argv[4]);
  if (run.threads < 1 || run.threads > 1024) return usage("THREADS is 1 to 1024");
  std::vector<list_record> list;
  if (const std::string wrong = read_bench_list(argv[2], &list); !wrong.empty()) return usage(wrong.c_str());
  if (list.empty()) return usage("the list is empty");
  const std::size_t wanted = argc == 6 ? static_cast<std::size_t>(std::atol(argv[5])) : list.size();
  if (wanted == 0) return usage("RECORDS is a positive number");
  for (std::size_t i = 0; i < wanted; ++i) run.records.push_back(list[i % list.size()]);

  std::vector<block_body> blocks;
  if (run.burst) {
    if (const std::string wrong = pack_blocks(argv[2], run.records, kBurstRecordsMax, &blocks); !wrong.empty()) {
      return usage(wrong.c_str());
    }
  }
  tally seen;
  std::atomic<std::size_t> next{0};
  const steady::time_point start = steady::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < run.threads; ++t) {
    threads.emplace_back([&] {
      if (run.burst) {
        burst_thread(run, blocks, next, seen);
      } else {
        single_thread(run, next, seen);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const double seconds = ms_since(start) / 1000.0;
  std::printf("mode=%s threads=%d records=%d seconds=%.1f addr_per_s=%.0f p50_ms=%.1f p99_ms=%.1f errors=%d\n",
              mode.c_str(), run.threads, seen.records(), seconds, seen.records() / std::max(seconds, 1e-9),
              seen.percentile(0.50), seen.percentile(0.99), seen.errors());
  return 0;
}
