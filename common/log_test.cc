/*
 * Checks the log byte for byte: a test points the logger at a file in its own temporary directory
 * or at captured standard output, writes entries and compares the whole result. The logger's path,
 * echo and first-write flag belong to the process, so they carry over from one test to the next; a
 * test that depends on the flag starts with StartQuiet or with a named NUVLogInit. NUV_ROOT points
 * at the temporary directory throughout, which keeps the fallback, mapped and TestClient files
 * there too.
 */
#include "common/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using nuvtest::read_file;

class LogTest : public testing::Test {
 protected:
  void SetUp() override { root_ = std::make_unique<nuvtest::scoped_env>("NUV_ROOT", dir_.path()); }
  // Starts a log without a start-up entry whose next NUVLog entry recreates
  // the file, whatever earlier tests of this process left behind: a named
  // start on standard output clears the first-write flag without setting it.
  std::string StartQuiet(const std::string& name) {
    // The named start writes its start-up entry to standard output; the capture keeps it out of
    // the test run's own output.
    testing::internal::CaptureStdout();
    NUVLogInit("", "reset", 0);
    testing::internal::GetCapturedStdout();
    const std::string path = dir_.file(name);
    // The empty name adds no entry and leaves the flag as the named start set it, so the next
    // NUVLog call starts the file afresh.
    NUVLogInit(path.c_str(), "", 0);
    return path;
  }
  // Declared before root_ and therefore destroyed after it, as members go in reverse order.
  nuvtest::temp_dir dir_;
  std::unique_ptr<nuvtest::scoped_env> root_;
};

// One call of NUVLog and the exact bytes the file must then hold. The name becomes part of the
// test's name, so it has to be unique and made of letters and digits.
struct EntryCase {
  const char* name;
  const char* title;
  const char* text;
  const char* detail;
  const char* expected;
};

class LogEntryForms : public LogTest, public testing::WithParamInterface<EntryCase> {};

TEST_P(LogEntryForms, WritesByteExactEntry) {
  const EntryCase& c = GetParam();
  const std::string path = StartQuiet("entry.log");
  ASSERT_EQ(NUVLog(c.title, c.text, c.detail), 0);
  EXPECT_EQ(read_file(path), c.expected);
}

// Null and empty arguments must give the same bytes, and just the titled cases end in an empty
// line.
INSTANTIATE_TEST_SUITE_P(
    Forms, LogEntryForms,
    testing::Values(EntryCase{"TextOnly", nullptr, "hello", nullptr, "hello\n"},
                    EntryCase{"TitleOnly", "Start", nullptr, "", "*** Start ***\n\n"},
                    EntryCase{"Everything", "T", "text", "detail", "*** T ***\ntext\ndetail\n\n"},
                    EntryCase{"DetailOnly", "", "", "d", "d\n"},
                    EntryCase{"Nothing", nullptr, nullptr, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogTest, ErrorEntriesAppendWithAndWithoutLocation) {
  const std::string path = StartQuiet("err.log");
  // Creates the file; the two error entries then follow it with no empty line between them.
  NUVLog(nullptr, "first", nullptr);
  ASSERT_EQ(NUVLogErr(-1, "", "what", nullptr), 0);
  ASSERT_EQ(NUVLogErr(-4, "FetchAMSII()", "SELECT 1", "mysql_query()"), 0);
  EXPECT_EQ(read_file(path),
            "first\n"
            "*** ERROR -1 ***\nwhat\n"
            "*** ERROR -4 *** FetchAMSII() ***\nSELECT 1\nmysql_query()\n");
}

TEST_F(LogTest, ErrorEntryNeverRecreatesTheFile) {
  const std::string path = StartQuiet("keep.log");
  nuvtest::write_file(path, "old\n");
  // An error entry leaves the first-write flag alone, which is why the NUVLog call below still
  // wipes the file, "old" included.
  NUVLogErr(1, nullptr, nullptr, nullptr);
  EXPECT_EQ(read_file(path), "old\n*** ERROR 1 ***\n");
  NUVLog(nullptr, "new", nullptr);  // the first NUVLog entry recreates it
  EXPECT_EQ(read_file(path), "new\n");
}

TEST_F(LogTest, InitWithNameRecreatesWithStartupEntry) {
  const std::string path = dir_.file("named.log");
  nuvtest::write_file(path, "stale\n");
  NUVLogInit(path.c_str(), "presort", 0);
  // The named start has already recreated the file, so this entry is appended.
  NUVLog(nullptr, "next", nullptr);
  EXPECT_EQ(read_file(path), "*** presort - startup ***\n\nnext\n");
}

TEST_F(LogTest, InitWithEmptyNameKeepsTheFirstWriteFlag) {
  const std::string path = dir_.file("flag.log");
  NUVLogInit(path.c_str(), "prog", 0);  // recreated, later entries append
  NUVLogInit(path.c_str(), "", 0);
  NUVLog(nullptr, "more", nullptr);
  EXPECT_EQ(read_file(path), "*** prog - startup ***\n\nmore\n");
}

TEST_F(LogTest, PathOf64CharactersGoesToTheFallbackName) {
  ASSERT_EQ(::mkdir((dir_.path() + "/log").c_str(), 0755), 0);
  // The base has to be shorter than 63 characters, since the unsigned subtractions below would
  // wrap round otherwise. With a base of 20, path63 gets 43 letters and path64 gets 44.
  std::string base = dir_.path() + "/";
  std::string path63 = base + std::string(63 - base.size(), 'a');
  std::string path64 = base + std::string(64 - base.size(), 'b');
  ASSERT_EQ(path63.size(), 63u);

  NUVLogInit(path63.c_str(), "short", 0);
  EXPECT_EQ(std::string(nuv_log_path()), path63);
  EXPECT_EQ(read_file(path63), "*** short - startup ***\n\n");

  NUVLogInit(path64.c_str(), "long", 0);
  const std::string fallback = dir_.path() + "/log/NAME2LONG.log";
  EXPECT_EQ(std::string(nuv_log_path()), fallback);
  EXPECT_EQ(read_file(fallback), "*** long - startup ***\n\n");
}

// Log paths of the original form map onto the install root, as the
// configuration's paths do.
struct MappedPathCase {
  const char* name;
  const char* given;
  const char* under_root;  // where the file must be, relative to NUV_ROOT
};
// googletest finds this function by the type's namespace and prints the name of a failing case
// instead of its raw bytes.
void PrintTo(const MappedPathCase& c, std::ostream* os) { *os << c.name; }

class LogPathMapping : public LogTest, public testing::WithParamInterface<MappedPathCase> {};

TEST_P(LogPathMapping, WritesUnderTheInstallRoot) {
  const MappedPathCase& c = GetParam();
  ASSERT_EQ(::mkdir((dir_.path() + "/log").c_str(), 0755), 0);
  NUVLogInit(c.given, "mapped", 0);
  const std::string expected = dir_.file(c.under_root);
  EXPECT_EQ(std::string(nuv_log_path()), expected);
  EXPECT_EQ(read_file(expected), "*** mapped - startup ***\n\n");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LogPathMapping,
    testing::Values(MappedPathCase{"OriginalForm", "C:\\NUV\\log\\server.log", "log/server.log"},
                    MappedPathCase{"LowerCaseDrive", "c:\\nuv\\log\\lower.log", "log/lower.log"},
                    MappedPathCase{"MixedSeparators", "C:\\NUV/log\\mixed.log", "log/mixed.log"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogTest, TestClientLogsToAFileNamedByProcess) {
  ASSERT_EQ(::mkdir((dir_.path() + "/log").c_str(), 0755), 0);
  NUVLogInit("/ignored/path.log", "TestClient", 0);
  // The process number in the name gives clients running at the same time separate files.
  const std::string expected = dir_.path() + "/log/TestClient_" + std::to_string(getpid()) + ".log";
  EXPECT_EQ(std::string(nuv_log_path()), expected);
  EXPECT_EQ(read_file(expected), "*** TestClient - startup ***\n\n");
}

TEST_F(LogTest, EmptyPathWritesToStandardOutputEvenWithoutEcho) {
  NUVLogInit("", "", 0);
  testing::internal::CaptureStdout();
  NUVLog("T", "x", nullptr);
  NUVLogErr(-2, "f()", nullptr, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** T ***\nx\n*** ERROR -2 *** f() ***\n");
}

TEST_F(LogTest, EchoCopiesEntriesToStandardOutputButNotTheEmptyLine) {
  // Needs no StartQuiet: the file does not exist yet, so appending and recreating give the same
  // bytes.
  const std::string path = dir_.file("echo.log");
  NUVLogInit(path.c_str(), "", 1);
  testing::internal::CaptureStdout();
  NUVLog("T", "x", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** T ***\nx\n");
  EXPECT_EQ(read_file(path), "*** T ***\nx\n\n");
}

TEST_F(LogTest, UnopenableFileReportsOpenFailure) {
  // The parent directory is absent, so opening fails with errno 2 (ENOENT).
  const std::string path = dir_.path() + "/missing/dir.log";
  NUVLogInit(path.c_str(), "", 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(NUVLog("T", "x", nullptr), -1);
  EXPECT_EQ(NUVLogErr(3, "loc()", "t", "d"), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  // In this form the arguments stand on lines of their own without asterisks. A null detail still
  // takes a line, and the error code 3 is not shown.
  EXPECT_EQ(out, "T.NUVLog() OPEN FAILURE log_path=(" + path + ") errno=2\nT\nx\n\n" +
                     "OPEN FAILURE log_path=(" + path + ") errno=2\nloc()\nt\nd\n");
}

TEST_F(LogTest, OverlongTitleIsCutButEndsItsLine) {
  const std::string path = StartQuiet("cut.log");
  const std::string title(5000, 'x');
  NUVLog(title.c_str(), "after", nullptr);
  const std::string written = read_file(path);
  EXPECT_EQ(written.substr(0, 4), "*** ");
  const size_t first_line_end = written.find('\n');
  // The first line takes 4095 bytes with its LF, which puts the LF at index 4094. After the four
  // bytes of the opening asterisks and blank, at most 4090 of the 5000 title characters fit.
  EXPECT_EQ(first_line_end, 4095u - 1);
  EXPECT_EQ(written.substr(first_line_end + 1), "after\n\n");
}

}  // namespace
