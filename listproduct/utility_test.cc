// The library's small services.
#include "listproduct/utility_exports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <memory>

#include "common/log.h"
#include "tests/support/test_support.h"

namespace {

using nuvtest::read_file;
using nuvtest::write_file;

struct Base36Case {
  const char* name;
  int32_t number;
  const char* text;
};
// The last row shows the unsigned reading: -1 is converted as 4294967295, the largest 32-bit
// number.
constexpr Base36Case kBase36[] = {
    {"zero", 0, "0"}, {"thirty_five", 35, "z"}, {"thirty_six", 36, "10"},
    {"largest_int", 2147483647, "zik0zj"}, {"minus_one", -1, "1z141z3"},
};
class Base36 : public testing::TestWithParam<Base36Case> {};
TEST_P(Base36, ToText) { EXPECT_STREQ(ov10TO36(&GetParam().number), GetParam().text); }
INSTANTIATE_TEST_SUITE_P(Numbers, Base36, testing::ValuesIn(kBase36),
                         [](const auto& i) { return std::string(i.param.name); });

struct FromBase36Case {
  const char* name;
  const char* text;
  int32_t number;
};
// 1Z141Z3 is 4294967295 and comes back as -1; one more is 2 to the 32nd and wraps to 0. Lower-case
// letters do not count as digits here ('a' is 97 - 55 = 42), so a text from ov10TO36 that contains
// letters does not convert back to its number.
constexpr FromBase36Case kFromBase36[] = {
    {"z_upper", "Z", 35},        {"ten", "10", 36},       {"largest_int", "ZIK0ZJ", 2147483647},
    {"wraps_unsigned", "1Z141Z3", -1}, {"wraps_past_32_bits", "1Z141Z4", 0}, {"empty", "", 0},
    {"lower_case_counts_as_code_less_55", "a", 42},
};
class FromBase36 : public testing::TestWithParam<FromBase36Case> {};
TEST_P(FromBase36, ToNumber) { EXPECT_EQ(ov36TO10(GetParam().text), GetParam().number); }
INSTANTIATE_TEST_SUITE_P(Texts, FromBase36, testing::ValuesIn(kFromBase36),
                         [](const auto& i) { return std::string(i.param.name); });

struct WeightCase {
  const char* name;
  const char* weight;
  int32_t units;
};
// A pound is 16 ounces, so 3.5 ounces are 0.21875 pounds, or 2187.5 units, which rounds up to
// 2188. "350" without a point is the same weight in hundredths of an ounce.
constexpr WeightCase kWeights[] = {
    {"ounces", "3.5", 2188}, {"hundredths", "350", 2188}, {"whole_ounce", "1.0", 625}, {"zero", "0", 0},
};
class OzConversion : public testing::TestWithParam<WeightCase> {};
TEST_P(OzConversion, TenThousandthsOfAPound) { EXPECT_EQ(NUVOz_conversion(GetParam().weight), GetParam().units); }
INSTANTIATE_TEST_SUITE_P(Weights, OzConversion, testing::ValuesIn(kWeights),
                         [](const auto& i) { return std::string(i.param.name); });

struct ScrubCase {
  const char* name;
  const char* text;
  int32_t first_special;
  const char* scrubbed;
};
// The bytes are Windows-1252 codes. The literal "A\x80" "B" is in two parts because a hex escape
// takes every hex digit after it, and B is one.
const ScrubCase kScrubs[] = {
    {"plain", "123 MAIN ST", -1, "123 MAIN ST"},
    {"e_acute", "CAF\xE9 ROAD", 3, "CAFe ROAD"},
    {"tab", "A\tB", 1, "AB"},
    {"dropped_high_byte", "A\x80" "B", 1, "AB"},
    {"letters_with_marks", "\xC0\xC9\xCD\xD1\xD6\xDC\xDD\xE0\xE9\xED\xF1\xF6\xFC\xFD\xFF\x9F", 0,
     "AEINOUYaeinouyyY"},
};
class Scrub : public testing::TestWithParam<ScrubCase> {};
TEST_P(Scrub, FindsAndCleans) {
  EXPECT_EQ(orvxNonPrintable(GetParam().text), GetParam().first_special);
  EXPECT_STREQ(orvxAsciiScrub(GetParam().text), GetParam().scrubbed);
}
INSTANTIATE_TEST_SUITE_P(Texts, Scrub, testing::ValuesIn(kScrubs),
                         [](const auto& i) { return std::string(i.param.name); });

// The leading tab forces the cleaning path and is itself dropped, so it does not use up one of the
// 256 places.
TEST(Scrub, StopsAfter256Characters) {
  const std::string text = "\t" + std::string(300, 'x');
  EXPECT_EQ(std::string(orvxAsciiScrub(text.c_str())), std::string(256, 'x'));
}

class FileUtilities : public testing::Test {
 protected:
  // Logging goes to a file in the temporary folder, so that tests can read back what the library
  // logged.
  FileUtilities() : root_("NUV_ROOT", dir_.path()) { NUVLogInit(dir_.file("u.log").c_str(), "u", 0); }
  // The destructor's body runs before the members are destroyed, so logging is switched over while
  // the folder still exists.
  ~FileUtilities() override { NUVLogInit("", "", 0); }
  nuvtest::temp_dir dir_;
  nuvtest::scoped_env root_;
};

TEST_F(FileUtilities, DigestOfFiles) {
  // Five groups of eight digits, four blanks and the NUL make 45 bytes.
  char out[45];
  write_file(dir_.file("empty"), "");
  ASSERT_EQ(orvxSha(dir_.file("empty").c_str(), out), 0);
  EXPECT_STREQ(out, "e3b0c442 98fc1c14 9afbf4c8 996fb924 27ae41e4");
  write_file(dir_.file("abc"), "abc");
  ASSERT_EQ(orvxSha(dir_.file("abc").c_str(), out), 0);
  EXPECT_STREQ(out, "ba7816bf 8f01cfea 414140de 5dae2223 b00361a3");
  EXPECT_EQ(orvxSha(dir_.file("missing").c_str(), out), -1);
  EXPECT_STREQ(out, "");
  // Opening a directory for reading succeeds on Linux and the first read fails, which gives -6 and
  // not the -1 of a missing file.
  EXPECT_EQ(orvxSha(dir_.path().c_str(), out), -6);  // a directory cannot be read
}

TEST_F(FileUtilities, LastWriteDayOfTheFirstMatch) {
  write_file(dir_.file("ZIP4_A.dat"), "x");
  utimbuf times{1708004701, 1708004701};  // 2024-02-15 13:45:01 UTC
  ASSERT_EQ(utime(dir_.file("ZIP4_A.dat").c_str(), &times), 0);
  char out[9];
  // The wildcard is passed on unexpanded, since the function does the matching itself.
  ASSERT_EQ(orvxCreateDate(dir_.file("ZIP4_*.dat").c_str(), out), 0);
  EXPECT_STREQ(out, "20240215");
  EXPECT_EQ(orvxCreateDate(dir_.file("none_*").c_str(), out), -1);
  EXPECT_STREQ(out, "");
}

TEST_F(FileUtilities, DirectoryTest) {
  write_file(dir_.file("file"), "x");
  EXPECT_EQ(fcmn_directory(dir_.path().c_str()), 1);
  EXPECT_EQ(fcmn_directory(dir_.file("file").c_str()), 0);
  // A path below a regular file fails with a different error from a missing name, hence -2 here
  // and -1 in the next check.
  EXPECT_EQ(fcmn_directory(dir_.file("file/below").c_str()), -2);
  EXPECT_EQ(fcmn_directory(dir_.file("missing").c_str()), -1);
  const std::string log = read_file(dir_.file("u.log"));
  EXPECT_NE(log.find("fcmn_directory test: No such file or directory, " + dir_.file("missing")), std::string::npos);
}

TEST_F(FileUtilities, HostNameFitsThirtyTwoBytes) {
  // The eight extra bytes are a guard zone: filled with 'Z' beforehand, they show a write past the
  // 32 bytes the function may use.
  char out[32 + 8];
  std::memset(out, 'Z', sizeof out);
  EXPECT_EQ(orvxHost(out), 1);
  EXPECT_LE(std::strlen(out), 31u);
  EXPECT_EQ(out[32], 'Z');  // nothing written beyond the 32 bytes
}

// A stand-in xdg-open that writes its arguments, one per line, to a file.
class DesktopOpen : public FileUtilities {
 protected:
  void SetUp() override {
    const std::string bin = dir_.file("bin");
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    // The script appends, so the file gathers the arguments of all calls in a test, and a refused
    // call can be recognised by the file staying the same. One line per argument shows whether a
    // text with blanks arrived whole.
    write_file(bin + "/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + dir_.file("opened") +
                                      "'; done\n");
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0700), 0);
    path_ = std::make_unique<nuvtest::scoped_env>("PATH", bin + ":/usr/bin:/bin");
  }
  std::string opened() const { return read_file(dir_.file("opened")); }
  std::unique_ptr<nuvtest::scoped_env> path_;
};

TEST_F(DesktopOpen, HelpPagesOpenInsideTheHelpFolderOnly) {
  EXPECT_EQ(orvxHtml("start page.htm"), 0);
  // Reading the file straight after the call relies on the opener having finished by the time
  // orvxHtml returns.
  EXPECT_EQ(opened(), dir_.file("help/start page.htm") + "\n");
  // These cover a climb out of the folder, an absolute path, a climb hidden after a subfolder, and
  // two names that lead to no page within it.
  for (const char* page : {"../cfg/config.svc", "/etc/passwd", "a/../../x", "", "."}) {
    EXPECT_EQ(orvxHtml(page), -1) << page;
  }
  EXPECT_EQ(orvxHtml(std::string(300, 'p').c_str()), -1);
  EXPECT_EQ(opened(), dir_.file("help/start page.htm") + "\n");
}

TEST_F(DesktopOpen, LinksOpenAsOneArgument) {
  // The blank and the semicolon would split the text if it went through a shell; it must arrive as
  // a single line.
  EXPECT_EQ(orvxLINK("https://example.test/a b;c"), 0);
  EXPECT_EQ(opened(), "https://example.test/a b;c\n");
  // 256 characters is one more than the longest target allowed.
  EXPECT_EQ(orvxLINK(std::string(256, 'l').c_str()), -1);
}

TEST_F(FileUtilities, WindowServicesSucceedWithoutEffect) {
  EXPECT_EQ(orvxFont(), 0);
  EXPECT_EQ(orvxFindWindow(), 0);
  EXPECT_EQ(orvxActiveWindow(), 0);
  // PATH names a folder that does not exist, so an xdg-open installed on the test machine cannot
  // be found and no window opens.
  nuvtest::scoped_env no_path("PATH", dir_.file("nothing"));
  EXPECT_EQ(orvxHtml("x.htm"), 0);  // without xdg-open: logged only
  const std::string log = read_file(dir_.file("u.log"));
  EXPECT_NE(log.find("fonts not registered"), std::string::npos);
  EXPECT_NE(log.find("no xdg-open"), std::string::npos);
}

}  // namespace
