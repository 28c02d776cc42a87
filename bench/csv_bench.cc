// Records per second of the list library's delimited and fixed-field
// readers over 1,000,000 generated records (written once under the build
// tree). Google Benchmark prints the machine; the label gives the data.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_data.h"
#include "common/log.h"
#include "lists/csv_reader.h"
#include "lists/description_parser.h"
#include "lists/fixed_field.h"
#include "lists/list_context.h"

namespace {

constexpr int kRecords = 1000000;

// Writes the data file unless it is there; returns its size in bytes.
long make_data(const std::string& path, bool delimited) {
  // A file that is already there is used as it is, so a change to kRecords or to the line formats
  // takes effect only after the old file is deleted.
  if (const long size = bench_data_size(path); size >= 0) return size;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return -1;
  char line[256];
  for (int i = 0; i < kRecords; ++i) {
    if (delimited) {
      // The quoted name holds a comma, so the reader has to honour quotes to find the right
      // columns.
      std::snprintf(line, sizeof line, "%08d,\"SMITH, JOHN\",%d MAIN ST,\"SPRINGFIELD\",IL,%05d\r\n", i, i % 9999 + 1,
                    10000 + i % 89999);
    } else {
      // The widths 8, 30, 20, 2 and 5 add up to 65 and must match the description in
      // BM_FixedFieldReader, where the fields start at columns 1, 9, 39, 59 and 61.
      std::snprintf(line, sizeof line, "%08d%-30s%-20s%-2s%05d\r\n", i, "123 MAIN ST", "SPRINGFIELD", "IL",
                    10000 + i % 89999);
    }
    std::fputs(line, out);
  }
  std::fclose(out);
  // The file now exists, so this second call returns its size at the first line.
  return make_data(path, delimited);
}

void report(benchmark::State& state, long bytes, int records) {
  // kIsRate divides by the measured time of the whole run, so records must be the total over all
  // iterations.
  state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
  state.SetLabel(std::to_string(kRecords) + " records, " + std::to_string(bytes / (1024 * 1024)) + " MiB");
}

void BM_DelimitedReader(benchmark::State& state) {
  const std::string path = bench_data_path("csv_bench_delimited.csv");
  const long bytes = make_data(path, true);
  csv_store store;
  int records = 0;
  for (auto _ : state) {
    // Each pass opens the file again to start at its first record; the open and close are part of
    // the measured time.
    std::FILE* in = std::fopen(path.c_str(), "rb");
    while (fscan_csv(in, store, ',', '"', 8192) != kCsvEof) ++records;
    std::fclose(in);
  }
  report(state, bytes, records);
}

void BM_FixedFieldReader(benchmark::State& state) {
  const std::string path = bench_data_path("csv_bench_fixed.txt");
  const long bytes = make_data(path, false);
  NUVLogInit("/dev/null", nullptr, 0);
  // The reset comes first because the description is parsed into this shared context, which also
  // carries the input file for read_fixed_field.
  lists_context_reset();
  int bad = 0;
  if (parse_description(lists().file_desc, "1 1 8 KEY\n9 9 30 DL\n10 39 20 CITY\n11 59 2 ST\n12 61 5 ZIP\n0 65 1 END\n",
                        &bad, false) != 0) {
    state.SkipWithError("description");
    return;
  }
  int records = 0;
  for (auto _ : state) {
    lists().imp_fp = std::fopen(path.c_str(), "rb");
    // The record number starts again at 0 with each pass, while records keeps adding up.
    for (uint32_t n = 0; read_fixed_field(n, true) == 0; ++n) ++records;
    std::fclose(lists().imp_fp);
    lists().imp_fp = nullptr;
  }
  report(state, bytes, records);
}

BENCHMARK(BM_DelimitedReader)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FixedFieldReader)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
