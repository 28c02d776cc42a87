// Product database load and fetch: a coded list of NUV_ORVX_BENCH_RECORDS
// LIST_RECORD lines (default 1,000,000) is loaded into a list table with
// orvxLoadCsv and fetched back to files with orvxFetchCsv, each once per
// iteration; the counters give records per second. The list is generated
// under the build tree (bench-orvx/) on the first run.
//
// Run through bench/orvx_bench.sh, which starts a private database server
// and passes its settings (NUV_TEST_DB_HOST, _PORT, _USER, _PASSWORD).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/log.h"
#include "listproduct/product_db.h"
#include "listproduct/product_exports.h"
#include "lists/csv_reader.h"

namespace {

constexpr int32_t kColumns = 17;

std::string env(const char* name, const char* fallback = "") {
  const char* v = std::getenv(name);
  return v != nullptr ? v : fallback;
}

int64_t bench_records() { return std::atoll(env("NUV_ORVX_BENCH_RECORDS", "1000000").c_str()); }

std::string bench_dir() { return std::string(NUV_BINARY_DIR) + "/bench-orvx"; }

// One coded record of category 4, with a quoted name and an echoed input.
void append_record(std::string& out, int64_t i) {
  char line[512];
  std::snprintf(line, sizeof line,
                "%lld,4av M=1 Q=S F=SCF1 R=C%03lld D=%02lld E=%05lld C=C001,\"PAT, %lld\",ACME INC,,%lld MAIN ST,"
                "SPRINGFIELD IL 62704-%04lld,62704%04lld%02lldC,,%lld MAIN ST,SPRINGFIELD IL 62704,,,,,"
                "\"%lld Main St, Springfield IL\",%lld\r\n",
                static_cast<long long>(i), static_cast<long long>(i % 1000), static_cast<long long>(i % 100),
                static_cast<long long>(i % 100000), static_cast<long long>(i), static_cast<long long>(i),
                static_cast<long long>(i % 10000), static_cast<long long>(i % 10000), static_cast<long long>(i % 100),
                static_cast<long long>(i), static_cast<long long>(i), static_cast<long long>(i));
  out += line;
}

// The list file, written once per record count.
std::string list_file(int64_t records) {
  mkdir(bench_dir().c_str(), 0777);
  const std::string path = bench_dir() + "/list_" + std::to_string(records) + ".csv";
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return path;
  std::FILE* f = std::fopen((path + ".part").c_str(), "wb");
  std::string chunk;
  for (int64_t i = 1; i <= records; ++i) {
    append_record(chunk, i);
    if (chunk.size() > (1 << 20) || i == records) {
      std::fwrite(chunk.data(), 1, chunk.size(), f);
      chunk.clear();
    }
  }
  std::fclose(f);
  std::rename((path + ".part").c_str(), path.c_str());
  return path;
}

bool open_product() {
  const std::string host = env("NUV_TEST_DB_HOST", "127.0.0.1") + ":" + env("NUV_TEST_DB_PORT", "7502");
  return std::string(orvxPrjOpen(host.c_str(), env("NUV_TEST_DB_USER").c_str(), env("NUV_TEST_DB_PASSWORD").c_str(),
                                 nullptr)) == "OK";
}

void BM_LoadList(benchmark::State& state) {
  const int64_t records = bench_records();
  const std::string path = list_file(records);
  if (!open_product()) return state.SkipWithError("orvxPrjOpen failed (is the bench server running?)");
  const int32_t apr = 1, oid = 1, zero = 0, columns = kColumns;
  for (auto _ : state) {
    state.PauseTiming();
    (void)orvxDeleteList(&apr);
    state.ResumeTiming();
    if (orvxLoadCsv(&apr, &oid, &zero, &zero, &zero, path.c_str(), "bench", "", "", &columns) != records) {
      return state.SkipWithError("orvxLoadCsv did not load every record");
    }
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["records_per_second"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FetchList(benchmark::State& state) {
  const int64_t records = bench_records();
  if (!open_product()) return state.SkipWithError("orvxPrjOpen failed (is the bench server running?)");
  const int32_t apr = 1, oid = 1;
  for (auto _ : state) {
    if (orvxFetchCsv(&apr, &oid) != 0) return state.SkipWithError("orvxFetchCsv failed");
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["records_per_second"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
}

// The load runs first: the fetch reads the list it loaded.
BENCHMARK(BM_LoadList)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_FetchList)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  NUVLogInit("/dev/stderr", "", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("records", std::to_string(bench_records()));
  benchmark::AddCustomContext("record", "17-column LIST_RECORD line of about 200 bytes, CR LF");
  benchmark::AddCustomContext("server", "MariaDB on 127.0.0.1 (bench/orvx_bench.sh), MyISAM list table");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  close_product_db();
  return 0;
}
