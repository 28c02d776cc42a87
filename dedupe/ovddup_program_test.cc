// The ovddup program end to end: a job folder, a listening pipe, and the
// program's messages, exit code and outputs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dedupe/dedupe_testing.h"
#include "platform/message_pipe.h"
#include "platform/process.h"
#include "tests/support/piped_program.h"
#include "tests/support/test_support.h"

namespace {

struct run_result {
  std::vector<std::string> messages;
  platform::program_end end;
  std::string last() const { return messages.empty() ? "" : messages.back(); }
};

const std::string kCategory1 = list_line("k1", "1", "ANN LEE", "5 ELM ST", "ALBANY NY 12345") +
                               list_line("k2", "1", "BOB KAY", "7 OAK ST", "ALBANY NY 12345");
const std::string kFirstCopy = list_line("1", "4av D=12", "JOHN SMITH", "12 MAIN ST", "ALBANY NY 12345-6789");
const std::string kLaterCopy = list_line("2", "4av D=12", "JOHN SMITH", "12 MAIN ST", "ALBANY NY 12345-6789");

// `line` (ended by CR LF) with the line end `end` instead.
std::string with_end(const std::string& line, const char* end) { return line.substr(0, line.size() - 2) + end; }

// Lines ended by LF, by CR LF, and a last line without a line end: each
// output line is its input line byte for byte; only the last line gets a
// CR LF, so the line written after it does not run on from it.
const std::string kLfCategory1 = with_end(list_line("k1", "1", "ANN LEE", "5 ELM ST", "ALBANY NY 12345"), "\n");
const std::string kCrLfCategory1 = list_line("k2", "1", "BOB KAY", "7 OAK ST", "ALBANY NY 12345");
const std::string kLfFirstCopy = with_end(kFirstCopy, "\n");
const std::string kUnendedCategory2 = with_end(list_line("c2", "2pn", "EVE DOE", "9 ASH ST", "ALBANY NY 12345"), "");
const std::string kMixedEnds = kLfCategory1 + kLfFirstCopy + kLaterCopy + kCrLfCategory1 + kUnendedCategory2;

constexpr const char* kNoList = "(none)";

struct Case {
  const char* name;
  std::string list;             // a_list.csv; kNoList: none
  bool with_job;                // -j given
  const char* full_file;        // an output linked to /dev/full, or nullptr
  int code;                     // exit code
  std::string last_message;
  std::string kept, removed;    // a_ddup.csv and x_ddup.csv afterwards
};

const Case kCases[] = {
    {"OnlyCategory1", kCategory1, true, nullptr, 0, "-done- duplicates=0", kCategory1, ""},
    {"LaterCopyKept", kFirstCopy + kLaterCopy, true, nullptr, 0, "-done- duplicates=1", kLaterCopy, kFirstCopy},
    {"LineEndsKeptByteForByte", kMixedEnds, true, nullptr, 0, "-done- duplicates=1",
     kLfCategory1 + kCrLfCategory1 + kUnendedCategory2 + "\r\n" + kLaterCopy, kLfFirstCopy},
    {"NoJobDirectory", kCategory1, false, nullptr, 1, "-abort- ovddup_init.chdir()", "", ""},
    {"MissingList", kNoList, true, nullptr, 1, "-abort- ovddup_init.svc_open()", "", ""},
    // The kept records fit the stream's buffer: the failure shows at the
    // flush, and the kept file is emptied too.
    {"RemovedWriteFails", kCategory1 + kFirstCopy + kLaterCopy, true, "x_ddup.csv", 1,
     "-abort- ovddup.save_records()", "", ""},
    {"KeptWriteFails", kFirstCopy + kLaterCopy, true, "a_ddup.csv", 1, "-abort- ovddup.save_records()", "", ""},
};

class OvddupRun : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    for (const char* d : {"/root", "/root/cfg", "/root/log", "/root/run", "/job"}) {
      ASSERT_EQ(mkdir((dir_.path() + d).c_str(), 0755), 0);
    }
    nuvtest::write_file(dir_.file("root/cfg/config.svc"), "");
  }

  run_result run(const std::vector<std::string>& args) {
    nuvtest::scoped_env run_dir("NUV_RUN", "");
    nuvtest::scoped_env root("NUV_ROOT", dir_.path() + "/root");
    const int listener = platform::pipe_listen(dir_.path() + "/root/run/orvalis");
    EXPECT_GE(listener, 0);
    std::vector<std::string> argv = {OVDDUP_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = platform::start_program(argv, {"NUV_ROOT=" + dir_.path() + "/root"});
    EXPECT_GT(pid, 0);
    run_result r;
    r.messages = nuvtest::collect_pipe_messages(listener, pid, &r.end);
    return r;
  }

  std::string job_file(const char* name) const { return dir_.path() + "/job/" + name; }

  nuvtest::temp_dir dir_;
};

TEST_P(OvddupRun, SplitsTheListOrAborts) {
  const Case& c = GetParam();
  if (c.list != kNoList) nuvtest::write_file(job_file("a_list.csv"), c.list);
  if (c.full_file != nullptr) {
    ASSERT_EQ(symlink("/dev/full", job_file(c.full_file).c_str()), 0);
  }
  const run_result r = run(c.with_job ? std::vector<std::string>{"-j", dir_.path() + "/job"}
                                      : std::vector<std::string>{});
  EXPECT_TRUE(r.end.exited);
  EXPECT_EQ(r.end.code, c.code);
  EXPECT_EQ(r.last(), c.last_message);
  if (c.full_file == nullptr || std::string(c.full_file) != "a_ddup.csv") {
    EXPECT_EQ(nuvtest::read_file(job_file("a_ddup.csv")), c.kept);
  }
  if (c.full_file == nullptr || std::string(c.full_file) != "x_ddup.csv") {
    EXPECT_EQ(nuvtest::read_file(job_file("x_ddup.csv")), c.removed);
  }
}

// 1,000 sortable records report their sorting, then each 500th, and a
// category-0 record goes to neither output.
TEST_F(OvddupRun, ReportsSortingAndDropsCategoryZero) {
  std::string list;
  for (int n = 1; n <= 1000; ++n) {
    list += list_line(std::to_string(n), "4av D=12", "PERSON " + std::to_string(n), std::to_string(n) + " MAIN ST",
                      "ALBANY NY 12345-6789");
  }
  const std::string category0 = list_line("z", "0nz", "NOBODY", "NOWHERE", "");
  nuvtest::write_file(job_file("a_list.csv"), list + category0);
  const run_result r = run({"-j", dir_.path() + "/job"});
  EXPECT_EQ(r.end.code, 0);
  EXPECT_EQ(r.last(), "-done- duplicates=0");
  std::vector<std::string> sorting;
  for (const std::string& m : r.messages) {
    if (m.starts_with("-wait- Sorting")) sorting.push_back(m);
  }
  EXPECT_EQ(sorting, (std::vector<std::string>{"-wait- Sorting...", "-wait- Sorting... 500", "-wait- Sorting... 1000"}));
  const std::string kept = nuvtest::read_file(job_file("a_ddup.csv"));
  EXPECT_EQ(kept.size(), list.size()) << "every sortable record is kept";
  EXPECT_EQ(kept.find("NOBODY"), std::string::npos);
  EXPECT_EQ(nuvtest::read_file(job_file("x_ddup.csv")), "");
}

INSTANTIATE_TEST_SUITE_P(Jobs, OvddupRun, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
