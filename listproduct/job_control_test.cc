/*
 * Drives the job control exports end to end against a small program that sends its arguments back
 * over the pipe. Each test starts a job, reads the echo through orvxMsg or raVovMsg and compares
 * it with the expected vector, so argument building, spawning and pipe reading are checked
 * together. The library's pipes are global and outlive a test object, which is why the fixture
 * drains them after each case.
 */
#include "listproduct/job_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/log.h"
#include "platform/message_pipe.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// An install root whose bin folder holds the argument-echoing stand-in
// under the names of the three batch programs.
class JobControlTest : public testing::Test {
 protected:
  // The starts look for the programs under NUV_ROOT/bin, so the copies must exist before a test
  // body runs. The log goes to a file in the same folder, where a test can read it.
  void SetUp() override {
    fs::create_directories(dir_.file("bin"));
    for (const char* name : {"ovsvc", "ovddup", "presort"}) {
      fs::copy_file(JOB_ECHO_PROGRAM, dir_.file(std::string("bin/") + name));
    }
    NUVLogInit(dir_.file("job.log").c_str(), nullptr, 0);
  }
  void TearDown() override {
    // A case that failed midway leaves no open pipe to the next one.
    char msg[platform::kPipeMessageMax];
    // Reads until a call fails. The failing read closes the pipe, so the loop both drains and
    // resets it; without a run the first call fails at once.
    while (orvxMsg(msg) == 0) {
    }
    while (raVovMsg(msg) == 0) {
    }
    // Moves the log off the file in dir_ before that member is destroyed.
    NUVLogInit("/dev/null", nullptr, 0);
  }

  // Reads the run through its last message; returns the arguments that the
  // stand-in echoed, or the failed read's text as the only entry.
  static std::vector<std::string> echoed(int32_t (*read)(char*)) {
    std::vector<std::string> args;
    char msg[platform::kPipeMessageMax];
    while (true) {
      // With the error text as the only entry, a failed comparison prints why the read broke off.
      if (read(msg) != 0) return {msg};
      const std::string text = msg;
      if (text.starts_with("-done-")) return args;
      // The count comes first and is not an argument. By the same test, an argument beginning
      // "ARGC " would be dropped here.
      if (text.starts_with("-wait- ARGC ")) continue;
      args.push_back(text.substr(std::strlen("-wait- ")));
    }
  }

  // msg carries the level in and an error text out, so it is a full-size buffer; the zero fill and
  // the size less one keep it terminated.
  static int32_t ddup(const std::string& message, const std::string& job_dir) {
    char msg[platform::kPipeMessageMax] = {};
    std::strncpy(msg, message.c_str(), sizeof msg - 1);
    return orvxDdup(msg, job_dir.c_str());
  }

  // Must stay ahead of root_, whose initializer takes this folder's path; members are built in
  // declaration order.
  nuvtest::temp_dir dir_;
  nuvtest::scoped_env root_{"NUV_ROOT", dir_.path()};
  nuvtest::scoped_env run_{"NUV_RUN", ""};
  nuvtest::scoped_env exit_{"JOB_ECHO_EXIT", ""};
};

using args = std::vector<std::string>;

struct ddup_case {
  const char* name;
  const char* message;
  args expected;  // after the program path
};

// Only a level other than 0 adds -s. "x" has no digits and so behaves like "0".
const ddup_case kDdupCases[] = {
    {"level_two", "2", {"-j", "/jobs/7", "-s", "2"}},
    {"empty_message", "", {"-j", "/jobs/7"}},
    {"level_zero", "0", {"-j", "/jobs/7"}},
    {"no_number", "x", {"-j", "/jobs/7"}},
};

class DdupArguments : public JobControlTest, public testing::WithParamInterface<ddup_case> {};

// The start has to succeed before the echo is read; ASSERT stops the case otherwise.
TEST_P(DdupArguments, ReachTheProgram) {
  ASSERT_EQ(ddup(GetParam().message, "/jobs/7"), 0);
  EXPECT_EQ(echoed(orvxMsg), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Messages, DdupArguments, testing::ValuesIn(kDdupCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct sort_case {
  const char* name;
  const char* message;  // the tracking id message
  int32_t filter;
  int32_t header;
  args expected;
};

// Each row passes 5 services and a force_oel of 1, hence the fixed "-s 5" and "-o 1". The cut row
// has 21 characters and loses its final 9. INT32_MIN has no positive 32-bit counterpart, so its
// row expects 2147483648 from 64-bit arithmetic.
const sort_case kSortCases[] = {
    {"negative_filter_reads_ddup_list", "", -3, 0, {"-J", "/jobs/7", "-s", "5", "-f", "3", "-o", "1"}},
    {"header", "", 4, 1, {"-j", "/jobs/7", "-s", "5", "-f", "4", "-o", "1", "-h"}},
    {"empty_tracking_id", "", 1, 0, {"-j", "/jobs/7", "-s", "5", "-f", "1", "-o", "1"}},
    {"blank_tracking_id", " 0012345678901234567", 1, 0, {"-j", "/jobs/7", "-s", "5", "-f", "1", "-o", "1"}},
    {"tracking_id_cut_to_20",
     "001234567890123456789",
     1,
     0,
     {"-j", "/jobs/7", "-s", "5", "-f", "1", "-o", "1", "-p", "00123456789012345678"}},
    {"smallest_filter", "", INT32_MIN, 0, {"-J", "/jobs/7", "-s", "5", "-f", "2147483648", "-o", "1"}},
};

class SortArguments : public JobControlTest, public testing::WithParamInterface<sort_case> {};

TEST_P(SortArguments, ReachTheProgram) {
  char msg[platform::kPipeMessageMax] = {};
  std::strncpy(msg, GetParam().message, sizeof msg - 1);
  const int32_t services = 5, force_oel = 1;
  // The filter and header go by address straight from the parameter, as the export takes numbers
  // by pointer.
  ASSERT_EQ(orvxSort(msg, "/jobs/7", &services, &GetParam().filter, &force_oel, &GetParam().header), 0) << msg;
  EXPECT_EQ(echoed(raVovMsg), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Jobs, SortArguments, testing::ValuesIn(kSortCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Passes /jobs/7 but expects the tmp folder, since the QA mark overrides the caller's job folder.
// The input path holds a blank and must come back as one argument.
TEST_F(JobControlTest, QualityAssuranceRunListensOnItsPipeAndWorksInTmp) {
  char msg[platform::kPipeMessageMax] = "QA";
  const int32_t threads = 4, order_id = 9;
  // The stand-in connects to orvalis_qa only when it received -q.
  ASSERT_EQ(orvxSvc(msg, "acct", "/d/list.ovd", "/d/in list.csv", "/jobs/7", "srv1", &threads, &order_id), 0) << msg;
  EXPECT_EQ(echoed(orvxMsg), (args{"-a", "acct", "-d", "/d/list.ovd", "-i", "/d/in list.csv", "-j",
                                   dir_.file("tmp"), "-o", "9", "-s", "srv1", "-t", "4", "-q"}));
}

// Two arguments make four messages: the count, -j, the folder and the final one. The fifth read
// must fail because "-done-" closed the pipe.
TEST_F(JobControlTest, WaitMessageKeepsThePipeOpenAndDoneClosesIt) {
  ASSERT_EQ(ddup("", "/jobs/7"), 0);
  char msg[platform::kPipeMessageMax];
  ASSERT_EQ(orvxMsg(msg), 0);
  EXPECT_STREQ(msg, "-wait- ARGC 2");
  ASSERT_EQ(orvxMsg(msg), 0);
  EXPECT_STREQ(msg, "-wait- -j");
  // The third message, carrying the folder, is read only to reach the final one.
  ASSERT_EQ(orvxMsg(msg), 0);
  ASSERT_EQ(orvxMsg(msg), 0);
  EXPECT_STREQ(msg, "-done- ");
  EXPECT_EQ(orvxMsg(msg), 1);
  EXPECT_TRUE(std::string(msg).starts_with("ERROR: svc_ipc_read ")) << msg;
}

TEST_F(JobControlTest, JobDirectoryWithBlankIsOneArgument) {
  ASSERT_EQ(ddup("", "/jobs/my job"), 0);
  EXPECT_EQ(echoed(orvxMsg), (args{"-j", "/jobs/my job"}));
}

TEST_F(JobControlTest, ProgramEndingBeforeItConnectsGivesItsStatusAndTheNextStartWorks) {
  {
    // Lives only in this block, so the second start below runs with the former setting and the
    // program connects.
    nuvtest::scoped_env fail{"JOB_ECHO_EXIT", "7"};
    char msg[platform::kPipeMessageMax] = {};
    // The child ends without connecting, so the wait notices its exit and returns -3 well before
    // the timeout.
    EXPECT_EQ(orvxDdup(msg, "/jobs/7"), -3);
    EXPECT_NE(std::string(msg).find("exit status 7"), std::string::npos) << msg;
    EXPECT_NE(nuvtest::read_file(dir_.file("job.log")).find("ABNORMAL EXIT"), std::string::npos);
  }
  ASSERT_EQ(ddup("", "/jobs/7"), 0);
  EXPECT_EQ(echoed(orvxMsg), (args{"-j", "/jobs/7"}));
}

struct refused_case {
  const char* name;
  const char* job_dir;
};

// One row for each of the seven refused characters.
const refused_case kRefusedCases[] = {
    {"ampersand", "/jobs/a&b"}, {"pipe", "/jobs/a|b"},    {"less", "/jobs/a<b"},   {"greater", "/jobs/a>b"},
    {"caret", "/jobs/a^b"},     {"percent", "/jobs/%x%"}, {"quote", "/jobs/a\"b"},
};

class RefusedText : public JobControlTest, public testing::WithParamInterface<refused_case> {};

// A refusal comes before any pipe is made, so the start after it must find the service pipe free.
TEST_P(RefusedText, FailsTheStartAndTheNextStartWorks) {
  EXPECT_EQ(ddup("", GetParam().job_dir), -2);
  ASSERT_EQ(ddup("", "/jobs/7"), 0);
  EXPECT_EQ(echoed(orvxMsg), (args{"-j", "/jobs/7"}));
}

INSTANTIATE_TEST_SUITE_P(Characters, RefusedText, testing::ValuesIn(kRefusedCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The & is the 11th of 20 characters, so it survives the cut and reaches the check.
TEST_F(JobControlTest, RefusedTrackingIdFailsTheSort) {
  char msg[platform::kPipeMessageMax] = "0012345678&901234567";
  const int32_t zero = 0;
  EXPECT_EQ(orvxSort(msg, "/jobs/7", &zero, &zero, &zero, &zero), -2);
}

// A start while the previous run is still being read fails with -1 and
// leaves that run's pipe open.
TEST_F(JobControlTest, StartDuringARunLeavesThatRunReadable) {
  ASSERT_EQ(ddup("", "/jobs/7"), 0);
  // The refusal must not close the open pipe; the echo read next still names /jobs/7, not /jobs/8.
  EXPECT_EQ(ddup("", "/jobs/8"), -1);
  EXPECT_EQ(echoed(orvxMsg), (args{"-j", "/jobs/7"}));
}

TEST_F(JobControlTest, ReadWithoutARunFails) {
  char msg[platform::kPipeMessageMax];
  // No connection exists, so the call returns at once instead of waiting for a message.
  EXPECT_EQ(raVovMsg(msg), 1);
  EXPECT_TRUE(std::string(msg).starts_with("ERROR: srt_ipc_read ")) << msg;
}

}  // namespace
