// The batch list service end to end: a generated list of NUV_BENCH_RECORDS
// records (default 1,000,000; tools/listgen from the test universe's
// addresses) through ovsvc with two stand-in servers that answer without
// delay (-t 4, a local-only server list). Prints the machine and the data,
// then records per second, bytes each way, the compression of the results
// (text / compressed) and of the requests (list file / request blocks), the
// time from the last merged block to "-done-", and ovsvc's peak memory.
//
// Run from a Release build with NUV_BUILD_BENCH=ON, e.g.
//   build-svc-rel/bench/ovsvc_bench --benchmark_min_time=1x
// Generated data stays under the build folder (bench-ovsvc/).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_pipe.h"
#include "platform/process.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The last "name=" in the log counts, so a total that is logged repeatedly gives its latest value.
// A name that is absent gives -1, which the ratio counters below test for with "> 0".
long long log_number(const std::string& log, const std::string& name) {
  const size_t at = log.rfind(name + "=");
  return at == std::string::npos ? -1 : std::atoll(log.c_str() + at + name.size() + 1);
}

std::string cpu_model() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    // The value starts two characters past the colon, which skips the colon and the blank after
    // it.
    if (line.starts_with("model name")) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

int start_standin(const std::string& dir, const std::string& name, pid_t* pid) {
  const std::string port_file = dir + "/" + name + ".port";
  std::remove(port_file.c_str());
  *pid = platform::start_program({NUV_BINARY_DIR "/tools/standin/standin", "burst", "--port-file", port_file});
  while (access(port_file.c_str(), F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return std::atoi(read_all(port_file).c_str());
}

void BM_OvsvcList(benchmark::State& state) {
  const char* env_records = std::getenv("NUV_BENCH_RECORDS");
  const long records = env_records != nullptr ? std::atol(env_records) : 1000000;
  const std::string dir = NUV_BINARY_DIR "/bench-ovsvc";
  // Parents come before their children because mkdir makes one level at a time. A folder left by
  // an earlier run makes mkdir fail, which does no harm here.
  for (const std::string& d : {dir, dir + "/root", dir + "/root/cfg", dir + "/root/log", dir + "/root/run"}) {
    mkdir(d.c_str(), 0755);
  }
  const std::string list = dir + "/list.csv";
  if (platform::run_program({NUV_BINARY_DIR "/tools/listgen/listgen", "input", std::to_string(records), "7", dir}) !=
      0) {
    state.SkipWithError("listgen failed");
    return;
  }
  // The temporary stream closes at the end of this statement, so the settings are written out
  // before ovsvc starts.
  std::ofstream(dir + "/root/cfg/config.svc") << "SHORT_SVCFILE=NO\n";
  pid_t a = -1, b = -1;
  const int pa = start_standin(dir, "a", &a), pb = start_standin(dir, "b", &b);
  const std::string servers = ":127.0.0.1:" + std::to_string(pa) + ",127.0.0.1:" + std::to_string(pb);
  double seconds = 0, tail_seconds = 0;
  long max_rss_kib = 0;
  std::string log;
  for (auto _ : state) {
    // The pipe has to be listening before ovsvc is started, since ovsvc is the side that connects
    // to it.
    const int listener = platform::pipe_listen(dir + "/root/run/orvalis");
    const auto start = clock_type::now();
    const pid_t pid = platform::start_program(
        {NUV_BINARY_DIR "/deliverables/ovsvc", "-a", "1", "-d", dir + "/list.ovd", "-i", list, "-j", dir + "/job",
         "-s", servers, "-t", "4"},
        {"NUV_ROOT=" + dir + "/root", "NUV_RUN="});
    const int conn = platform::pipe_accept(listener, 600'000'000);
    // Starting from `start` means that a run without any block message reports its whole time as
    // the tail.
    auto last_block = start;
    std::string last;
    for (std::string m; conn >= 0 && platform::pipe_receive(conn, &m, 600'000'000) == 1;) {
      last = m;
      // A message that begins with a digit counts as a merged block and moves the time forward;
      // "-done-" and "-abort-" leave it alone.
      if (!m.empty() && m[0] >= '0' && m[0] <= '9') last_block = clock_type::now();
      if (m.starts_with("-done-") || m.starts_with("-abort-")) break;
    }
    // Taken before the pipe is closed and the process is waited for, so ovsvc's exit is not part
    // of `seconds` or the tail.
    const auto done = clock_type::now();
    platform::pipe_close(conn);
    platform::pipe_close(listener);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (last != "-done-") state.SkipWithError(("ovsvc ended with " + last).c_str());
    seconds = std::chrono::duration<double>(done - start).count();
    tail_seconds = std::chrono::duration<double>(done - last_block).count();
    max_rss_kib = usage.ru_maxrss;
    // Read after ovsvc has ended, when its log is complete.
    log = read_all(dir + "/job/ovsvc.log");
  }
  kill(a, SIGTERM);
  kill(b, SIGTERM);
  platform::program_end end;
  (void)platform::wait_program(a, &end);
  (void)platform::wait_program(b, &end);
  const double list_bytes = double(read_all(list).size());
  const double request_bytes = double(log_number(log, "request_bytes"));
  const double result_bytes = double(log_number(log, "result_bytes"));
  const double result_text = double(log_number(log, "result_text_bytes"));
  state.counters["records_per_s"] = double(records) / seconds;
  state.counters["request_MB"] = request_bytes / 1e6;
  state.counters["result_MB"] = result_bytes / 1e6;
  // Text bytes over compressed bytes: 300 MB of text sent as 100 MB gives 3. A missing or zero
  // total gives 0 instead of a division.
  state.counters["result_ratio"] = result_bytes > 0 ? result_text / result_bytes : 0;
  state.counters["request_ratio"] = request_bytes > 0 ? list_bytes / request_bytes : 0;
  state.counters["last_block_to_done_ms"] = tail_seconds * 1000;
  state.counters["peak_rss_MB"] = double(max_rss_kib) / 1024;
  std::printf("machine: %u cores, %s\ndata: %ld generated records, list %.1f MB, 2 stand-in servers, 4 workers\n",
              std::thread::hardware_concurrency(), cpu_model().c_str(), records, list_bytes / 1e6);
}

// One iteration is enough for the counters, which use the values of the last one.
BENCHMARK(BM_OvsvcList)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
