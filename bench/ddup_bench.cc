// Duplicate detection and column analysis at list scale: the phases of
// the duplicate search (read and parse, sort, find, save) over 1,000,000
// generated coded-list records and over one address holding 10,000
// records, and orvxSnf over 1,000,000 input records. The lists are written
// once under the build tree. Google Benchmark prints the machine; each
// label gives the data, and the counters the seconds of each phase, the
// records per second and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "common/log.h"
#include "dedupe/dup_list.h"
#include "dedupe/list_record_fields.h"
#include "dedupe/name_tables.h"
#include "listproduct/column_analysis.h"
#include "listproduct/czp_table.h"
#include "listproduct/list_analysis.h"
#include "tools/listgen/coded_list.h"
#include "tools/listgen/name_description.h"

namespace {

constexpr std::int64_t kListRecords = 1000000;
constexpr int kOneAddressRecords = 10000;

std::string bench_dir() { return std::string(NUV_BINARY_DIR) + "/bench/ddup"; }

// A file that cannot be opened is skipped without a message; read_file then returns an empty
// string for it if it does not exist.
void write_file(const std::string& path, const std::string& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

std::string read_file(const std::string& path) {
  std::string bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return bytes;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
  std::fclose(in);
  return bytes;
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB, hence the division. It is the peak of the whole process so far,
  // so a benchmark that runs later also shows the memory peak of the earlier ones.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The install root of the benchmark: the site tables in its bin folder.
void prepare_root(const name_sections& sections) {
  // Creating the bin folder also creates the benchmark folder above it.
  const std::string bin = bench_dir() + "/bin";
  std::filesystem::create_directories(bin);
  std::map<std::string, std::string> files;
  std::string error;
  build_site_tables(sections, universe_description_text(), &files, &error);
  for (const auto& [name, bytes] : files) write_file(bin + "/" + name, bytes);
  // NUV_ROOT is set after the tables are written and before the resets, so that tables loaded
  // after the resets come from this folder.
  setenv("NUV_ROOT", bench_dir().c_str(), 1);
  NUVLogInit("/dev/null", nullptr, 0);
  reset_name_tables();
  reset_czp();
}

name_sections& sections() {
  // The initializer runs once, on the first call, and later calls return the same object.
  // prepare_root gets the parsed sections as an argument because calling sections() from inside
  // this initializer would enter the same static again, which is undefined behavior.
  static name_sections s = [] {
    name_sections parsed;
    std::string error;
    parse_name_description(name_description_text(), &parsed, &error);
    prepare_root(parsed);
    return parsed;
  }();
  return s;
}

// The list file at `name`, made by `make` unless it is there.
std::string list_text(const std::string& name, std::string (*make)()) {
  const std::string path = bench_dir() + "/" + name;
  // An existing file is never rebuilt, so after a change to a make function the old file must be
  // deleted. The text is read back from disk even when it was just made, so first and later runs
  // measure the same input.
  if (!std::filesystem::exists(path)) {
    std::filesystem::create_directories(bench_dir());
    write_file(path, make());
  }
  return read_file(path);
}

std::string make_coded_list() {
  coded_options options;
  options.records = kListRecords;
  // The fixed seed goes with the stored file, and the rate of 0.1 is the 10% quoted in the
  // benchmark's label.
  options.seed = 1;
  options.dup_rate = 0.1;
  coded_list list;
  std::string error;
  generate_coded_list(options, sections(), universe_description_text(), &list, &error);
  return list.text;
}

// 10,000 automation records at one address, named from 30 first names and
// 25 last names: long runs in which most names agree with some other.
std::string make_one_address() {
  const auto& firsts = sections().at("first names");
  const auto& lasts = sections().at("surnames");
  std::string text;
  for (int i = 0; i < kOneAddressRecords; ++i) {
    // The surname changes only every seventh record: records 0 to 6 share one, and record 40 takes
    // first name 10 and surname 5. With 30 first names and 25 surnames, stepping both by i would
    // give only 150 pairs, since both cycles meet again after 150 records; this way all 750
    // appear.
    const std::string name = firsts[static_cast<std::size_t>(i) % firsts.size()][0] + " " +
                             lasts[static_cast<std::size_t>(i / 7) % lasts.size()][0];
    append_list_record(&text, {std::to_string(i + 1), "4av Q=S F=S R=C001 D=12", name, "", "", "1 MAIN ST",
                               "NEW YORK NY 10001-0001", "10001000112C"});
  }
  return text;
}

// 1,000,000 input records of key, name, address, city, state and ZIP.
std::string make_input_list() {
  // The ZIPs are text so that 00979 keeps its leading zeros.
  static const char* const kCities[][3] = {{"NEW YORK", "NY", "10001"}, {"BROOKLYN", "NY", "11202"},
                                           {"BUFFALO", "NY", "14202"},  {"CAROLINA", "PR", "00979"}};
  const auto& firsts = sections().at("first names");
  const auto& lasts = sections().at("surnames");
  std::string text = "KEY,NAME,ADDRESS,CITY,ST,ZIP\r\n";
  char line[256];
  for (std::int64_t i = 0; i < kListRecords; ++i) {
    const auto& city = kCities[i % 4];
    // The surname holds for three records while the first name, house number and city move on.
    // Record 5 gets first name 5, surname 1, house number 6 and BROOKLYN.
    std::snprintf(line, sizeof line, "%010lld,%s %s,%lld MAIN ST,%s,%s,%s\r\n", static_cast<long long>(i),
                  firsts[static_cast<std::size_t>(i) % firsts.size()][0].c_str(),
                  lasts[static_cast<std::size_t>(i / 3) % lasts.size()][0].c_str(), static_cast<long long>(i % 9999 + 1),
                  city[0], city[1], city[2]);
    text += line;
  }
  return text;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the four phases separately and adds each up over all iterations. The text must stay alive
// and unchanged throughout, because the save phase copies lines out of it by the offset and length
// kept in the parsed records.
void run_phases(benchmark::State& state, const std::string& text, const std::string& label) {
  double read = 0, sort = 0, find = 0, save = 0;
  std::int64_t records = 0, duplicates = 0;
  for (auto _ : state) {
    // The lists are new in each pass, since sorting and marking change them; a second search over
    // marked records would not measure the same work.
    dup_lists lists;
    auto t = std::chrono::steady_clock::now();
    if (read_dup_list(text, &lists) != DUP_READ_OK) {
      state.SkipWithError("read");
      return;
    }
    read += seconds_since(t);
    // The clock is restarted after each phase is added up, so no phase includes the one before it.
    t = std::chrono::steady_clock::now();
    sort_dup_lists(&lists);
    sort += seconds_since(t);
    t = std::chrono::steady_clock::now();
    dup_search search;
    find_duplicates_in_lists(&lists, search);
    find += seconds_since(t);
    t = std::chrono::steady_clock::now();
    std::string kept, removed;  // the two outputs
    // Reserving the full text size keeps the kept output from growing step by step inside the
    // timed phase. A quarter for the removed output is only an estimate; the string still grows if
    // more is removed.
    kept.reserve(text.size());
    removed.reserve(text.size() / 4);
    // Category 1 lines carry no mark and go straight to the kept output, ahead of the searched
    // lists.
    for (const dup_line_span& s : lists.category_1) kept.append(dup_line_text(text, s.offset, s.length));
    for (const auto& list : lists.lists) {
      for (const DUP_RECORD* r : list) {
        // Any mark other than DUP_KEPT sends the line to the removed output.
        std::string& out = r->mark == DUP_KEPT ? kept : removed;
        out.append(dup_line_text(text, r->offset, r->length));
      }
    }
    save += seconds_since(t);
    records += lists.total;
    // Assigned, not added: each pass searches the same text, so the last count stands for one
    // pass, while records is a total.
    duplicates = search.duplicates;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["read_s"] = read / n;
  state.counters["sort_s"] = sort / n;
  state.counters["find_s"] = find / n;
  state.counters["save_s"] = save / n;
  // Records and seconds are both totals over all passes, so n cancels out here, unlike in the
  // per-pass averages above.
  state.counters["records/s"] = static_cast<double>(records) / (read + sort + find + save);
  state.counters["duplicates"] = static_cast<double>(duplicates);
  state.counters["peak_MiB"] = peak_rss_mib();
  state.SetLabel(label + ", " + std::to_string(text.size() / (1024 * 1024)) + " MiB");
}

void BM_DuplicatesOfMillionRecords(benchmark::State& state) {
  // Called for its side effect: it installs the root and tables. With the list file already on
  // disk, make_coded_list would not run and nothing else here would prepare them.
  sections();
  const std::string text = list_text("coded_1m.csv", &make_coded_list);
  run_phases(state, text, "1,000,000 generated coded-list records, 10% in duplicate groups");
}

void BM_DuplicatesAtOneAddress(benchmark::State& state) {
  sections();
  const std::string text = list_text("one_address_10k.csv", &make_one_address);
  run_phases(state, text, "10,000 records at one address, 750 distinct names");
}

void BM_ColumnAnalysisOfMillionRecords(benchmark::State& state) {
  sections();
  // Only the file matters here; the returned text is dropped, because both calls below take the
  // path.
  list_text("input_1m.csv", &make_input_list);
  const std::string path = bench_dir() + "/input_1m.csv";
  double count_s = 0, snf_s = 0;
  std::vector<char> out(64 * 1024);
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    // An empty result means success; anything else ends the benchmark.
    if (!count_list(path.c_str()).empty()) {
      state.SkipWithError("count");
      return;
    }
    count_s += seconds_since(t);
    t = std::chrono::steady_clock::now();
    if (orvxSnf(path.c_str(), out.data()) != 0) {
      state.SkipWithError("orvxSnf");
      return;
    }
    snf_s += seconds_since(t);
    // The cleanup comes after the time is taken, so it is not part of orvxSnf_s.
    orvxFini();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["orvxCnt_s"] = count_s / n;
  state.counters["orvxSnf_s"] = snf_s / n;
  // The rate covers orvxSnf alone; the time of count_list is reported only in its own counter.
  state.counters["records/s"] = static_cast<double>(kListRecords) * n / snf_s;
  state.counters["peak_MiB"] = peak_rss_mib();
  state.SetLabel("1,000,000 input records of 6 columns (key, name, address, city, state, ZIP)");
}

BENCHMARK(BM_DuplicatesOfMillionRecords)->Unit(benchmark::kSecond)->Iterations(1);
// Three passes, which run_phases averages; the other two benchmarks make a single pass over their
// million records.
BENCHMARK(BM_DuplicatesAtOneAddress)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_ColumnAnalysisOfMillionRecords)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
