// accuracy: runs a perturbed list through the matching engine, in this
// process or through an address server, and compares each burst result
// line with the record's expectation (accuracy_score.h).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tools/accuracy/accuracy_run.h"
#include "tools/accuracy/accuracy_score.h"

namespace {

constexpr const char* kUsage =
    "usage: accuracy --list FILE --expect FILE (--config CONFIG [--host HOST:PORT] [--threads N] |\n"
    "                --server HOST:PORT [--connections N]) [--tsv] [--misses FILE] [--results FILE]\n"
    "  --host: the AMS-II database server (default NUV_UNIVERSE_HOST, else NUV_AMS_HOST, else the configuration's SVC_HOST)\n";

// Returns 2 so that main can return the call directly; 1 is kept for refused input, a failed
// in-process run and an unwritable file.
int usage(const std::string& why) {
  std::fprintf(stderr, "accuracy: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// Accepts a whole decimal number from 1 to 256 and leaves *value alone otherwise. strtol stops at
// the x of "8x", which the check of *end catches. An empty text needs its own test, because *end
// is then already the closing NUL. An overflowing number is clamped to the limits of long and so
// falls outside the range.
bool parse_count(const std::string& text, int* value) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < 1 || v > 256) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string list, expect, config, host, server, misses, results_path;
  int threads = 1, connections = 1;
  bool tsv = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--tsv") {
      tsv = true;
      continue;
    }
    if (i + 1 >= argc) return usage(a + " needs a value");
    const std::string v = argv[++i];
    if (a == "--list") list = v;
    else if (a == "--expect") expect = v;
    else if (a == "--config") config = v;
    else if (a == "--host") host = v;
    else if (a == "--server") server = v;
    else if (a == "--misses") misses = v;
    else if (a == "--results") results_path = v;
    else if (a == "--threads") {
      if (!parse_count(v, &threads)) return usage("--threads needs a number from 1 to 256");
    } else if (a == "--connections") {
      if (!parse_count(v, &connections)) return usage("--connections needs a number from 1 to 256");
    } else {
      return usage("unknown option " + a);
    }
  }
  if (list.empty() || expect.empty()) return usage("--list and --expect are required");
  // Equal means both given or both missing; exactly one of the two chooses the way to run.
  if (config.empty() == server.empty()) return usage("give --config or --server");
  // The last colon splits host from port, so a host with colons of its own stays whole: a:b:80
  // gives a:b and 80.
  const std::size_t colon = server.rfind(':');
  if (!server.empty() && (colon == std::string::npos || colon == 0 || colon + 1 == server.size())) {
    return usage("--server needs HOST:PORT");
  }
  std::vector<accuracy_record> records;
  if (const std::string wrong = read_accuracy_input(list, expect, &records); !wrong.empty()) {
    std::fprintf(stderr, "accuracy: %s\n", wrong.c_str());
    return 1;
  }
  // --host wins over both variables, and the first variable over the second. One set to an empty
  // text leaves host empty, so the next still applies.
  for (const char* setting : {"NUV_UNIVERSE_HOST", "NUV_AMS_HOST"}) {
    if (host.empty() && std::getenv(setting) != nullptr) host = std::getenv(setting);
  }
  run_results results;
  // Started after the input has been read, so the seconds cover the run but not the reading of the
  // two files.
  const auto start = std::chrono::steady_clock::now();
  if (!config.empty()) {
    if (const std::string wrong = run_in_process(config, host, threads, records, &results); !wrong.empty()) {
      std::fprintf(stderr, "accuracy: %s\n", wrong.c_str());
      return 1;
    }
  } else {
    run_on_server(server.substr(0, colon), server.substr(colon + 1), connections, records, &results);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // An error noted in the results is printed but does not end the program: the report follows and
  // the exit code can still be 0.
  if (!results.first_error.empty()) std::fprintf(stderr, "accuracy: %s\n", results.first_error.c_str());
  const std::vector<bool> failed(results.failed.begin(), results.failed.end());
  std::fputs(format_report(tally(records, results.lines, failed), seconds, tsv).c_str(), stdout);
  const std::pair<const std::string*, std::string> files[] = {
      {&misses, misses.empty() ? "" : format_misses(records, results.lines, failed)},
      {&results_path, results_path.empty() ? "" : format_results(records, results.lines, failed)}};
  for (const auto& [path, text] : files) {
    if (path->empty()) continue;
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test flushes the buffer, so a write error such as a full disk is seen. A
    // failure at the misses file ends the program before the results file is opened.
    out.close();
    if (!out) {
      std::fprintf(stderr, "accuracy: cannot write %s\n", path->c_str());
      return 1;
    }
  }
  return 0;
}
