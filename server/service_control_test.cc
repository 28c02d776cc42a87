// Service control runs its command vector without a shell: a stand-in
// program records the arguments it gets.
#include "server/service_control.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/fault.h"
#include "server/client_api.h"
#include "tests/support/test_support.h"

namespace {

class ServiceControl : public testing::Test {
 protected:
  ServiceControl()
      : path_("PATH", dir_.path() + ":" + std::getenv("PATH")),
        log_(dir_.file("args.log")) {
    // The stand-in writes each argument on a line of its own and exits 3.
    const std::string script = "#!/bin/sh\ncd " + dir_.path() + "\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\" >> " +
                               log_ + "; done\nexit 3\n";
    // The script changes into the directory first, so a file that a shell would create from an
    // argument would appear where the tests look for it.
    nuvtest::write_file(dir_.file("systemctl"), script);
    chmod(dir_.file("systemctl").c_str(), 0755);
  }
  std::string args() const { return std::filesystem::exists(log_) ? nuvtest::read_file(log_) : ""; }

  // Must stay declared before path_ and log_: members are initialised in this order, and both use
  // the directory.
  nuvtest::temp_dir dir_;
  nuvtest::scoped_env path_;
  std::string log_;
};

TEST_F(ServiceControl, DefaultVectorIsSystemctlWithTheActionAndName) {
  EXPECT_EQ(SVCStart(), 3);
  EXPECT_EQ(args(), dir_.file("systemctl") + "\nstart\nztvcd\n");
}

TEST_F(ServiceControl, EachExportNamesItsService) {
  EXPECT_EQ(SVCStop(), 3);
  EXPECT_EQ(NUVStart(), 3);
  EXPECT_EQ(NUVStop(), 3);
  EXPECT_EQ(PRJStart(), 3);
  EXPECT_EQ(PRJStop(), 3);
  const std::string s = dir_.file("systemctl");
  // The log is appended to, so the five runs appear in call order.
  EXPECT_EQ(args(), s + "\nstop\nztvcd\n" + s + "\nstart\nmynuv\n" + s + "\nstop\nmynuv\n" + s + "\nstart\nradiz\n" +
                        s + "\nstop\nradiz\n");
}

// With a shell, the quote and semicolon would end the argument and run touch.
TEST_F(ServiceControl, NameWithBlanksAndQuotesIsOneArgument) {
  EXPECT_EQ(run_service_command(service_action::start, "a b\"; touch x #"), 3);
  EXPECT_EQ(args(), dir_.file("systemctl") + "\nstart\na b\"; touch x #\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.file("x")));
}

// The double blank yields no empty argument, and the quotes stay as plain characters, so "x;touch
// and y" arrive as two arguments.
TEST_F(ServiceControl, SettingReplacesTheVectorSplitAtBlanks) {
  nuvtest::scoped_env setting("NUV_SERVICE_START_ZTVCD", "systemctl  --user \"x;touch y\" $(touch z)");
  EXPECT_EQ(SVCStart(), 3);
  EXPECT_EQ(args(), dir_.file("systemctl") + "\n--user\n\"x;touch\ny\"\n$(touch\nz)\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.file("y")));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("z")));
}

TEST_F(ServiceControl, ProgramThatCannotStartGivesMinusOne) {
  nuvtest::scoped_env setting("NUV_SERVICE_STOP_ZTVCD", dir_.file("missing-program") + " stop");
  EXPECT_EQ(SVCStop(), -1);
  // Blanks alone leave no program to run, which counts as a failed start.
  nuvtest::scoped_env empty("NUV_SERVICE_START_ZTVCD", "   ");
  EXPECT_EQ(SVCStart(), -1);
}

TEST_F(ServiceControl, FailedSpawnGivesMinusOneAndRunsNothing) {
  platform::scoped_fault fault(platform::sys_op::spawn, 1, EAGAIN);
  EXPECT_EQ(SVCStart(), -1);
  EXPECT_EQ(args(), "");
}

}  // namespace
