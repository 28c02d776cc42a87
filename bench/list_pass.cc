/*
 * Takes the list options out of the command line, loads the list and times a cold and a warm pass
 * for each thread count. In a pass, worker threads draw addresses from one shared atomic index and
 * write their results into a common pass_result, while the starting thread reads the server and
 * cache counters on either side and prints the differences. The warm pass relies on the cold pass
 * just before it to have filled the lookup cache.
 */
#include "bench/list_pass.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <latch>
#include <set>
#include <string_view>
#include <thread>

#include "bench/list_file.h"
#include "common/split_fields.h"
#include "matching/match_entry.h"
#include "matching/request_flags.h"
#include "matching/thread_record.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/lookup_cache.h"
#include "tools/accuracy/accuracy_run.h"

namespace {

// The separator goes in once `out` holds text, so "A" and "B" give "A", separator, "B", while an
// empty first line adds none.
std::string joined(const std::vector<std::string>& lines, const char* between) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : between) + l;
  return out;
}

// The database server's counters that a pass reads before and after.
struct server_counters {
  double questions = 0;
  double rows_read = 0;  // the sum of Handler_read_*
};

bool read_server_counters(server_counters* out) {
  if (amsii_statement("SHOW GLOBAL STATUS WHERE Variable_name = 'Questions' OR Variable_name LIKE 'Handler_read%%'") <
      0) {
    return false;
  }
  int rows = 0;
  const char* text = FetchAMSII("match_bench", &rows, nullptr, 0);
  if (rows <= 0) return false;
  *out = {};
  // Rows are name, tab, value, parted by CRLF; the last may lack its CRLF. Questions 120,
  // Handler_read_key 40 and Handler_read_next 5 give questions 120 and rows_read 45.
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find("\r\n");
    const std::vector<std::string> f = split_fields(rest.substr(0, end), '\t');
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    if (f.size() != 2) return false;
    (f[0] == "Questions" ? out->questions : out->rows_read) += std::strtod(f[1].c_str(), nullptr);
  }
  return true;
}

// `micros` gets its full size before the threads start, and each index is handed to one thread, so
// its slots need no lock. The totals are read after the threads are joined.
struct pass_result {
  std::vector<double> micros;  // per address, in the order they were matched
  std::atomic<long> data_failures{0};
  std::atomic<int> not_ready{0};
  double seconds = 0;
};

// One thread of a pass: its record and connection, then addresses taken in
// turn from `next` once every thread is ready.
void pass_thread(const std::vector<list_address>& list, std::atomic<std::size_t>& next, std::latch& ready,
                 pass_result& out) {
  thread_record* r = current_record();
  const bool ok = r != nullptr && connect_ams_db_thread() == 0;
  if (!ok) out.not_ready.fetch_add(1);
  // A thread that failed to connect must arrive too, or the others would wait here forever. It
  // then takes no address, because `ok` is tested before the index is drawn.
  ready.arrive_and_wait();
  std::string address, name, name2;
  for (std::size_t i; ok && (i = next.fetch_add(1)) < list.size();) {
    const list_address& a = list[i];
    const auto start = std::chrono::steady_clock::now();
    // match_address takes writable text, so it gets copies and the list stays unchanged for the
    // next pass. The strings live outside the loop to reuse their storage.
    address = a.address;
    name = a.name;
    name2 = a.name2;
    set_request_flags(r->request, RECORD_FORM, kAccuracyMask, current_service_bytes());
    r->request.batch = 1;
    r->request.diagnostic = 0;
    // A name part ending in "::" passes an empty second name, while one without "::" passes null.
    match_address(address.data(), name.data(), a.has_name2 ? name2.data() : nullptr);
    out.micros[i] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    // Relaxed order is enough for a tally that is read after the join.
    if (r->data_failure != 0) out.data_failures.fetch_add(1, std::memory_order_relaxed);
  }
  if (ok) (void)close_ams_db();
}

bool run_pass(const char* name, const std::vector<list_address>& list, int threads) {
  // A cold pass starts from an empty cache of the same bound.
  if (std::strcmp(name, "cold") == 0) lookup_cache_open(static_cast<std::size_t>(lookup_cache_report().limit));
  const lookup_cache_counts cache_before = lookup_cache_report();
  server_counters before, after;
  if (!read_server_counters(&before)) {
    std::fprintf(stderr, "match_bench: the database server's counters cannot be read\n");
    return false;
  }
  pass_result out;
  out.micros.assign(list.size(), 0);
  std::atomic<std::size_t> next{0};
  // The extra place is for the starting thread, whose clock starts once every worker has tried to
  // connect, so connection time stays out of `seconds`.
  std::latch ready(threads + 1);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(pass_thread, std::cref(list), std::ref(next), std::ref(ready),
                                                      std::ref(out));
  ready.arrive_and_wait();
  const auto start = std::chrono::steady_clock::now();
  for (std::thread& t : pool) t.join();
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The remaining threads have matched the whole list by now, but the figures would not be those
  // of the requested thread count, so they are dropped.
  if (out.not_ready.load() != 0) {
    std::fprintf(stderr, "match_bench: %d threads without a record or AMS-II connection\n", out.not_ready.load());
    return false;
  }
  if (!read_server_counters(&after)) return false;
  const lookup_cache_counts cache_after = lookup_cache_report();
  const double hits = double(cache_after.hits - cache_before.hits);
  const double lookups = hits + double(cache_after.misses - cache_before.misses);
  const double n = double(list.size());
  // The two status statements of this pass's reading are not the engine's.
  const double statements = after.questions - before.questions - 1;
  std::printf(
      "pass=%s threads=%d addresses=%zu seconds=%.1f addr_per_s=%.0f p50_us=%.0f p99_us=%.0f "
      "statements_per_addr=%.2f rows_read_per_addr=%.1f cache_hit_rate=%.3f data_failures=%ld\n",
      name, threads, list.size(), out.seconds, n / std::max(out.seconds, 1e-9), percentile(out.micros, 0.50),
      percentile(out.micros, 0.99), statements / n, (after.rows_read - before.rows_read) / n,
      lookups > 0 ? hits / lookups : 0.0, out.data_failures.load());
  std::fflush(stdout);
  return true;
}

}  // namespace

double percentile(std::vector<double>& values, double p) {
  // Ranks count from 1: for 250 values p = 0.99 gives ceil(247.5) = 248, hence index 247. The
  // lower bound of 1 keeps p = 0 on the first element.
  const std::size_t rank = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(p * double(values.size()))));
  const auto nth = values.begin() + static_cast<std::ptrdiff_t>(rank - 1);
  std::nth_element(values.begin(), nth, values.end());
  return *nth;
}

std::string take_list_options(int* argc, char** argv, list_pass_options* options) {
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg != "--list" && arg != "--threads") {
      // `kept` never passes `i`, so arguments can move down in place. After an error some may have
      // moved while *argc is still the old count.
      argv[kept++] = argv[i];
      continue;
    }
    if (i + 1 >= *argc) return std::string(arg) + (arg == "--list" ? " needs a file" : " needs counts");
    const std::string_view value = argv[++i];
    if (arg == "--list") {
      options->path = value;
      continue;
    }
    for (const std::string& count : split_fields(value, ',')) {
      int n = 0;
      const char* end = count.data() + count.size();
      // An empty piece or a number too large for int leaves n at 0 and is refused by the range
      // test; "4x" is refused because parsing stops before the end.
      if (std::from_chars(count.data(), end, n).ptr != end || n < 1 || n > 1024) {
        return "--threads needs counts of 1 to 1024 joined by commas";
      }
      options->threads.push_back(n);
    }
  }
  *argc = kept;
  // Keeps the convention that argv[argc] is null; `kept` is at most the old count, so the slot
  // exists.
  argv[kept] = nullptr;
  return "";
}

std::string read_list_addresses(const std::string& path, std::vector<list_address>* out) {
  out->clear();
  std::vector<list_record> records;
  if (std::string wrong = read_bench_list(path, &records); !wrong.empty()) return wrong;
  for (const list_record& r : records) {
    // The name part splits at its first "::" as the burst service splits it.
    list_address a;
    // "A::B::C" gives the name "A" and the second name "B::C"; without "::" the whole part is the
    // name.
    const std::size_t split = r.name.find("::");
    a.name = r.name.substr(0, split);
    a.has_name2 = split != std::string::npos;
    if (a.has_name2) a.name2 = r.name.substr(split + 2);
    a.address = joined(r.lines, "\n");
    out->push_back(std::move(a));
  }
  return "";
}

bool run_list_passes(const std::vector<list_address>& list, std::vector<int> threads) {
  if (threads.empty()) {
    const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // The set drops duplicates and sorts: 4 hardware threads give 1, 2, 4 and 16 give 1, 2, 4, 16.
    // Counts given by the user keep their order and repeats.
    for (const int n : std::set<int>{1, 2, 4, all}) threads.push_back(n);
  }
  for (const int n : threads) {
    if (!run_pass("cold", list, n) || !run_pass("warm", list, n)) return false;
  }
  return true;
}
