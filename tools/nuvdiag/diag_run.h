// Test helper: runs the nuvdiag program with an argument vector (no shell,
// so any bytes pass unchanged) and collects its exit status and output.
// NUVDIAG_PATH names the program.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

extern char** environ;

struct diag_run_result {
  int exit_code = -1;  // -1 when the program could not start or did not exit normally
  std::string out;
  std::string err;
};

inline diag_run_result run_nuvdiag(const std::vector<std::string>& args) {
  nuvtest::temp_dir dir;
  const std::string out_path = dir.file("out"), err_path = dir.file("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv = {NUVDIAG_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  pid_t pid = 0;
  diag_run_result result;
  const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) return result;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.out = nuvtest::read_file(out_path);
  result.err = nuvtest::read_file(err_path);
  return result;
}
