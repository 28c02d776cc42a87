// nuvdiag desc, csv, relist and hdrxlate: their printed forms.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

using nuvtest::run_program;

// One run of the program: the files to write first, the arguments, and the exit code and text
// expected from it.
struct DiagCase {
  const char* name;
  std::vector<std::string> args;  // "@NAME" is the file NAME of the case
  std::vector<std::pair<std::string, std::string>> files;
  int exit_code;
  std::string out;
};

// In CsvRecords the third record fails at position 6, the q after the closing quote of "bad", yet
// the exit code stays 0 and the error is only counted. Tabs, backslashes and the byte D1 are
// printed as escapes, so a tab in the output always parts two fields. In HdrXlate ZIP=12/25 gives
// two lines, F_2_1 and F_2_2, where 2 is the place of ZIP in the requested list.
const DiagCase kDiagCases[] = {
    {"DescGeneralLines",
     {"desc", "@d"},
     {{"d", "-1 1 0 G1\n-2 2 0 G2\n-3 3 0 G3\n-4 4 0 G4\n"}},
     0,
     "code=0 type=3 bad=0 fields=4 reclen=0 usable=1 lines=3 recipe=-1\\n-2\\n-3\\n-4\\n\n"},
    {"DescError",
     {"desc", "@d"},
     {{"d", "9 1 0 DL\n77 2 0 ODD\n"}},
     1,
     "code=-6 type=0 bad=2 fields=2 reclen=0 usable=0 lines=0 recipe=\nUnknown Field Type - ODD\n"},
    {"CsvRecords",
     {"csv", "@c"},
     {{"c", "a,\"b,c\",d\r\n\"x\\y\",\"\t\xd1\"\n\"bad\"q\n"}},
     0,
     "1\t3\ta\tb,c\td\n2\t2\tx\\\\y\t\\t\\xD1\n3\tERROR\t-1\t6\nrecords=3 errors=1\n"},
    {"CsvOptions",
     {"csv", "--delim", ";", "--qual", "'", "--max", "8", "@c"},
     {{"c", "a;'b;c'\nabcdefghi\n"}},
     0,
     "1\t2\ta\tb;c\n2\tERROR\t-2\t8\nrecords=2 errors=1\n"},
    {"HdrXlate",
     {"hdrxlate", "@x", "CITY,ZIP"},
     {{"x", "CITY=10\nZIP=12/25\n"}},
     0,
     "10\t1\t0\tF_1_1\n12\t2\t0\tF_2_1\n25\t2\t0\tF_2_2\n"},
    {"HdrXlateError", {"hdrxlate", "@x", "TOWN"}, {{"x", "CITY=10\n"}}, 1, "error=-7\n"},
};

class DiagLists : public testing::TestWithParam<DiagCase> {
 protected:
  nuvtest::temp_dir dir_;
};

TEST_P(DiagLists, Prints) {
  const DiagCase& c = GetParam();
  // The files must exist before the program starts, since the arguments name them by path.
  for (const auto& [name, contents] : c.files) nuvtest::write_file(dir_.file(name), contents);
  std::vector<std::string> argv = {nuvtest::nuvdiag_path()};
  // "@d" becomes the path of d in the case's own directory. An empty argument passes unchanged, as
  // a[0] of an empty std::string is the null character.
  for (const std::string& a : c.args) argv.push_back(a[0] == '@' ? dir_.file(a.substr(1)) : a);
  const nuvtest::program_result r = run_program(argv);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  if (c.args[0] == "desc") {
    // A desc run that should succeed is compared by its first line alone, while one that should
    // fail is compared in full, so that its error text is checked too. The line breaks of the
    // recipe are printed as a backslash and an n, so the first real newline does end the summary
    // line.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1) + (c.exit_code != 0 ? r.out.substr(r.out.find('\n') + 1) : ""),
              c.out);
  } else {
    EXPECT_EQ(r.out, c.out);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, DiagLists, testing::ValuesIn(kDiagCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Reads and writes with the same description, so good records must come back unchanged except for
// their line ends, which go from LF to CR LF.
TEST(DiagRelist, FixedFieldRoundTrip) {
  nuvtest::temp_dir dir;
  nuvtest::write_file(dir.file("d"), "1 1 5 KEY\n9 6 10 DL\n15 16 10 LL\n0 25 1 END\n");
  // The first and third records fill all 25 columns described above. The second has 6 characters
  // and stops inside DL, so it is the one exception.
  nuvtest::write_file(dir.file("in"), "000019 ELM     AUSTIN TX \n00002x\n000039 OAK     DALLAS TX \n");
  const nuvtest::program_result r =
      run_program({nuvtest::nuvdiag_path(), "relist", dir.file("d"), dir.file("in"), dir.file("d"), dir.file("out")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "read=3 written=2 exceptions=1\n");
  EXPECT_EQ(nuvtest::read_file(dir.file("out")), "000019 ELM     AUSTIN TX \r\n000039 OAK     DALLAS TX \r\n");
  // The record number counts input records from 1, so the short one is 2 although it was never
  // written.
  EXPECT_EQ(nuvtest::read_file(dir.file("out.ztx")), "record 2 not read: -2\r\n");
}

}  // namespace
