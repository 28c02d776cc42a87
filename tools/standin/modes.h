// The stand-in's modes: each a process that plays one outside party of the
// system (the address server's record and burst sides, the remote list
// service) for tests and benchmarks, run on its own so tests can kill it.
// Each mode is one file; main.cc dispatches to it by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Runs with the arguments after the mode's name; returns the exit status
// (2 for bad arguments).
using standin_mode_fn = int (*)(const std::vector<std::string_view>& args);

struct standin_mode {
  std::string_view name;      // the word after "standin"
  std::string_view synopsis;  // its arguments, for the usage text
  standin_mode_fn run;
};

// "line": answers ping, amsv and pers, and each record-form address
// request with a record reply from a table (line_mode.cc).
int run_line_mode(const std::vector<std::string_view>& args);
int run_burst_mode(const std::vector<std::string_view>& args);
int run_listsvc_mode(const std::vector<std::string_view>& args);

// Listens on a free loopback TCP port and writes its number to port_file
// whole (through a temporary file and a rename, so a reader never sees
// half of it). Returns the listening socket, or -1.
int listen_with_port_file(const std::string& port_file, int backlog);
