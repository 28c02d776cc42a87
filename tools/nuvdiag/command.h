// Subcommands of nuvdiag, the project's diagnostic command.
//
// Each subcommand runs one function of the system and prints its result in
// a stable form (one line unless its help says otherwise), so tests,
// benchmarks and engineers can call the system from a shell. A file
// registers its subcommands with NUVDIAG_COMMAND at namespace scope.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct diag_command {
  std::string_view name;     // the word after "nuvdiag"
  std::string_view args;     // argument synopsis for the help
  std::string_view summary;  // one line for the help
  // Runs with the arguments after the name. Returns the exit status:
  // 0 done, 1 the function reported a failure, 2 bad arguments.
  int (*run)(const std::vector<std::string_view>& args);
};

// Every registered subcommand, in no particular order.
std::vector<diag_command>& diag_commands();

struct diag_registration {
  explicit diag_registration(const diag_command& c) { diag_commands().push_back(c); }
};

#define NUVDIAG_CONCAT2(a, b) a##b
#define NUVDIAG_CONCAT(a, b) NUVDIAG_CONCAT2(a, b)
#define NUVDIAG_COMMAND(...) \
  static const diag_registration NUVDIAG_CONCAT(diag_registration_, __LINE__)(diag_command{__VA_ARGS__})

// Prints "nuvdiag NAME: MESSAGE" on standard error and returns 2.
int diag_usage_error(std::string_view name, std::string_view message);

// Reads a whole argument as a decimal number from low to high into value;
// false when it is not one.
bool diag_parse_int(std::string_view text, int low, int high, int& value);

// Splits "HOST:PORT" at its last colon into host and port, both not empty;
// false when it is not of that form.
bool diag_split_host_port(std::string_view text, std::string& host, std::string& port);
