// Matching engine throughput: the addresses of the test universe's match
// cases (testdata/universe/match_cases.tsv) matched round-robin through
// match_address on 1, 2, 4 and all hardware threads, each thread in its own
// record on its own AMS-II connection, as the address server's threads
// match. Warm: every thread matches each address once before the timing.
//
// With --list FILE (a perturb list, or "NAME<TAB>LINE1::LINE2" lines) the
// program instead matches every address of FILE once, in list order, as a
// burst connection's thread does, per thread count (--threads 1,8; default
// 1, 2, 4 and all hardware threads): a cold pass and then a warm one, each
// printed as one line (list_pass.h).
//
// Counters: addresses/s over all threads; p50_us and p99_us, the latency of
// one address in microseconds over the addresses of all threads;
// data_failures, the matches whose reference lookups failed (any makes the
// figures suspect).
//
// Runs against a universe that scripts/universe.sh started, named by its
// settings in the environment:
//
//   NUV_BUILD_DIR=build-bench scripts/universe.sh start DIR
//   set -a; . DIR/universe.env; set +a
//   build-bench/bench/match_bench
//
// The data are opened as nuvdiag opens them: the configuration
// $NUV_ROOT/cfg/config.svc (every file in memory) on the database server
// NUV_UNIVERSE_HOST; the engine logs to $NUV_ROOT/match_bench.log. Without
// those settings the program says how to start the universe and exits 0.
//
// The program has its own main (to open the data before the benchmarks),
// so the linker takes no main from benchmark_main's archive.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/log.h"
#include "matching/engine_start.h"
#include "matching/match_entry.h"
#include "matching/match_testing.h"
#include "matching/request_flags.h"
#include "matching/thread_record.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_status.h"
#include "refdata/configured_open.h"
#include "refdata/refdata_open.h"
#include "bench/list_pass.h"

namespace {

constexpr const char* kCasesPath = NUV_SOURCE_DIR "/testdata/universe/match_cases.tsv";
constexpr const char* kConfig = "C:\\NUV\\cfg\\config.svc";  // under NUV_ROOT
// The engine's log, under NUV_ROOT too: kept apart from the figures.
constexpr const char* kLog = "C:\\NUV\\match_bench.log";

constexpr const char* kHowToStart =
    "match_bench: skipped, no test universe in the environment. Start one and run again:\n"
    "  NUV_BUILD_DIR=build-bench scripts/universe.sh start DIR\n"
    "  set -a; . DIR/universe.env; set +a\n"
    "  build-bench/bench/match_bench\n"
    "  scripts/universe.sh stop DIR\n";

struct match_case {
  std::string name;     // the name line; empty: none
  std::string address;  // the address lines, separated by LF
  std::uint32_t mask = 0;
};

// The cases, read once before the benchmarks run; only read afterwards.
std::vector<match_case> cases;

// Reads the cases file: TAB-separated NAME, ADDRESS (lines joined by "::"),
// MASK (empty: 0), then columns this benchmark does not read; the first
// line that is not a comment is the header. False, after saying why on
// standard error, when the file cannot be read, a mask is not a number or
// there is no address.
bool read_cases(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "match_bench: cannot read %s\n", path);
    return false;
  }
  std::string line;
  bool header = true;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::istringstream fields(line);
    std::string name, joined, mask_text;
    std::getline(fields, name, '\t');
    std::getline(fields, joined, '\t');
    std::getline(fields, mask_text, '\t');
    match_case c{name, matchtest::lines_of(joined)};
    const char* end = mask_text.data() + mask_text.size();
    if (!mask_text.empty() && std::from_chars(mask_text.data(), end, c.mask).ptr != end) {
      std::fprintf(stderr, "match_bench: %s:%d: the mask \"%s\" is not a number\n", path, number, mask_text.c_str());
      return false;
    }
    cases.push_back(std::move(c));
  }
  if (cases.empty()) std::fprintf(stderr, "match_bench: no addresses in %s\n", path);
  return !cases.empty();
}

// The calling thread ready to match as a server thread: its record first,
// since the record carries the thread's connection, then the connection
// (already open on the thread that opened the data). *connected_here tells
// whether this call connected it.
bool thread_ready(bool* connected_here) {
  *connected_here = false;
  if (current_record() == nullptr) return false;
  if (thread_amsii_context().connected) return true;
  *connected_here = connect_ams_db_thread() == 0;
  return *connected_here;
}

// Matches one case in the calling thread's record as a record-form request
// with the case's mask. address and name are the thread's buffers, which
// the record's line pointers point into until its next address.
void match_one(thread_record& r, const match_case& c, std::string& address, std::string& name) {
  address = c.address;
  name = c.name;
  set_request_flags(r.request, RECORD_FORM, c.mask, current_service_bytes());
  match_address(address.data(), name.empty() ? nullptr : name.data(), nullptr);
}

// The latencies of all threads of one run, merged by the thread that
// finishes last, which reports the percentiles.
struct run_latencies {
  std::mutex mutex;
  std::vector<double> micros;
  int finished = 0;
};
run_latencies latencies;

void BM_MatchAddress(benchmark::State& state) {
  bool connected_here = false;
  const bool ready = thread_ready(&connected_here);
  if (!ready) {
    const std::string why = std::string("no thread record or AMS-II connection, log ") + nuv_log_path();
    state.SkipWithError(why.c_str());
  }
  thread_record* r = current_record();
  std::string address, name;
  if (ready) {
    for (const match_case& c : cases) match_one(*r, c, address, name);
  }
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  std::int64_t data_failures = 0;
  std::size_t next = static_cast<std::size_t>(state.thread_index()) * cases.size() / std::size_t(state.threads());
  // A thread that is not ready still enters the loop, which then does not
  // run: the threads meet at its start and end.
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    match_one(*r, cases[next], address, name);
    const auto stop = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    data_failures += r->data_failure != 0;
    if (++next == cases.size()) next = 0;
  }
  state.counters["addresses/s"] = benchmark::Counter(double(micros.size()), benchmark::Counter::kIsRate);
  state.counters["data_failures"] = double(data_failures);
  if (connected_here) (void)close_ams_db();

  std::lock_guard<std::mutex> lock(latencies.mutex);
  latencies.micros.insert(latencies.micros.end(), micros.begin(), micros.end());
  if (++latencies.finished < state.threads()) return;
  if (!latencies.micros.empty()) {
    state.counters["p50_us"] = percentile(latencies.micros, 0.50);
    state.counters["p99_us"] = percentile(latencies.micros, 0.99);
  }
  latencies.micros.clear();
  latencies.finished = 0;
}

// 1, 2, 4 and all hardware threads.
void thread_counts(benchmark::internal::Benchmark* b) {
  const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (const int n : std::set<int>{1, 2, 4, all}) b->Threads(n);
}
// At least 2 s a thread count: a few thousand addresses for the p99.
BENCHMARK(BM_MatchAddress)->Apply(thread_counts)->UseRealTime()->MinTime(2.0);

// The processor's model name, for the report's context.
std::string cpu_model() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("model name")) continue;
    const std::size_t value = line.find_first_not_of(" \t", line.find(':') + 1);
    if (value != std::string::npos) return line.substr(value);
  }
  return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
  list_pass_options list_options;
  if (const std::string wrong = take_list_options(&argc, argv, &list_options); !wrong.empty()) {
    std::fprintf(stderr, "match_bench: %s\n", wrong.c_str());
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const char* root = std::getenv("NUV_ROOT");
  const char* host = std::getenv("NUV_UNIVERSE_HOST");
  if (root == nullptr || root[0] == '\0' || host == nullptr || host[0] == '\0') {
    std::fputs(kHowToStart, stdout);
    return 0;
  }
  std::vector<list_address> list;
  if (!list_options.path.empty()) {
    if (const std::string wrong = read_list_addresses(list_options.path, &list); !wrong.empty()) {
      std::fprintf(stderr, "match_bench: %s\n", wrong.c_str());
      return 1;
    }
  } else if (!read_cases(kCasesPath)) {
    return 1;
  }

  NUVLogInit(kLog, "match_bench", 0);
  if (current_record() == nullptr) return 1;
  const configured_open opened = open_configured_data(kConfig, host);
  if (!opened.opened()) {
    std::fprintf(stderr, "match_bench: cannot open the universe of %s on %s: %sZtOpen rc=%d, log %s\n", root, host,
                 opened.config_message.c_str(), opened.open_rc, nuv_log_path());
    return 1;
  }
  if (opened.slk_keys_rc != 0) {
    std::fprintf(stderr, "match_bench: SuiteLink keys not preloaded, load_slk_keys() rc=%d\n", opened.slk_keys_rc);
  }
  engine_start();
  NUVLogMultiThread();

  if (!list_options.path.empty()) {
    std::printf("cpu: %s, %u hardware threads\nuniverse: %s, data version %s\nlist: %s, %zu addresses\n",
                cpu_model().c_str(), std::thread::hardware_concurrency(), host, amsii_data_version(),
                list_options.path.c_str(), list.size());
    const int rc = run_list_passes(list, list_options.threads) ? 0 : 1;
    (void)ZtClose();
    return rc;
  }
  const memory_options memory = refdata_memory_options();
  benchmark::AddCustomContext("cpu_model", cpu_model());
  benchmark::AddCustomContext("addresses", std::to_string(cases.size()) + " of " + kCasesPath);
  benchmark::AddCustomContext("universe", std::string(host) + ", data version " + amsii_data_version() +
                                              ", open flags " + std::to_string(open_flags()));
  benchmark::AddCustomContext("in_memory", std::string(memory.zip4 ? "ZIP+4 " : "") + (memory.dpv ? "DPV " : "") +
                                               (memory.lacs ? "LACSLink" : ""));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  (void)ZtClose();
  return 0;
}
