// A run that does not finish leaves no output under a final name: runs of
// the presort program stopped by SIGTERM while writing, by a full disk, or
// ended early after an earlier run's outputs, each with its last pipe
// message; and the renaming of a finished run's outputs.
#include "presort/run_outputs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "presort/driver_run_testing.h"
#include "tests/support/test_support.h"

namespace {

using presort::kPartSuffix;
using presort_testing::list_part;

// 3,000 Standard Mail flats to one ZIP5: one sack whose group file and
// list lines are far more than a pipe holds.
constexpr const char* kConfig = "CLASS=STD_FLTS\nWSP_LBS=0.02\nSACK_MAX=70\n";

class UnfinishedRun : public presort_testing::driver_run_test {
 protected:
  void SetUp() override {
    driver_run_test::SetUp();
    config(kConfig);
    list({{3000, '7', "10001"}});
    ASSERT_EQ(mkdir(job_file("presort").c_str(), 0755), 0);
  }
  // Runs the program; on its class title `on_title` runs (may be null).
  std::vector<std::string> run_with(const std::function<void(pid_t)>& on_title) {
    const int listener = platform::pipe_listen(dir_.path() + "/root/run/ravuzid");
    EXPECT_GE(listener, 0);
    const pid_t pid = platform::start_program({PRESORT_PROGRAM, "-j", dir_.path() + "/job", "-f", "255"},
                                              {"NUV_ROOT=" + dir_.path() + "/root"});
    EXPECT_GT(pid, 0);
    return nuvtest::collect_pipe_messages(listener, pid, &end_, [&](const std::string& m) {
      if (m == "Standard Flats" && on_title) on_title(pid);
    });
  }
  void expect_aborted(const std::vector<std::string>& messages, const std::string& lead) {
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().rfind(lead, 0), 0u) << messages.back();
    EXPECT_EQ(end_.code, 1);
    EXPECT_EQ(finished_outputs(), std::vector<std::string>{}) << log();
  }
};

// The group file is a FIFO nobody reads: the run blocks writing it, with
// its other outputs open and partly written, and is stopped there.
TEST_F(UnfinishedRun, TerminationWhileWritingLeavesNoOutput) {
  const std::string fifo = job_file("presort/group_1.csv") + kPartSuffix;
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int capacity = fcntl(reader, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 8192);
  bool blocked = false;
  const std::vector<std::string> messages = run_with([&](pid_t pid) {
    platform::program_end ended;
    // Until the FIFO is full (the writer waits) or the run has ended.
    for (int i = 0; i < 6000 && !blocked && platform::poll_program(pid, &ended) == 0; ++i) {
      int queued = 0;
      blocked = ioctl(reader, FIONREAD, &queued) == 0 && queued > capacity - 8192;
      if (!blocked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGTERM);
  });
  ::close(reader);
  EXPECT_TRUE(blocked) << "the run never filled its group file\n" << log();
  expect_aborted(messages, "-abort- signal_trap signal=(15)");
}

// A work directory on a small file system that fills while the run writes.
TEST_F(UnfinishedRun, FullDiskLeavesNoOutput) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::string work = job_file("presort");
  if (mount("tmpfs", work.c_str(), "tmpfs", 0, "size=192k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  const std::vector<std::string> messages = run_with(nullptr);
  const std::vector<std::string> left = finished_outputs();
  const std::string log_text = log();
  EXPECT_EQ(umount(work.c_str()), 0) << std::strerror(errno);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().rfind("-abort- ", 0), 0u) << messages.back();
  EXPECT_EQ(end_.code, 1);
  EXPECT_EQ(left, std::vector<std::string>{}) << log_text;
}

// An earlier run's outputs do not stand beside a run that ends early.
TEST_F(UnfinishedRun, EarlierOutputsAreRemovedAtTheStart) {
  for (const char* name : {"auto_list.csv", "labels.dat", "q_rprt.txt", "pwiz.dat", "rejects.csv", "group_7.csv"}) {
    nuvtest::write_file(job_file(std::string("presort/") + name), "earlier\n");
  }
  list({{150, '7', "10001"}});  // below the Standard Mail minimum of 200
  expect_aborted(run_with(nullptr), "-abort- Insufficient pieces");
}

// A finished run's outputs stand under their own names, none under the
// temporary one.
TEST_F(UnfinishedRun, FinishedRunPublishesEveryOutput) {
  const std::vector<std::string> messages = run_with(nullptr);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().rfind("-done- grps=1 pcs=3000 ", 0), 0u) << messages.back() << "\n" << log();
  const std::vector<std::string> want = {"auto_list.csv", "group_1.csv", "labels.dat", "pwiz.dat", "q_rprt.txt",
                                         "rejects.csv"};
  std::vector<std::string> found = finished_outputs();
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, want);
  for (const auto& entry : std::filesystem::directory_iterator(job_file("presort"))) {
    EXPECT_FALSE(entry.path().string().ends_with(kPartSuffix)) << entry.path();
  }
}

}  // namespace
