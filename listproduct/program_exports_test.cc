// The programs run without a shell: a stand-in script records the
// arguments it gets and exits 3.
#include "listproduct/program_exports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace {

class ProgramExports : public testing::Test {
 protected:
  ProgramExports() : path_("PATH", dir_.path() + ":" + std::getenv("PATH")), log_(dir_.file("args.log")) {}

  // Writes the stand-in at dir_/name (a blank in the name kept).
  std::string stand_in(const std::string& name) {
    // Logs $0 and then each argument on its own line, so an argument split at a blank would show
    // as extra lines.
    const std::string script = "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\" >> '" + log_ +
                               "'; done\nexit 3\n";
    nuvtest::write_file(dir_.file(name), script);
    chmod(dir_.file(name).c_str(), 0755);
    return dir_.file(name);
  }
  std::string args() const { return std::filesystem::exists(log_) ? nuvtest::read_file(log_) : ""; }

  // Declared before path_ and log_, because their initialisers use it and members are built in
  // declaration order.
  nuvtest::temp_dir dir_;
  nuvtest::scoped_env path_;
  nuvtest::scoped_env service_{"NUV_PRODUCT_SERVICE", ""};
  std::string log_;
};

TEST_F(ProgramExports, SystemRunsTheProgramWithItsPathAsOnlyArgument) {
  // A shell would split this name at the blank and the semicolon; the single logged line proves it
  // arrived whole.
  const std::string program = stand_in("my prog;x");
  EXPECT_EQ(ORVXSystem(program.c_str()), 3);
  EXPECT_EQ(args(), program + "\n");
}

TEST_F(ProgramExports, SystemOfAMissingProgramIsMinusOne) {
  EXPECT_EQ(ORVXSystem(dir_.file("none").c_str()), -1);
  EXPECT_EQ(ORVXSystem(""), -1);
}

struct service_case {
  const char* name;
  const char* setting;  // NUV_PRODUCT_SERVICE
  int32_t (*action)();
  const char* expected;  // after the program's path
};

// An empty setting must count as unset and give the default service name.
const service_case kServiceCases[] = {
    {"start_default", "", orvxSVCStart, "start\nmytarn\n"},
    {"stop_default", "", orvxSVCStop, "stop\nmytarn\n"},
    {"start_named", "prjdb", orvxSVCStart, "start\nprjdb\n"},
};

class ProductService : public ProgramExports, public testing::WithParamInterface<service_case> {};

TEST_P(ProductService, RunsTheServiceCommand) {
  const std::string systemctl = stand_in("systemctl");
  nuvtest::scoped_env setting("NUV_PRODUCT_SERVICE", GetParam().setting);
  EXPECT_EQ(GetParam().action(), 3);
  EXPECT_EQ(args(), systemctl + "\n" + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Actions, ProductService, testing::ValuesIn(kServiceCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
