// The modes of standin, a stand-in for the address server on loopback that
// tests run as a process of its own (so they can also kill it). Each mode
// is one file; main.cc dispatches to it by name.
#pragma once

#include <string_view>
#include <vector>

struct standin_mode {
  std::string_view name;     // the word after "standin"
  std::string_view summary;  // one line for the usage text
  // Runs with the arguments after the name; returns the exit status.
  int (*run)(const std::vector<std::string_view>& args);
};

// "line": answers ping, amsv and pers, and each record-form address
// request with a record reply from a table (tools/standin/line_mode.cc).
int run_line_mode(const std::vector<std::string_view>& args);
