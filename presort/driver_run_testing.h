// Test fixture of the class drivers: a job folder with the hand-made
// labeling tables under NUV_ROOT, a coded list built from parts, a run of
// the real presort program under a listening pipe, and the checks every
// finished run must pass. Header only, for the presort program's tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/message_pipe.h"
#include "platform/process.h"
#include "presort/presort_check.h"
#include "tests/support/piped_program.h"
#include "tests/support/test_support.h"

namespace presort_testing {

// One coded-list record: automation categories end their last line with
// ZIP5-ZIP4 and may carry a carrier route; the others end with the ZIP5.
inline std::string coded_record(int key, char category, const std::string& zip5, const std::string& route = "") {
  const bool automation = category >= '4';
  std::ostringstream line;
  line << '"' << key << "\",\"" << category << "aa M=1 Q=H" << (route.empty() ? "" : " R=" + route) << "\",NAME "
       << key << ",,,\"" << key << " MAIN ST\",\"SOMEWHERE NY " << zip5 << (automation ? "-1001" : "")
       << "\",,,,,,,,\r\n";
  return line.str();
}

// The zone chart of entry prefix `prefix` (USPSZONE.<prefix>): 060-069
// zone 4, 070-099 zone 6, 100-119 zone 5, 120-129 zone 1, the rest zone 8.
inline std::string zone_chart(const std::string& prefix) {
  return "ZONE CHART FOR " + prefix +
         "\r\n005---069    4\r\n070---099    6\r\n100---119    5\r\n120---129    1\r\n130---999    8\r\n2009\r\n";
}

// `count` records of one category, ZIP5 and route.
struct list_part {
  int count;
  char category;
  const char* zip5;
  const char* route = "";
};

class driver_run_test : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"/root", "/root/cfg", "/root/log", "/root/run", "/job"}) {
      ASSERT_EQ(mkdir((dir_.path() + d).c_str(), 0755), 0);
    }
    std::filesystem::copy(nuvtest::source_dir() + "/presort/core/testdata/labeling", dir_.file("root/bin"));
  }

  // The labeling tables the runs use (for presort_check).
  std::string tables_folder() { return dir_.file("root/bin"); }

  // config.svc: the entry ALBANY NY 12208, Mailer ID 123456, then `text`.
  void config(const std::string& text) {
    nuvtest::write_file(dir_.file("root/cfg/config.svc"), "ORIGIN=ALBANY NY 12208\nMAILERID=123456\n" + text);
  }

  // Writes the list; returns the number of records.
  int list(const std::vector<list_part>& parts) {
    std::string text;
    int key = 0;
    for (const list_part& p : parts) {
      for (int i = 0; i < p.count; ++i) text += coded_record(++key, p.category, p.zip5, p.route);
    }
    nuvtest::write_file(job_file("a_list.csv"), text);
    return key;
  }

  // Runs presort -j JOB -f 255; its messages, its end in end_.
  std::vector<std::string> run() {
    const int listener = platform::pipe_listen(dir_.path() + "/root/run/ravuzid");
    EXPECT_GE(listener, 0);
    const std::vector<std::string> argv = {PRESORT_PROGRAM, "-j", dir_.path() + "/job", "-f", "255"};
    const pid_t pid = platform::start_program(argv, {"NUV_ROOT=" + dir_.path() + "/root"});
    EXPECT_GT(pid, 0);
    return nuvtest::collect_pipe_messages(listener, pid, &end_);
  }

  // A run whose output presort/`file` cannot be written (the file it is
  // written under while the run lasts is /dev/full) ends as an abort naming
  // the driver ("-abort- DRIVER.") with exit 1, never as done, and leaves
  // no output under its own name.
  void expect_unwritable_output_aborts(const std::string& file, const std::string& driver) {
    std::filesystem::remove_all(job_file("presort"));
    ASSERT_EQ(mkdir(job_file("presort").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/full", job_file("presort/" + file + ".part").c_str()), 0);
    const std::vector<std::string> messages = run();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().rfind("-abort- " + driver + ".", 0), 0u) << messages.back();
    EXPECT_EQ(end_.code, 1);
    EXPECT_EQ(log().find("-done-"), std::string::npos);
    EXPECT_EQ(finished_outputs(), std::vector<std::string>{}) << driver;
  }

  // The files of presort/ that look like a finished run's outputs: the
  // fixed outputs and the group files under their own names.
  std::vector<std::string> finished_outputs() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(job_file("presort"))) {
      const std::string name = entry.path().filename().string();
      const bool fixed = name == "pwiz.dat" || name == "q_rprt.txt" || name == "labels.dat" ||
                         name == "auto_list.csv" || name == "rejects.csv";
      const bool group = name.starts_with("group_") && name.ends_with(".csv");
      if (fixed || group) found.push_back(name);
    }
    return found;
  }

  std::string job_file(const std::string& name) const { return dir_.path() + "/job/" + name; }
  std::string output(const std::string& name) const { return nuvtest::read_file(job_file("presort/" + name)); }
  std::string log() const { return output("ravov.log"); }
  static std::vector<std::string> lines(const std::string& text) { return ::text_lines(text); }

  // A finished run's outputs agree with its done message: every record
  // once in auto_list.csv, the group files sum to the pieces, one label
  // line per container, report pages of at most 80 columns and 66 lines,
  // and (records 0 or more) the Reconcile line.
  void expect_outputs_agree(int containers, int pieces, int records = -1) {
    const std::vector<std::string> listed = lines(output("auto_list.csv"));
    ASSERT_EQ(int(listed.size()), pieces);
    std::set<std::string> keys;
    for (const std::string& l : listed) keys.insert(l.substr(0, l.find(',')));
    EXPECT_EQ(int(keys.size()), pieces) << "every record once";
    int grouped = 0;
    for (int n = 1; n <= containers; ++n) {
      const std::string file = job_file("presort/group_" + std::to_string(n) + ".csv");
      EXPECT_TRUE(std::filesystem::exists(file)) << file;
      grouped += int(lines(nuvtest::read_file(file)).size());
    }
    EXPECT_EQ(grouped, pieces);
    EXPECT_FALSE(std::filesystem::exists(job_file("presort/group_" + std::to_string(containers + 1) + ".csv")));
    EXPECT_EQ(int(lines(output("labels.dat")).size()), containers);
    std::istringstream pages(output("q_rprt.txt"));
    for (std::string page; std::getline(pages, page, '\f');) {
      const std::vector<std::string> page_lines = lines(page);
      EXPECT_EQ(page_lines.size(), 66u);  // every page, its footer line included
      for (const std::string& l : page_lines) EXPECT_LE(l.size(), 80u) << l;
    }
    if (records >= 0) {
      const std::string reconcile = "records=" + std::to_string(records) + " presorted=" + std::to_string(pieces);
      EXPECT_NE(log().find(reconcile), std::string::npos) << log();
    }
  }

  // The run ended "-done- grps=N pcs=M " with exit 0 after `title`, M is
  // `pieces`, and its outputs agree with it. Returns N (0 when not done).
  int expect_done(const std::vector<std::string>& messages, const char* title, int pieces, int records = -1) {
    EXPECT_FALSE(messages.empty());
    if (messages.empty()) return 0;
    EXPECT_EQ(messages.front(), title);
    int containers = 0;
    int placed = 0;
    EXPECT_EQ(std::sscanf(messages.back().c_str(), "-done- grps=%d pcs=%d ", &containers, &placed), 2)
        << messages.back() << "\n" << log();
    EXPECT_EQ(placed, pieces);
    EXPECT_EQ(end_.code, 0);
    expect_outputs_agree(containers, pieces, records);
    return containers;
  }

  nuvtest::temp_dir dir_;
  platform::program_end end_;
};

}  // namespace presort_testing
