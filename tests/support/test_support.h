// Helpers shared by the tests: temporary folders, environment overrides,
// file contents and the settings of the test database server.
#pragma once

#include <string>
#include <vector>

namespace nuvtest {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes out of scope.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// Sets an environment variable for the life of a scope, restoring the old
// value (or its absence) afterwards.
class scoped_env {
 public:
  scoped_env(const char* name, const std::string& value);
  ~scoped_env();
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_old_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& contents);

// The lines of a presort or PAVE log that report a container or package
// error (light or heavy containers, short and small bundles), each with
// its line end; empty when there are none.
std::string container_errors(const std::string& log);

// Connection settings of the test database server that the CTest fixture
// "testdb" starts. Fails the calling test when the server is not running.
struct test_db {
  std::string host;
  unsigned port = 0;
  std::string user;
  std::string password;
};
test_db test_db_settings();

// What a program run by run_program did.
struct program_result {
  int exit_code = -1;    // -1 when it could not start or did not exit normally
  std::string out;       // its standard output
  std::string err;       // its standard error (or why it could not start)
  long max_rss_kib = 0;  // its peak resident memory
};

// Runs argv[0] (looked up in PATH when it holds no slash) with the arguments
// as given (no shell, so any bytes pass unchanged), standard input read from
// the file `input`, and waits for it.
program_result run_program(const std::vector<std::string>& argv, const std::string& input = "/dev/null");

// The build tree's and the source tree's root folders. Only the test
// support library is compiled with them, so the compiler cache can share
// every other object between checkouts in different folders.
std::string build_dir();
std::string source_dir();

// The test universe's description (testdata/universe/universe.json) and
// the folder into which the fixture "testdb" writes its data files.
std::string test_universe_file();
std::string test_universe_data_dir();

// The diagnostic command built in this build tree.
std::string nuvdiag_path();

}  // namespace nuvtest
