// nuvdiag dupname, fuzzyname, wordsim, orvxcnt and orvxsnf.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/nuvdiag/diag_run.h"

namespace {

// Each entry gives a case name, the arguments, the exit status and the expected standard output.
// The list is built on the first call, so it is ready whenever the suite below asks for it. The
// cases show that "VAN DYKE" is joined into one last name, that letter case does not keep "park
// avenue" from scoring 97, and that equal names score 105, so the fuzzy score is no percentage
// capped at 100.
const std::vector<diag_answer>& name_answers() {
  static const std::vector<diag_answer> answers = {
      {"DupnameParts", {"dupname", "Mr John A Smith Jr"}, 0,
       "parsed=1 first=JOHN middle=A last=SMITH suffix=JR firmwords=2\n"},
      {"DupnameParticle", {"dupname", "MARY VAN DYKE"}, 0,
       "parsed=1 first=MARY middle= last=VANDYKE suffix= firmwords=0\n"},
      {"DupnameNotParsed", {"dupname", "THE FAMILY"}, 0, "parsed=0 first= middle= last= suffix= firmwords=0\n"},
      {"DupnameTwoNames", {"dupname", "A", "B"}, 2, ""},
      {"FuzzynameEqual", {"fuzzyname", "JOHN SMITH", "JOHN SMITH"}, 0, "score=105\n"},
      {"FuzzynameSuffixWord", {"fuzzyname", "park avenue", "PARK AVE"}, 0, "score=97\n"},
      {"FuzzynameOneText", {"fuzzyname", "A"}, 2, ""},
      {"WordsimSameCode", {"wordsim", "JOHN", "JON"}, 0, "score=100\n"},
      {"WordsimCodes", {"wordsim", "MARY", "MARVIN"}, 0, "score=33\n"},
      {"WordsimOneWord", {"wordsim", "JOHN"}, 2, ""},
  };
  return answers;
}

class NuvdiagNames : public testing::TestWithParam<diag_answer> {};

TEST_P(NuvdiagNames, Answers) { expect_diag_answer(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Commands, NuvdiagNames, testing::ValuesIn(name_answers()),
                         [](const auto& info) { return std::string(info.param.name); });

// Points NUV_ROOT at the temporary folder for the length of a test. root_ is initialized from
// dir_.path(), so dir_ must stay declared before it; destruction then runs in the reverse order.
class NuvdiagLists : public testing::Test {
 protected:
  // The file name is fixed, so a second call in one test overwrites the first list.
  std::string list(const std::string& contents) {
    nuvtest::write_file(dir_.file("list.csv"), contents);
    return dir_.file("list.csv");
  }
  nuvtest::temp_dir dir_;
  nuvtest::scoped_env root_{"NUV_ROOT", dir_.path()};
};

// The first record has 7 bytes and the second 6, line ends included, which makes the 13 of the
// progress line. A delimited list reports reclen=0.
TEST_F(NuvdiagLists, OrvxcntPrintsProgressAndCounts) {
  const diag_run_result r = run_nuvdiag({"orvxcnt", list("\"A\",B\r\nCC,D\r\n")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "progress 13/13 bytes\nrecords=2 reclen=0 minfields=2 maxfields=2 quoted=1 qual=\" delim=, msg=\n");
}

// With no delimiter the record length is reported instead: 3 without the line end, while progress
// counts all 10 bytes.
TEST_F(NuvdiagLists, OrvxcntFixedField) {
  const diag_run_result r = run_nuvdiag({"orvxcnt", list("ABC\r\nDEF\r\n")});
  EXPECT_EQ(r.out, "progress 10/10 bytes\nrecords=2 reclen=3 minfields=0 maxfields=0 quoted=0 qual= delim= msg=\n");
}

// The failure text belongs to the msg field on standard output, so the test searches r.out, not
// r.err. Status 1 separates it from a usage error.
TEST_F(NuvdiagLists, OrvxcntMissingFile) {
  const diag_run_result r = run_nuvdiag({"orvxcnt", dir_.file("none.csv")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("msg=ERROR: address list (" + dir_.file("none.csv") + ") open failure errno = 2"),
            std::string::npos)
      << r.out;
}

TEST_F(NuvdiagLists, OrvxsnfPrintsALineAColumn) {
  const diag_run_result r = run_nuvdiag({"orvxsnf", list("ID,NAME\r\n1,JOHN SMITH\r\n2,MARY JONES\r\n")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Checks only the two column rows. The leading newline requires an earlier line, and the second
  // row ends in a tab because its last field is empty, where the ID column has KEY.
  EXPECT_NE(r.out.find("\n1\t0\t2\t1\t1\t0\t2\t0\t0\t0\t0\t0\t0\t0\t0\tKEY\n2\t0\t0\t2\t2\t2\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
