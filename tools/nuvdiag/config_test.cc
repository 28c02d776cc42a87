// nuvdiag config: the record and the log of one read, from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/config_fields.h"
#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

// Every test gets its own temporary folder, so configuration files of different tests cannot mix.
class DiagConfig : public testing::Test {
 protected:
  // Writes the text to config.svc and returns its path for the command line. A second call in the
  // same test replaces the first file.
  std::string Config(const std::string& text) {
    const std::string path = dir_.file("config.svc");
    nuvtest::write_file(path, text);
    return path;
  }
  // Returns what follows the log heading; 12 is the length of that heading with its newline. The
  // placeholder makes a comparison fail readably when the heading is absent, where npos + 12 would
  // wrap round to 11.
  static std::string LogPart(const std::string& out) {
    const std::size_t at = out.find("--- log ---\n");
    return at == std::string::npos ? "<no log part>" : out.substr(at + 12);
  }
  nuvtest::temp_dir dir_;
};

// Mask 8 is given here. The file sets three fields, so the other values expected below do not come
// from its text.
TEST_F(DiagConfig, PrintsEveryFieldThenTheLog) {
  const diag_run_result r = run_nuvdiag({"config", Config("PH_NAM=ACME\nPER_TRAY=10\nCOUNTY=CA 037+\n"), "8"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // One NAME=value line per field, in record order, before the log.
  std::istringstream lines(r.out);
  std::string line;
  for (const config_field& f : config_fields) {
    // Reserved fields must have no output line. Each other field has to match the next line, which
    // checks order and completeness together.
    if (f.kind == config_field_kind::reserved) continue;
    ASSERT_TRUE(std::getline(lines, line));
    // Compares the text up to and including the equals sign. A line without one gives npos + 1 =
    // 0, hence an empty text and a failure.
    EXPECT_EQ(line.substr(0, line.find('=') + 1), std::string(f.name) + "=");
  }
  // The heading must come straight after the last field, so a surplus field line fails here.
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "--- log ---");
  // The newlines on both sides force a match of a whole line, so PER_TRAY=280 would not pass for
  // 28. The one input "CA 037+" shows up in four fields: the county text without its plus, the
  // state, the number 37 and the name option 1.
  for (const char* expected : {"\nPH_NAM=ACME\n", "\nPER_TRAY=28\n", "\nCOUNTY=CA 037\n", "\nCOUNTY_STATE=CA\n",
                               "\nCOUNTY_NUMBER=37\n", "\nCOUNTY_NAME_OPTION=1\n", "\nWSP_LBS=0.062500\n",
                               "\nWSP_10000THS=625\n", "\nDFLD_QUAL=34\n", "\nCMD_PDF=0\n", "\nFIRM_AT=1\n"}) {
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
  }
  // The 10 in the file is raised to 28, and the log must say so.
  EXPECT_EQ(LogPart(r.out), "PH_NAM: ACME\nPER_TRAY: 28 (adjusted to NUV min)\nCOUNTY: CA 037\n");
}

// Without a mask the log has SVC_PORT but leaves out PH_CONTACT, and the same COUNTY input is
// logged as the name option instead of as CA 037.
TEST_F(DiagConfig, MaskDefaultsToTheAddressServer) {
  const diag_run_result r = run_nuvdiag({"config", Config("SVC_PORT=7501\nPH_CONTACT=X\nCOUNTY=CA 037+\n")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(LogPart(r.out), "SVC_PORT: 7501\nCOUNTY: COUNTY-NAME OPTION\n");
}

// A failed read is status 1, not a usage error: the reader's message appears without the "nuvdiag
// config: " prefix, and no field is printed.
TEST_F(DiagConfig, FailedReadPrintsTheMessage) {
  const std::string missing = dir_.file("missing.svc");
  const diag_run_result r = run_nuvdiag({"config", missing, "1"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "\nERROR 2: Opening config file: " + missing + "\n");
}

// Covers no file, a mask in words, one argument too many and a number with trailing text. Calling
// rfind with position 0 tests that the message starts with the prefix.
TEST_F(DiagConfig, BadArgumentsAreUsageErrors) {
  const std::string file = Config("PH_NAM=A\n");
  const std::vector<std::vector<std::string>> cases = {
      {"config"}, {"config", file, "eight"}, {"config", file, "1", "2"}, {"config", file, "8x"}};
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const diag_run_result r = run_nuvdiag(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("nuvdiag config: ", 0), 0u) << r.err;
  }
}

TEST_F(DiagConfig, SampleConfigurationReadsWithoutWarnings) {
  const std::string sample =
      nuvtest::source_dir() + "/samples/config.svc";
  const diag_run_result r = run_nuvdiag({"config", sample, "1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(LogPart(r.out).find("WARNING"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nSVC_ENABLE=124\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nPOOL_THREADS=8\n"), std::string::npos);
}

TEST_F(DiagConfig, ListedInHelp) {
  const diag_run_result r = run_nuvdiag({"help"});
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("config FILE [MASK]"), std::string::npos);
}

}  // namespace
