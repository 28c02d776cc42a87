// Records per second of the list library's import, directed export and
// natural export of 100,000 fixed-field records through a project database
// on the test database server. Start that server first with
//   scripts/testdb.sh start BUILD/testdb
// (its settings are read from BUILD/testdb/client.env). The data file is
// written once under the build tree. Google Benchmark prints the machine;
// the label gives the data.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "common/log.h"
#include "lists/description_exports.h"
#include "lists/list_context.h"
#include "lists/list_export.h"
#include "lists/list_import.h"
#include "lists/project_db.h"
#include "lists/project_exports.h"

namespace {

constexpr int kRecords = 100000;
// In the field lines the second number is the starting column and the third the width, and they
// must agree with the format string in make_data. FIRM starts at 9 and is 30 wide, so DL starts at
// 39.
constexpr const char* kDesc =
    "1 1 8 KEY\r\n2 9 30 FIRM\r\n9 39 30 DL\r\n10 69 20 CITY\r\n11 89 2 ST\r\n12 91 5 ZIP\r\n1000 96 20 NOTE\r\n"
    "0 115 1 END\r\n";

std::string bench_dir() { return std::string(NUV_BINARY_DIR) + "/bench"; }

void make_data() {
  const std::string path = bench_dir() + "/list_bench.txt";
  // An existing data file ends the function before the description is written as well, so a change
  // to the record layout takes effect after list_bench.txt is deleted.
  if (std::ifstream(path).good()) return;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  char line[160];
  for (int i = 1; i <= kRecords; ++i) {
    // The firm holds an apostrophe, double quotes and a backslash, characters that SQL or quoted
    // text must escape. The ZIP stays at five digits: record 1 gets 10001, record 89999 wraps to
    // 10000 and record 100000 gets 20001.
    std::snprintf(line, sizeof line, "%08d%-30s%-30s%-20s%-2s%05d%-20s\r\n", i, "O'BRIEN \"SONS\" \\ CO", "123 MAIN ST",
                  "SPRINGFIELD", "IL", 10000 + i % 89999, "NOTE");
    std::fputs(line, out);
  }
  std::fclose(out);
  std::FILE* desc = std::fopen((bench_dir() + "/list_bench.ztd").c_str(), "wb");
  std::fputs(kDesc, desc);
  std::fclose(desc);
}

// Opens a fresh project database on the test database server; false when
// the server's settings are missing.
bool open_project(benchmark::State& state) {
  std::ifstream env(std::string(NUV_BINARY_DIR) + "/testdb/client.env");
  std::map<std::string, std::string> v;
  for (std::string line; std::getline(env, line);) {
    // Splitting at the first '=' keeps any later one in the value. A missing file leaves the map
    // empty, which the port check below then catches.
    const size_t eq = line.find('=');
    if (eq != std::string::npos) v[line.substr(0, eq)] = line.substr(eq + 1);
  }
  if (v["NUV_TEST_DB_PORT"].empty()) {
    state.SkipWithError("no test database server: run scripts/testdb.sh start BUILD/testdb");
    return false;
  }
  const std::string spec = v["NUV_TEST_DB_HOST"] + ":" + v["NUV_TEST_DB_PORT"];
  // The process id keeps the database of one run apart from that of another run going on at the
  // same time.
  const std::string db = "list_bench_" + std::to_string(getpid());
  NUVLogInit("/dev/null", nullptr, 0);
  // The benchmarks of one process share this database: the first successful call creates it and
  // later calls just open it, so the exports find the list that BM_Import stored.
  static bool created = false;
  if (!created) {
    if (connect_project(spec.c_str(), v["NUV_TEST_DB_USER"].c_str(), v["NUV_TEST_DB_PASSWORD"].c_str(), nullptr) != 0 ||
        NUVPrjCreate(nullptr, nullptr, nullptr, db.c_str()) != 0) {
      state.SkipWithError("cannot create the project database");
      return false;
    }
    created = true;
  }
  return NUVPrjOpen(spec.c_str(), v["NUV_TEST_DB_USER"].c_str(), v["NUV_TEST_DB_PASSWORD"].c_str(), db.c_str()) == 0;
}

char g_msg[512];
// BM_Import sets this list number and export_list reads it; 0 means that no import has run, and
// the exports are then skipped.
int32_t g_list = 0;

void label(benchmark::State& state) {
  // The library divides this count by the elapsed time, so 100,000 records in 4 s show as 25,000
  // per second. The count is that of a single iteration and must be scaled if the benchmarks ever
  // run more.
  state.counters["records/s"] = benchmark::Counter(double(kRecords), benchmark::Counter::kIsRate);
  state.SetLabel(std::to_string(kRecords) + " fixed-field records of 114 bytes, one user-defined field; " + g_msg);
}

void BM_Import(benchmark::State& state) {
  make_data();
  if (!open_project(state)) return;
  lists_context_reset();
  // g_msg is attached after the context reset. Its text is shown when an import or export fails,
  // and label() appends it to the report.
  set_nuv_buffer(lists().msg, sizeof g_msg, g_msg);
  for (auto _ : state) {
    (void)NUVReadFileDescription((bench_dir() + "/list_bench.ztd").c_str());
    int32_t first = 1, limit = 0, nth = 0;
    g_list = 0;
    if (NUVImport(&g_list, "bench", nullptr, bench_dir().c_str(), "list_bench", ".txt", "", &first, &limit, &nth,
                  nullptr, nullptr, nullptr) != 0) {
      state.SkipWithError(g_msg);
      return;
    }
  }
  label(state);
}

void export_list(benchmark::State& state, int32_t natural) {
  if (g_list == 0 || !open_project(state)) {
    state.SkipWithError("no imported list");
    return;
  }
  for (auto _ : state) {
    // Each iteration loads the list's stored import description, then the file description, and
    // asks for the attribute availability before exporting, so the timing includes this
    // preparation.
    long rows = 0;
    const std::string stored = FetchProject_CD(
        "bench", ("SELECT impdef FROM lists WHERE apr=" + std::to_string(g_list)).c_str(), &rows, false);
    (void)NUVLoadListDescription(stored.c_str());
    (void)NUVReadFileDescription((bench_dir() + "/list_bench.ztd").c_str());
    int32_t count = 0;
    NUVAttributeAvailability(&count);
    int32_t presort = 0, coded = 0, first = 0, last = 0, nth = 0;
    // The two kinds of export write to different file names, so the natural one does not overwrite
    // the directed one.
    if (NUVExport(&g_list, &presort, &coded, &natural, "", bench_dir().c_str(),
                  natural ? "list_bench_nat" : "list_bench_out", ".txt", &first, &last, &nth) != 0) {
      state.SkipWithError(g_msg);
      return;
    }
  }
  label(state);
}

void BM_DirectedExport(benchmark::State& state) { export_list(state, 0); }
void BM_NaturalExport(benchmark::State& state) { export_list(state, 1); }

}  // namespace

// Benchmarks run in the order they are registered, so the import has to stay first. A filter that
// leaves it out makes both exports skip.
BENCHMARK(BM_Import)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_DirectedExport)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_NaturalExport)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
