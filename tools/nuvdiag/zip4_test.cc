// nuvdiag zip4 and elot over data files written byte by byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

// Builds small ZIP+4 and eLOT files in a temporary folder and checks what the zip4 and elot
// commands of nuvdiag read from them. The fixture writes both files before each test and points
// NUV_ROOT at the folder; its run() adds the folder and version options, and the table cases go
// through it. Tests about how the folder is found call run_nuvdiag directly, since run() would
// always supply --dir. For zip4, exit code 0 means found, 1 nothing found or no file, and 2 a bad
// argument.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  // Zero bytes are kept because the string grows by push_back. The cast keeps the bit pattern of
  // values above 0x7F, such as 0xD2, where char is signed.
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// NY's ZIP+4 file: a street block at 0 (100-198 even, add-on 1234 on route
// C005; an alternate building 300; 101 odd with city key 12345) and a
// highrise block at 22 (1-9 with add-ons 0100 to 0200).
const std::string kZip4File = bytes({0x00, 0x12, 0x02,                                // kind 0, 19 bytes, 3 records
                                     0x00, 0xD2, 0x04, 0x05, 0x64, 0x00, 0xC6, 0x00,  // 100-198, 1234, C005
                                     0x41, 0x2C, 0x01,                                // ALTR 300
                                     0x80, 0x01, 0x00, 0x01, 0x65, 0x80, 0x39, 0x30,  // 101, 0001, C001, city 12345
                                     0x03, 0x09, 0x00,                                // kind 3, 10 bytes, 1 record
                                     0x40, 0x64, 0x00, 0x01, 0x01, 0x00, 0x09, 0x00, 0xC8, 0x00});

// Section 12's eLOT file: route C001 of ZIP 12345 (key 123451001), add-on
// 1234, delivery points 10 to 20, ascending sequence 5.
const std::string kElotFile =
    bytes({0x01, 0x00, 0x00, 0x00,  // one route
           0x79, 0xB6, 0x5B, 0x07, 0x0E, 0x00, 0x00, 0x00, 0x07, 0x00, 0xD2, 0x44, 0x01, 0xFC, 0x03, 0x05, 0x00});

class DiagZip4 : public testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<nuvtest::scoped_env>("NUV_ROOT", dir_.path());
    // The name is made of the state, the version 0124 that run() passes, and the extension.
    nuvtest::write_file(dir_.file("ny0124.zp4"), kZip4File);  // the reader finds either case
    nuvtest::write_file(dir_.file("ML0124.Z12"), kElotFile);
  }
  diag_run_result run(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    // The options go in right after the command word, ahead of the positional arguments, so args
    // must hold at least the command.
    all.insert(all.begin() + 1, {"--dir", dir_.path(), "--version", "0124"});
    return run_nuvdiag(all);
  }
  // Declared before root_, so it is destroyed after it: the environment guard goes first, while
  // the folder object still exists.
  nuvtest::temp_dir dir_;
  std::unique_ptr<nuvtest::scoped_env> root_;
};

struct DiagCase {
  const char* name;
  std::vector<std::string> args;  // after the options
  // Compared exactly, since 1 and 2 tell an empty search from a bad argument.
  int exit_code;
  const char* out;
};

// Adds the parameter to the shared fixture through WithParamInterface, because DiagZip4 already
// derives from testing::Test and TestWithParam would bring in that base a second time.
class DiagZip4Cases : public DiagZip4, public testing::WithParamInterface<DiagCase> {};

TEST_P(DiagZip4Cases, PrintsWhatTheReaderFinds) {
  const DiagCase& c = GetParam();
  std::vector<std::string> args = c.args;
  const diag_run_result r = run(args);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  EXPECT_EQ(r.out, c.out);
}

// Without a number zip4 lists the block; with one it prints a single line whose third field is the
// record's place in the block, so 101 gives 3. The second block starts at 22, after 3 header bytes
// and 19 of records. There 5 lies 4 past the low end 1, and 0100 plus 4 gives 0104. 151 finds
// nothing, as the one odd record holds just 101. An elot point outside 10 to 20 is an answer,
// D0000 with exit code 0, not a failure.
INSTANTIATE_TEST_SUITE_P(
    Commands, DiagZip4Cases,
    testing::Values(
        DiagCase{"ListsTheRecordsOfABlock",
                 {"zip4", "NY", "0"},
                 0,
                 "1\t100\t198\t1234\t1234\tC005\tE\t-1\t0\t-\n"
                 "2\t300\t300\tALTR\tALTR\tBLDG\tE\t-1\t0\tS\n"
                 "3\t101\t101\t0001\t0001\tC001\tO\t12345\t0\t-\n"},
        DiagCase{"FindsTheRecordOfANumber", {"zip4", "NY", "0", "150"}, 0, "1234\tC005\t1\t-1\t0\t0000\n"},
        DiagCase{"GivesTheCityKeyAndExactFlag", {"zip4", "NY", "0", "101"}, 0, "0001\tC001\t3\t12345\t0\t0040\n"},
        DiagCase{"AnAlternateBuilding", {"zip4", "NY", "0", "300"}, 0, "ALTR\tBLDG\t2\t-1\t0\t004A\n"},
        DiagCase{"AddonAlongTheRange", {"zip4", "NY", "22", "5"}, 0, "0104\tC001\t1\t-1\t0\t0000\n"},
        DiagCase{"FileModeAnswersAlike", {"zip4", "--file-mode", "NY", "22", "5"}, 0, "0104\tC001\t1\t-1\t0\t0000\n"},
        DiagCase{"NothingFound", {"zip4", "NY", "0", "151"}, 1, ""},
        DiagCase{"BlockPastTheEnd", {"zip4", "NY", "500"}, 1, ""},
        DiagCase{"NoSuchStateFile", {"zip4", "PR", "0"}, 1, ""}, DiagCase{"UnknownState", {"zip4", "XX", "0"}, 2, ""},
        DiagCase{"OffsetNotANumber", {"zip4", "NY", "1x"}, 2, ""},
        DiagCase{"ElotCode", {"elot", "12345-1234", "15", "C001"}, 0, "A0005\n"},
        DiagCase{"ElotNineDigits", {"elot", "123451234", "20", "C001"}, 0, "A0005\n"},
        DiagCase{"ElotOutsideThePoints", {"elot", "12345-1234", "21", "C001"}, 0, "D0000\n"},
        DiagCase{"ElotGeneralDelivery", {"elot", "12345-0000", "00", "G001"}, 0, "A0001\n"},
        DiagCase{"ElotBadZip4", {"elot", "1234-1234", "15", "C001"}, 2, ""}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(DiagZip4, ReaderFailuresGoToStandardError) {
  const diag_run_result r = run({"zip4", "NY", "500"});
  // Offset 500 lies past the end of the 35-byte file, which is no system error, hence errno(0).
  EXPECT_NE(r.err.find("ZIP+4 READ HEADER FAILURE:ape(0) off(500) errno(0)"), std::string::npos) << r.err;
  // Calls run_nuvdiag directly because run() would add the missing option.
  EXPECT_EQ(run_nuvdiag({"zip4", "NY", "0"}).exit_code, 2);  // no --version
}

TEST_F(DiagZip4, TheFolderComesFromTheConfigurationOrTheDefault) {
  nuvtest::write_file(dir_.file("nuvdiag.cfg"), "ZP4_PATH=" + dir_.path() + "\nLOT_PATH=" + dir_.path() + "\n");
  // No --dir is given here, so the folder has to come from ZP4_PATH; the elot call below relies on
  // LOT_PATH in the same way.
  diag_run_result r =
      run_nuvdiag({"zip4", "--config", dir_.file("nuvdiag.cfg"), "--version", "0124", "NY", "0", "150"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "1234\tC005\t1\t-1\t0\t0000\n");
  r = run_nuvdiag({"elot", "--config", dir_.file("nuvdiag.cfg"), "--version", "0124", "12345-1234", "15", "C001"});
  EXPECT_EQ(r.out, "A0005\n");
  // Without either: the server's default folder C:\NUV\ams%v under NUV_ROOT.
  std::filesystem::create_directory(dir_.file("ams0124"));
  nuvtest::write_file(dir_.file("ams0124/NY0124.ZP4"), kZip4File);
  // With neither --dir nor --config, %v in the default folder becomes 0124, which leads to the
  // ams0124 folder made above.
  r = run_nuvdiag({"zip4", "--version", "0124", "NY", "22", "5"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "0104\tC001\t1\t-1\t0\t0000\n");
}

}  // namespace
