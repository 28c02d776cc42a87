// Modes of listgen, the generator of list-processing test data. Each mode
// lives in a file of its own and is listed in main.cc's table.
#pragma once

#include <string_view>
#include <vector>

struct listgen_mode {
  std::string_view name;   // the word after "listgen"
  std::string_view usage;  // its arguments, for the usage text
  // Runs with the arguments after the name. Returns the exit status: 0
  // done, 1 failed (the reason on standard error), 2 bad arguments.
  int (*run)(const std::vector<std::string_view>& args);
};

// listgen tables DIR: the name tables and czp.dat.
int run_tables_mode(const std::vector<std::string_view>& args);
// listgen coded N SEED OUTDIR [--dup-rate R] [--odd]: a coded list with
// known duplicates.
int run_coded_mode(const std::vector<std::string_view>& args);
// listgen input N SEED OUTDIR [--fixed]: a batch input list and its OVD
// description from the test universe's addresses.
int run_input_mode(const std::vector<std::string_view>& args);
