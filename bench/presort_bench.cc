// The presort core's speed: Intelligent Mail barcodes per second, and
// coded-list records read into the piece trees per second over 1,000,000
// generated LIST_RECORD lines (written once under the build tree). Google
// Benchmark prints the machine; the label gives the data.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "common/config.h"
#include "bench/bench_data.h"
#include "common/log.h"
#include "presort/core/imb_code.h"
#include "presort/core/presort_input.h"

namespace {

constexpr int kRecords = 1000000;

// Writes the coded list unless it is there: four automation records with
// route and eLOT tags to one non-automation and one category 0 record.
long make_coded_list(const std::string& path) {
  if (const long size = bench_data_size(path); size >= 0) return size;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return -1;
  for (int i = 0; i < kRecords; ++i) {
    const int zip = int(10000 + (i * 7919LL) % 89999);
    switch (i % 6) {
      case 4:
        std::fprintf(out, "%d,2pn M=1 C=NY61,,JOHN SMITH,,%d MAIN ST,SPRINGFIELD IL %05d,%05d,,,,,,,\r\n", i,
                     i % 9999 + 1, zip, zip);
        break;
      case 5:
        std::fprintf(out, "%d,0nz,,JOHN SMITH,,%d MAIN ST,NOWHERE,,,,,,,,\r\n", i, i % 9999 + 1);
        break;
      default:
        std::fprintf(out,
                     "%d,7aa M=1 Q=H F=.. R=C%03d D=%02d E=%c%04d C=61,,JOHN SMITH,,%d MAIN ST,"
                     "SPRINGFIELD IL %05d-%04d,%05d%04d%02dC,,,,,,,\r\n",
                     i, i % 97, i % 100, i % 2 ? 'A' : 'D', i % 9999, i % 9999 + 1, zip, i % 9999, zip, i % 9999,
                     i % 100);
    }
  }
  std::fclose(out);
  return make_coded_list(path);
}

void BM_ImbCode(benchmark::State& state) {
  char tracking[] = "00700123456000000000";
  char bars[kImbBarCount + 1];
  long codes = 0;
  for (auto _ : state) {
    tracking[19] = char('0' + codes % 10);
    benchmark::DoNotOptimize(ImbCode(tracking, "12345678901", bars));
    ++codes;
  }
  state.counters["codes/s"] = benchmark::Counter(double(codes), benchmark::Counter::kIsRate);
  state.SetLabel("20-digit tracking code, 11-digit routing code");
}
BENCHMARK(BM_ImbCode);

void BM_ReadDelimited(benchmark::State& state) {
  NUVLogInit("/dev/null", "", 0);
  nuv_config.CRIS_SORT = 1;
  const std::string path = bench_data_path("presort_bench_a_list.csv");
  const long bytes = make_coded_list(path);
  long records = 0;
  for (auto _ : state) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::FILE* rejects = std::fopen("/dev/null", "wb");
    presort_pieces pieces;
    if (in == nullptr || rejects == nullptr || read_delimited(in, 0x1FF, rejects, pieces) < 0) {
      state.SkipWithError("cannot read the coded list");
    }
    records += pieces.records;
    if (in != nullptr) std::fclose(in);
    if (rejects != nullptr) std::fclose(rejects);
  }
  state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
  state.SetLabel(std::to_string(kRecords) + " coded records with CRIS_SORT, " + std::to_string(bytes / (1024 * 1024)) +
                 " MiB");
}
BENCHMARK(BM_ReadDelimited)->Unit(benchmark::kMillisecond);

}  // namespace
