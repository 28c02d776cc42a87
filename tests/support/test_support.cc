/*
 * Gives the tests scratch folders, environment overrides, file access, program runs and the
 * database settings. run_program builds on the rest: it sends a child's output into files in a
 * temp_dir of its own and loads them with read_file before that folder goes. The fixed paths hang
 * off two compile-time roots, and test_db_settings reads its file under the build root anew on
 * each call. Nothing is kept between calls except what scoped_env changes in the process
 * environment.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace nuvtest {

temp_dir::temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nuvtest-XXXXXX").string();
  // mkdtemp writes the unique name over the six X in place, so it needs the string's own writable
  // buffer; path_ takes the result afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

temp_dir::~temp_dir() {
  std::error_code ec;
  // The error_code overload reports a failed removal instead of throwing, since an exception
  // leaving a destructor would end the test program.
  std::filesystem::remove_all(path_, ec);
}

std::string temp_dir::file(const std::string& name) const { return path_ + "/" + name; }

scoped_env::scoped_env(const char* name, const std::string& value) : name_(name) {
  const char* old = std::getenv(name);
  // An empty old value is not the same as none, so the flag decides between restoring and
  // unsetting. The text is copied because setenv may invalidate getenv's pointer.
  had_old_ = old != nullptr;
  if (had_old_) old_ = old;
  setenv(name, value.c_str(), 1);
}

scoped_env::~scoped_env() {
  if (had_old_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // A file that cannot be opened reads as an empty string, just like an empty file; start_standin
  // relies on this to report -1.
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

std::string container_errors(const std::string& log) {
  std::istringstream in(log);
  std::string errors;
  for (std::string line; std::getline(in, line);) {
    const bool error = line.find("ERROR") != std::string::npos;
    // The first letters are left out so that both "Container" and "container" match, likewise
    // "Bundle" and "bundle".
    if (error && (line.find("ontainer") != std::string::npos || line.find("undle") != std::string::npos)) {
      errors += line + "\n";
    }
  }
  return errors;
}

program_result run_program(const std::vector<std::string>& argv, const std::string& input) {
  temp_dir dir;
  const std::string out_path = dir.file("out"), err_path = dir.file("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  program_result result;
  // posix_spawnp returns the error number itself, so strerror takes the return value, not errno.
  if (spawned != 0) {
    result.err = std::string("cannot start ") + args[0] + ": " + std::strerror(spawned);
    return result;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  // A program ended by a signal keeps exit_code -1, but its output so far is still read below.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.max_rss_kib = usage.ru_maxrss;
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

std::string build_dir() { return NUV_TEST_BUILD_DIR; }
std::string source_dir() { return NUV_TEST_SOURCE_DIR; }
std::string test_universe_file() { return source_dir() + "/testdata/universe/universe.json"; }
std::string test_universe_data_dir() { return build_dir() + "/testdb/universe"; }
std::string nuvdiag_path() { return build_dir() + "/tools/nuvdiag/nuvdiag"; }

test_db test_db_settings() {
  const std::string env_file = build_dir() + "/testdb/client.env";
  std::ifstream in(env_file);
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    // Splits at the first '=' so that a value may hold more of them; a line without one is
    // skipped.
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  test_db db;
  // operator[] yields an empty string for a missing key, so without the file the port becomes
  // atoi("") = 0, which the check below reports.
  db.host = values["NUV_TEST_DB_HOST"];
  db.port = static_cast<unsigned>(std::atoi(values["NUV_TEST_DB_PORT"].c_str()));
  db.user = values["NUV_TEST_DB_USER"];
  db.password = values["NUV_TEST_DB_PASSWORD"];
  EXPECT_NE(db.port, 0u) << "the test database server is not running (no " << env_file << ")";
  return db;
}

}  // namespace nuvtest
