// Test helper: runs the nuvdiag program of this build tree with an argument
// vector and collects its exit status and output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

using diag_run_result = nuvtest::program_result;

inline diag_run_result run_nuvdiag(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
  std::vector<std::string> argv = {nuvtest::nuvdiag_path()};
  argv.insert(argv.end(), args.begin(), args.end());
  return nuvtest::run_program(argv, input);
}

// One row of a table of nuvdiag answers: the arguments, the exit status and
// the whole standard output expected.
struct diag_answer {
  const char* name;
  std::vector<std::string> args;
  int exit_code;
  std::string out;
};

// Runs one row and checks it; a usage error (2) must also say why on
// standard error.
inline void expect_diag_answer(const diag_answer& a) {
  const diag_run_result r = run_nuvdiag(a.args);
  EXPECT_EQ(r.exit_code, a.exit_code) << r.err;
  EXPECT_EQ(r.out, a.out);
  if (a.exit_code == 2) {
    EXPECT_NE(r.err, "");
  }
}
