// nuvdiag lastline against the test universe: the outcome of a last line,
// and its refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"
#include "tools/nuvdiag/diag_universe.h"

namespace {

// The universe's data folders (tools/refgen/data_files.h).
const std::string kUniverseData = nuvtest::build_dir() + "/testdb/universe";

class NuvdiagLastline : public testing::Test {
 protected:
  // A configuration whose data paths link to the universe's folders (the
  // configured paths hold at most 64 characters).
  void SetUp() override {
    std::string settings;
    // Each link keeps the name of its folder, so the settings written below can be formed from the
    // same four names.
    for (const char* f : {"zip4", "elot", "dpv", "lacslink"}) {
      std::filesystem::create_directory_symlink(kUniverseData + "/" + f, universe_.root.file(f));
    }
    // The file lies under the universe's root, beside the links it names, and run() passes its
    // path on.
    config_ = universe_.root.file("config.svc");
    nuvtest::write_file(config_, "ZP4_PATH=" + universe_.root.file("zip4") + "\nLAX_PATH=" +
                                     universe_.root.file("lacslink") + "\nLOT_PATH=" + universe_.root.file("elot") +
                                     "\nDPV_PATH=" + universe_.root.file("dpv") + "\nSVC_ENABLE=0\n");
  }
  // Puts the subcommand, server and configuration ahead of the caller's arguments, so a test gives
  // only what it is about. The refusals further down do not go through here, because they choose
  // these options themselves.
  diag_run_result run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"lastline", "--host", universe_.host_text(), "--config", config_};
    all.insert(all.end(), args.begin(), args.end());
    return run_nuvdiag(all);
  }

  diag_universe universe_;
  std::string config_;
};

TEST_F(NuvdiagLastline, PrintsTheOutcomeOneNameALine) {
  const diag_run_result r = run({"50 W 34TH ST::NEW YORK N Y 10001-1001"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The token numbers count from 1 across both lines: 50 W 34TH ST are 1 to 4, NEW YORK 5-6, N Y
  // 7-8 and the ZIP 9. Hence DELIVERY_LAST=4, and a state written as two tokens still gives
  // STATE=NY, with a score of 90. The whole output is compared, so an added or reordered line
  // fails the test.
  EXPECT_EQ(r.out,
            "OBSERVATION=\n"
            "CLASS=21 (21) Zip in City\n"
            "ZIP=10001\n"
            "ADDON=1001\n"
            "STATE=NY\n"
            "STATE_SCORE=90\n"
            "CITY=NEW YORK\n"
            "CITY_TEXT=NEW YORK\n"
            "CITY_SCORE=100\n"
            "ZIP_TOKEN=9\n"
            "STATE_TOKENS=7-8\n"
            "SAVED_STATE_TOKENS=-\n"
            "CITY_TOKENS=5-6\n"
            "DELIVERY_LAST=4\n"
            "ZIP_FOUND=1\n"
            "STATE_FOUND=1\n"
            "CITY_FOUND=1\n"
            "POSTAL=1\n"
            "NONPOSTAL=0\n"
            "VALID_FOR_ZIP=1\n"
            "UNIQUE=0\n"
            "UNIQUE_CITY_INVALID=0\n"
            "ZIP_DROPPED=0\n"
            "DROPPED_ZIP_STATE=-1\n"
            "DATA_ERROR=0\n"
            "ZIP_MOVE_STATE=-1\n");
}

// A last line that cannot be resolved is still a result, not a failure of the command: the exit
// code stays 0 and the reason is in the OBSERVATION line.
TEST_F(NuvdiagLastline, AStoppedLastLineNamesItsObservation) {
  const diag_run_result r = run({"50 W 34TH ST::GOTHAM"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Compares the first two lines only. The inner find gives the end of line one, the outer one
  // searches from the next character for the end of line two, and the last + 1 keeps that newline
  // in the substring.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n', r.out.find('\n') + 1) + 1), "OBSERVATION=3 STATE\nCLASS=0\n");
}

// Wrong arguments give 2; the last row has valid arguments but no server to reach, and gives 1.
// Nothing is expected on standard output in either case.
const diag_answer kRefusals[] = {
    {"NoAddress", {"lastline"}, 2, ""},
    {"TwoAddresses", {"lastline", "A::B", "C::D"}, 2, ""},
    {"HostWithoutValue", {"lastline", "A::B", "--host"}, 2, ""},
    {"UnknownOption", {"lastline", "--fast", "A::B"}, 2, ""},
    {"UnreachableServer", {"lastline", "--host", "127.0.0.1:1", "A::B"}, 1, ""},
};

// Kept apart from NuvdiagLastline so that these rows run without a universe.
class NuvdiagLastlineRefusal : public testing::TestWithParam<diag_answer> {};

TEST_P(NuvdiagLastlineRefusal, Refuses) { expect_diag_answer(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Arguments, NuvdiagLastlineRefusal, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
