// nuvdiag zonechart and propercase: the answers for a chart file and for
// lines of the three modes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

// Checks zonechart on small chart files written to a temporary folder, and propercase on lines of
// its name, address and last modes. Zonechart first prints a skips count and then one line for
// each prefix asked, padded to three digits, so 5 prints as 005. In the complete chart 4* answers
// as 4, 999 answers 8 although its line says 9, and 000, which no line covers, answers 9.
TEST(NuvdiagZoneChart, CompleteChartAndPrefixes) {
  nuvtest::temp_dir dir;
  nuvtest::write_file(dir.file("USPSZONE.303"), "005---099\t1\r\n100---499\t4*\r\n500---999\t9\r\n");
  expect_diag_answer({"Complete", {"zonechart", dir.file("USPSZONE.303"), "5", "213", "450", "999", "0"}, 0,
                      "skips=0\n005=1\n213=4\n450=4\n999=8\n000=9\n"});
}

// The second range ends at 149 and the third starts at 151, so 150 is the one skipped prefix:
// skips=1, zone 0 and exit code 1. A chart that cannot be found gives skips=-1, while a bad
// argument prints nothing on standard output.
TEST(NuvdiagZoneChart, SkipsAndErrors) {
  nuvtest::temp_dir dir;
  nuvtest::write_file(dir.file("USPSZONE.303"), "005---099 1\n100---149 2\n151---999 3\n");
  const diag_answer answers[] = {
      {"OnePrefixMissing", {"zonechart", dir.file("USPSZONE.303"), "150"}, 1, "skips=1\n150=0\n"},
      {"NoFile", {"zonechart", dir.file("USPSZONE.999"), "150"}, 1, "skips=-1\n"},
      {"BadPrefix", {"zonechart", dir.file("USPSZONE.303"), "1000"}, 2, ""},
      {"NoFileGiven", {"zonechart"}, 2, ""},
  };
  for (const diag_answer& a : answers) {
    SCOPED_TRACE(a.name);
    expect_diag_answer(a);
  }
}

// A heading line that is no range does not count as a skip, and with no prefix asked the answer is
// the skips line alone.
TEST(NuvdiagZoneChart, TraceGoesToStandardError) {
  nuvtest::temp_dir dir;
  nuvtest::write_file(dir.file("chart"), "Orvalis\n005---999 5\n");
  const diag_run_result r = run_nuvdiag({"zonechart", dir.file("chart")});
  EXPECT_EQ(r.out, "skips=0\n");
  EXPECT_NE(r.err.find("3) zp3from=5 zp3to=999 z=5"), std::string::npos) << r.err;
}

// Words given as separate arguments are joined with blanks, as in NameWords. The mode must be one
// of the three and some text must follow, or the exit code is 2.
const diag_answer kProperCase[] = {
    {"Name", {"propercase", "name", "MCKAY AND O'NEIL"}, 0, "McKay and O'Neil\n"},
    {"NameWords", {"propercase", "name", "JOHN", "DEANDA", "XIV"}, 0, "John DeAnda XIV\n"},
    {"Address", {"propercase", "address", "123 W 42ND ST"}, 0, "123 W 42nd St\n"},
    {"PoBox", {"propercase", "address", "PO BOX 12"}, 0, "PO Box 12\n"},
    {"LastLine", {"propercase", "last", "SAN JOSE CA 95112"}, 0, "San Jose CA 95112\n"},
    {"BadMode", {"propercase", "firm", "ACME"}, 2, ""},
    {"NoText", {"propercase", "name"}, 2, ""},
};

class NuvdiagProperCase : public testing::TestWithParam<diag_answer> {};

TEST_P(NuvdiagProperCase, Answers) { expect_diag_answer(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Lines, NuvdiagProperCase, testing::ValuesIn(kProperCase),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
