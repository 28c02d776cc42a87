// The list mode of match_bench: every address of a list matched once, in
// list order, by N threads that take the next address in turn, each in its
// own thread record on its own AMS-II connection, as a burst connection's
// thread matches (batch, no diagnostic words, LACSLink, RDI and SuiteLink).
//
// Each thread count runs a cold pass (the lookup cache emptied first) and
// then a warm one over the same list, each printed as one line:
//
//   pass=cold threads=1 addresses=100000 seconds=12.3 addr_per_s=8130
//   p50_us=95 p99_us=610 statements_per_addr=3.10 rows_read_per_addr=41.2
//   cache_hit_rate=0.912 data_failures=0
//
// statements_per_addr and rows_read_per_addr come from the database
// server's own counters (Questions and the sum of Handler_read_*), read
// before and after the pass; they count every client of that server, so
// the universe's server must serve this program alone. cache_hit_rate:
// hits / (hits + misses) of the lookup cache during the pass.
//
// Thread-safety: run from the thread that opened the reference data, with
// no other matching under way.
#pragma once

#include <string>
#include <vector>

struct list_address {
  std::string name;     // the name line; empty: none
  std::string name2;    // the second name line ("NAME::NAME2"); empty: none
  bool has_name2 = false;
  std::string address;  // the address lines, joined by LF
};

struct list_pass_options {
  std::string path;          // --list FILE; empty: no list mode
  std::vector<int> threads;  // --threads 1,2,...; empty: 1, 2, 4 and all hardware threads
};

// The nearest-rank percentile p (0-1) of a non-empty list, which it reorders.
double percentile(std::vector<double>& values, double p);

// Takes --list FILE and --threads N,N,... out of argv (moving the other
// arguments down and lowering *argc), so that the benchmark library sees
// only its own. Returns what is wrong ("--list needs a file", "--threads
// needs counts of 1 to 1024 joined by commas"), or an empty text.
std::string take_list_options(int* argc, char** argv, list_pass_options* options);

// Reads a list (list_file.h). Returns what is wrong, or an empty text (*out
// then holds the addresses in list order).
std::string read_list_addresses(const std::string& path, std::vector<list_address>* out);

// Runs the cold and the warm pass of each thread count and prints their
// lines on standard output. False when a pass could not run (a thread
// without its record or connection, the server's counters unreadable):
// said on standard error.
bool run_list_passes(const std::vector<list_address>& list, std::vector<int> threads);
