// The installer through nuvdiag: the subcommands' lines, the progress
// lines, and a wizard run killed while it unpacks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>

#include "installer/download_header.h"
#include "installer/download_set_testing.h"
#include "installer/installer_exports.h"
#include "installer/tree_testing.h"

// Runs the nuvdiag program as a child process on temporary folders and judges it by its printed
// result line, its exit code and the files it leaves. The fixture seeds five target folders with
// an older file, builds the wizard's argument list and snapshots the targets, so a test can
// compare them before and after a run. The last test starts its child through a small pipe
// instead, kills it halfway, then calls the wizard in this process on the same folders to see that
// it recovers.
extern char** environ;

namespace fs = std::filesystem;
using namespace installer_testing;

namespace {

class InstallCommand : public download_set_suite {
 protected:
  // The base set-up runs first. Each target then holds one known file, so an untouched or a merged
  // folder can be told from a replaced one.
  void SetUp() override {
    download_set_suite::SetUp();
    for (const std::string& t : {db_, zp4_, dpv_, lot_, lacs_}) {
      fs::create_directories(t);
      nuvtest::write_file(t + "/earlier.txt", "earlier");
    }
  }
  // The order is positional: index 6 is the database folder, then DPV, ZP4, eLOT, LACS and the
  // log. Tests overwrite entries by index, so a change here must be matched there.
  std::vector<std::string> wizard_args(const char* selection) const {
    return {nuvtest::nuvdiag_path(), "install", "wizard", selection, kVersion, source(), db_, dpv_, zp4_, lot_,
            lacs_, log_};
  }
  static std::string source() { return set_folder(); }
  // Maps each target's short name to its files and their contents; comparing two such maps detects
  // an added, lost or altered file.
  std::map<std::string, std::map<std::string, std::string>> targets() const {
    return {{"db", tree_files(db_)}, {"zp4", tree_files(zp4_)}, {"dpv", tree_files(dpv_)},
            {"lot", tree_files(lot_)}, {"lacs", tree_files(lacs_)}};
  }
  // Collects the ".nuv-side" entries that lie directly in the work folder, next to the targets;
  // deeper levels are not searched.
  std::set<std::string> side_folders() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(work_.path())) {
      if (e.path().filename().string().ends_with(".nuv-side")) names.insert(e.path().filename().string());
    }
    return names;
  }

  // These initializers use work_, which belongs to the base class and so is already constructed.
  std::string db_ = work_.file("db"), zp4_ = work_.file("zp4"), dpv_ = work_.file("dpv"), lot_ = work_.file("lot"),
              lacs_ = work_.file("lacsroot"), log_ = work_.file("setup.log");
};

TEST_F(InstallCommand, WizardPrintsItsCodeAndProgress) {
  const auto r = nuvtest::run_program(wizard_args("SPR"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "rc=0\n");
  EXPECT_NE(r.err.find("progress 0/"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" bytes st_1.MYD\n"), std::string::npos) << r.err;
  for (const std::string& text : {r.out, r.err, nuvtest::read_file(log_)}) {
    EXPECT_EQ(text.find(kDataPassword), std::string::npos);
    EXPECT_EQ(text.find(kLacsPassword), std::string::npos);
  }
  const auto again = nuvtest::run_program(wizard_args("SNYSNY"));
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.out, "rc=-1\n");
}

TEST_F(InstallCommand, EmptyArgumentMeansNoSuchFolder) {
  auto args = wizard_args("SPR");
  args[7] = args[9] = args[10] = "";  // DPV, eLOT and LACS
  const auto before = targets();
  const auto r = nuvtest::run_program(args);
  EXPECT_EQ(r.out, "rc=0\n") << r.err;
  EXPECT_EQ(targets().at("dpv"), before.at("dpv"));
  EXPECT_EQ(targets().at("lacs"), before.at("lacs"));
}

TEST_F(InstallCommand, ExtractAndMoveADownload) {
  fs::create_directories(work_.file("root/mynuv/data"));
  // Without the recursive option, fs::copy creates the destination and copies just the top level
  // of the set.
  fs::copy(source(), work_.file("root/download"));
  const auto extracted = nuvtest::run_program({nuvtest::nuvdiag_path(), "install", "extract", "usa", log_});
  EXPECT_EQ(extracted.out, "rc=0 version=2612\n") << extracted.err;
  const auto moved = nuvtest::run_program({nuvtest::nuvdiag_path(), "install", "move", "usa"});
  EXPECT_EQ(moved.out, "rc=0\n") << moved.err;
  EXPECT_TRUE(fs::exists(work_.file("root/mynuv/data/usa/st_3.MYD")));
}

TEST_F(InstallCommand, HeaderBuildCheckAndDigest) {
  nuvtest::scoped_env media("NUV_MEDIA", work_.path());
  nuvtest::write_file(work_.file("version.txt"), "2612\n");
  // The build succeeds even with files absent: it still writes their lines, with a negative length
  // and no digest, and the check then counts them as missing.
  EXPECT_EQ(nuvtest::run_program({nuvtest::nuvdiag_path(), "hdr", "build"}).out, "rc=0\n");
  // Only version.txt is there: five files of the set are missing with
  // both flags, three without them.
  EXPECT_EQ(nuvtest::run_program({nuvtest::nuvdiag_path(), "hdr", "check", "3"}).out, "rc=5\n");
  EXPECT_EQ(nuvtest::run_program({nuvtest::nuvdiag_path(), "hdr", "check", "0"}).out, "rc=3\n");
  // Here rc is the file's length, the five bytes of "2612\n", not a count of missing files.
  const auto sha = nuvtest::run_program({nuvtest::nuvdiag_path(), "getsha", work_.file("version.txt")});
  // sha256sum of "2612\n", first 40 digits.
  EXPECT_EQ(sha.out, "rc=5 sha=" + std::string("37ED3B106027FFFEEE0052FEBE3DDCC78F6A54C8") + "\n") << sha.err;
  const auto missing = nuvtest::run_program({nuvtest::nuvdiag_path(), "getsha", work_.file("none")});
  EXPECT_EQ(missing.out, "rc=-1 sha=\n");
  EXPECT_EQ(missing.exit_code, 1);
}

// Starts nuvdiag with its standard error on a pipe of one page, so that it
// blocks once the page is full of progress lines the test does not read.
pid_t start_with_small_stderr_pipe(const std::vector<std::string>& args, int* read_end) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  (void)fcntl(fds[0], F_SETPIPE_SZ, 4096);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // The pointers borrow from args, which outlives the spawn call; posix_spawn wants a
  // null-terminated array of non-const pointers.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the write end, or a reader would never see end of file after
  // the child dies.
  close(fds[1]);
  *read_end = fds[0];
  return pid;
}

TEST_F(InstallCommand, RunKilledWhileUnpackingChangesNothingAndNextRunCleansUp) {
  const auto before = targets();
  int err_fd = -1;
  const pid_t pid = start_with_small_stderr_pipe(wizard_args("RNSRSSRWS"), &err_fd);
  ASSERT_GT(pid, 0);
  // Read until a member of an archive is being written: the run is then
  // unpacking, and its remaining progress lines are far more than a page,
  // so it cannot reach the swap before it is killed.
  std::string seen;
  char c;
  bool unpacking = false;
  // Reads one byte at a time so that no more than needed is drained and the child stays blocked;
  // the loop also ends if the child exits early.
  while (!unpacking && read(err_fd, &c, 1) == 1) {
    seen += c;
    if (c == '\n') {
      unpacking = seen.find(" bytes qezub.") != std::string::npos || seen.find(" bytes st_") != std::string::npos;
    }
  }
  ASSERT_TRUE(unpacking) << seen;
  // The kill comes before the read end is closed, since closing it first would release a writer
  // blocked on the full pipe. SIGKILL cannot be caught, so the run gets no chance to tidy up.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(err_fd);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(targets(), before);
  // The killed run must leave side folders behind, otherwise the later check that they are gone
  // would prove nothing.
  EXPECT_FALSE(side_folders().empty());

  EXPECT_EQ(AMSInstallWizard("RNSRSSRWS", kVersion, source().c_str(), db_.c_str(), dpv_.c_str(), zp4_.c_str(),
                             lot_.c_str(), lacs_.c_str(), log_.c_str()),
            WIZARD_OK);
  EXPECT_TRUE(side_folders().empty());
  // The older file survives beside the newly installed ones: a successful run adds to the folder's
  // contents.
  EXPECT_EQ(tree_files(db_).at("earlier.txt"), "earlier");
  EXPECT_EQ(tree_files(db_).at("st_61.MYD"), "st_61.MYD of usa.exe 2612\n");
}

}  // namespace
