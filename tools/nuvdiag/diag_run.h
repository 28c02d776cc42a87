// Test helper: runs the nuvdiag program (NUVDIAG_PATH) with an argument
// vector and collects its exit status and output.
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_support.h"

using diag_run_result = nuvtest::program_result;

inline diag_run_result run_nuvdiag(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
  std::vector<std::string> argv = {NUVDIAG_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return nuvtest::run_program(argv, input);
}
