// Test helper: a job folder with stand-in servers, a list service and a
// listening pipe, and runs of the ovsvc program (or of the job's threads in
// the test's own process) against them.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_pipe.h"
#include "platform/process.h"
#include "tests/support/piped_program.h"
#include "tests/support/standin_process.h"
#include "tests/support/test_support.h"

namespace batchsvc::testing_support {

// The name of a table row, for INSTANTIATE_TEST_SUITE_P.
template <typename T>
std::string case_name(const ::testing::TestParamInfo<T>& info) {
  return info.param.name;
}

// One line of a generated delimited list (built-in description: key,
// person, company, two address lines, last line, then one extra column).
inline std::string list_line(int i) {
  std::string company = i % 7 == 0 ? "\"A & B, INC\"" : (i % 11 == 0 ? "\"CAF\xC9 \"\"X\"\"\"" : "ACME");
  std::string key = i % 13 == 0 ? "" : "K" + std::to_string(i);
  char last[64];
  std::snprintf(last, sizeof last, "TOWN ST %05d%s", i % 100000, i % 3 == 0 ? "-1234" : "");
  return key + ",PERSON " + std::to_string(i) + "," + company + "," + std::to_string(i) + " MAIN ST," +
         (i % 5 == 0 ? "APT 2" : "") + "," + last + ",extra " + std::to_string(i) + "\r\n";
}

inline void write_list(const std::string& path, int records) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < records; ++i) out << list_line(i);
}

using nuvtest::child;

struct run_result {
  std::vector<std::string> messages;
  platform::program_end end;
  std::string log;
};

class ovsvc_job : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"/root", "/root/cfg", "/root/log", "/root/run", "/job"}) {
      ASSERT_EQ(mkdir((dir_.path() + d).c_str(), 0755), 0);
    }
  }

  // Starts a stand-in; returns its port.
  int start_standin(std::vector<std::string> args, child* c) {
    const int port =
        nuvtest::start_standin(STANDIN_PROGRAM, args, dir_.file("port" + std::to_string(port_files_++)), c);
    EXPECT_GT(port, 0);
    return port;
  }

  // The configuration file, with the list service's port when one runs.
  void write_config(const std::string& extra = "") {
    std::string text = "OV_HOST=127.0.0.1\n";
    if (list_port_ > 0) text += "OV_PORT=" + std::to_string(list_port_) + "\n";
    nuvtest::write_file(dir_.file("root/cfg/config.svc"), text + extra);
  }

  void start_list_service(const std::string& answer = "OK", const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"listsvc", "--answer", answer, "--log", dir_.file("listsvc.log")};
    args.insert(args.end(), extra.begin(), extra.end());
    list_port_ = start_standin(args, &list_service_);
  }

  std::vector<std::string> program_env() const {
    std::vector<std::string> env = {"NUV_ROOT=" + dir_.path() + "/root"};
    env.insert(env.end(), extra_env_.begin(), extra_env_.end());
    return env;
  }

  // Runs ovsvc with args (-j and -d '*' added unless given) and collects its
  // pipe messages; on_message may act on each (e.g. kill a server, or
  // signal ovsvc itself through ovsvc_pid_).
  run_result run_ovsvc(std::vector<std::string> args,
                       const std::function<void(const std::string&)>& on_message = nullptr) {
    nuvtest::scoped_env run_dir("NUV_RUN", "");
    nuvtest::scoped_env root("NUV_ROOT", dir_.path() + "/root");
    const bool qa = std::find(args.begin(), args.end(), "-q") != args.end();
    const int listener = platform::pipe_listen(dir_.path() + (qa ? "/root/run/orvalis_qa" : "/root/run/orvalis"));
    EXPECT_GE(listener, 0);
    std::vector<std::string> argv = {OVSVC_PROGRAM, "-j", job_dir(), "-d", "*"};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = platform::start_program(argv, program_env());
    EXPECT_GT(pid, 0);
    ovsvc_pid_ = pid;
    run_result r;
    r.messages = nuvtest::collect_pipe_messages(listener, pid, &r.end, on_message);
    r.log = nuvtest::read_file(job_dir() + (qa ? "/ovqa.log" : "/ovsvc.log")) +
            nuvtest::read_file(dir_.path() + "/root/log/ovsvc.log");
    return r;
  }

  std::string job_dir() const { return dir_.path() + "/job"; }
  std::string job_file(const std::string& name) const { return job_dir() + "/" + name; }
  std::string list_path() const { return dir_.file("list.csv"); }
  std::string servers(const std::vector<int>& ports, const std::string& lead = "") const {
    std::string text = lead;
    for (size_t i = 0; i < ports.size(); ++i) text += (i ? ",127.0.0.1:" : "127.0.0.1:") + std::to_string(ports[i]);
    return text;
  }

  nuvtest::temp_dir dir_;
  child list_service_;
  int list_port_ = 0;
  int port_files_ = 0;
  std::vector<std::string> extra_env_;
  pid_t ovsvc_pid_ = -1;  // the run under way
};

inline std::string last_message(const run_result& r) { return r.messages.empty() ? "" : r.messages.back(); }

inline bool has_message(const run_result& r, const std::string& m) {
  return std::find(r.messages.begin(), r.messages.end(), m) != r.messages.end();
}

inline int count_lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

}  // namespace batchsvc::testing_support
