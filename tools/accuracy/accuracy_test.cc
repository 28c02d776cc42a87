// accuracy without an engine: result lines read, records scored into the
// report's columns, and the inputs refused when they do not belong together.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "tools/accuracy/accuracy_input.h"
#include "tools/accuracy/accuracy_score.h"

namespace {

// A result line with the fields it must yield. When ok is false the other expectations are
// fillers, since the test returns before comparing them.
struct result_case {
  const char* name;
  const char* line;
  bool ok;
  const char* category;
  const char* zip;
  const char* addon;
  const char* dp;
  char dpv;
};

// The accepted lines have three TABs, the refused three_texts only two; a closing LF may be
// present or absent. The dp is the first two digits after D=, so D=554 gives 55, and D=000 gives
// 00, which differs from the empty dp of a line without D=. The dpv is the first letter after F=,
// or N without F=.
const result_case kResultCases[] = {
    {"coded_point", "7aa M=105 Q=S4*H F=YN AABB R=C001 D=554 RDI\t\t2055 FRANKLIN LOOP\tANDERSON IN 46011-1030\n", true,
     "7aa", "46011", "1030", "55", 'Y'},
    {"default_of_a_building", "7aa M=110 Q=H4*H F=DN AAN1 R=C001 D=000\t\t9000 HUDSON ST\tROCHESTER NY 14601-1050", true,
     "7aa", "14601", "1050", "00", 'D'},
    {"zip_only", "1ps PNE\t\t\tROCHESTER NY 14601", true, "1ps", "14601", "", "", 'N'},
    {"nothing", "0nz PNE\t\t\t", true, "0nz", "", "", "", 'N'},
    {"no_delivery_point", "3ps M=90 Q=S4 F=N NAAM3 R=C001 P=1\t\t301 MAIN ST\tROCHESTER NY 14601-1003", true, "3ps",
     "14601", "1003", "", 'N'},
    {"three_texts", "7aa\t\tROCHESTER NY 14601-1050", false, "", "", "", "", 'N'},
};

class ResultLine : public testing::TestWithParam<result_case> {};

TEST_P(ResultLine, GivesItsFields) {
  const result_case& c = GetParam();
  result_fields f;
  ASSERT_EQ(parse_result_line(c.line, &f), c.ok);
  if (!c.ok) return;
  EXPECT_EQ(f.category, c.category);
  EXPECT_EQ(f.zip, c.zip);
  EXPECT_EQ(f.addon, c.addon);
  EXPECT_EQ(f.dp, c.dp);
  EXPECT_EQ(f.dpv, c.dpv);
}

// GoogleTest builds the test name from the case's name, so names in the table must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ResultLine, testing::ValuesIn(kResultCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Read as zip 14601, addon 1001, dp 23 (from D=235) and dpv Y. Expectations that are to count as
// right repeat these values, so a change here changes the outcomes and the expected reports.
const std::string kCoded = "7aa M=105 Q=S4*H F=YN AABB R=C001 D=235 RDI\t\t123 MAIN ST\tROCHESTER NY 14601-1001";
const std::string kUncoded = "1ps PNE\t\t\tROCHESTER NY 14601";

// Builds a record of one kind with a fixed ZIP and address. The braces fill the members by
// position, so their order must match accuracy_record.
accuracy_record expecting(const char* id, const char* kind, const char* expect, const char* addon,
                          const char* dp, const char* dpv) {
  return {id, {kind}, expect, "14601", addon, dp, dpv, {"123 MAIN ST", "ROCHESTER NY 14601"}, ""};
}

// One record per column of the report, and one coded record of each
// outcome that carries a DPV letter.
TEST(AccuracyReport, OneRecordPerOutcomeColumn) {
  const std::vector<accuracy_record> records = {
      expecting("1", "none", "code", "1001", "23", "Y"),         // right, dpv right
      expecting("2", "no_suffix", "code", "1002", "00", "Y"),    // wrong: another ZIP+4
      expecting("3", "typo_street", "code", "1001", "23", "Y"),  // uncoded
      expecting("4", "no_suffix", "nocode", "", "", ""),         // overcoded
      expecting("5", "wrong_zip", "either", "", "", ""),         // either
      expecting("6", "none", "code", "1001", "23", "Y"),         // failed
  };
  const std::vector<std::string> results = {kCoded, kCoded, kUncoded, kCoded, kCoded, ""};
  const std::vector<bool> failed = {false, false, false, false, false, true};
  const std::vector<outcome> outcomes = {outcome::right,     outcome::wrong,  outcome::uncoded,
                                         outcome::overcoded, outcome::either, outcome::failed};
  for (std::size_t i = 0; i < records.size(); ++i) {
    bool dpv = false;
    // The vectors are parallel by index. A failed record is scored from a null result pointer,
    // which yields outcome::failed; its empty text in results is not used here.
    EXPECT_EQ(score(records[i], failed[i] ? nullptr : &results[i], &dpv), outcomes[i]) << records[i].id;
    // Record 2 expects Y and its result says Y, yet dpv stays false: a matching letter on another
    // ZIP+4 does not count.
    EXPECT_EQ(dpv, i == 0) << records[i].id;
  }
  // One right among five scored records is 20.00%. false_zip4 is 2, the wrong record plus the
  // overcoded one. Row none counts two records but only one outcome, as failed has no column of
  // its own. Rows do not follow first appearance: typo_street, first seen in record 3, stands
  // before no_suffix, first seen in record 2.
  EXPECT_EQ(format_report(tally(records, results, failed), 2.0, false),
            "records 6 scored 5 zip4_agreement 20.00% dpv_agreement 25.00% false_zip4 2 failed 1 seconds 2.0 "
            "addr_per_s 3\n"
            "kind records right wrong uncoded overcoded either dpv_right\n"
            "none 2 1 0 0 0 0 1\n"
            "typo_street 1 0 0 1 0 0 0\n"
            "no_suffix 2 0 1 0 1 0 0\n"
            "wrong_zip 1 0 0 0 0 1 0\n"
            "all 6 1 1 1 1 1 1\n");
  // Right and either are no misses, so records 1 and 5 are left out. The result line is pasted
  // whole, and its own three TABs spread it over the last four columns. The failed record has no
  // line, so three bare TABs keep its row at 13 columns.
  EXPECT_EQ(format_misses(records, results, failed),
            "id\toutcome\tkinds\texpect\tzip\taddon\tdp\tdpv\tinput\tresult\textra\tdelivery\tlast\n"
            "2\twrong\tno_suffix\tcode\t14601\t1002\t00\tY\t123 MAIN ST::ROCHESTER NY 14601\t" + kCoded + "\n"
            "3\tuncoded\ttypo_street\tcode\t14601\t1001\t23\tY\t123 MAIN ST::ROCHESTER NY 14601\t" + kUncoded + "\n"
            "4\tovercoded\tno_suffix\tnocode\t14601\t\t\t\t123 MAIN ST::ROCHESTER NY 14601\t" + kCoded + "\n"
            "6\tfailed\tnone\tcode\t14601\t1001\t23\tY\t123 MAIN ST::ROCHESTER NY 14601\t\t\t\t\n");
}

// A record of two kinds counts in both rows and once in "all"; --tsv
// separates the table by TABs.
TEST(AccuracyReport, SeveralKindsCountInEachRow) {
  accuracy_record r = expecting("1", "case", "code", "1001", "23", "Y");
  r.kinds = {"no_zip", "case"};
  const std::string report = format_report(tally({r}, {kCoded}, {false}), 0.5, true);
  // Cutting after the first LF leaves out the summary line, so only the table is compared.
  EXPECT_EQ(report.substr(report.find('\n') + 1),
            "kind\trecords\tright\twrong\tuncoded\tovercoded\teither\tdpv_right\n"
            "no_zip\t1\t1\t0\t0\t0\t0\t1\n"
            "case\t1\t1\t0\t0\t0\t0\t1\n"
            "all\t1\t1\t0\t0\t0\t0\t1\n");
}

// A nonpoint expects its ZIP alone: a ZIP+4 is wrong, and the DPV letter N
// agrees with a result that confirms no point.
TEST(AccuracyReport, NonpointExpectsNoZip4) {
  const accuracy_record r = expecting("1", "none", "code", "", "", "N");
  bool dpv = false;
  EXPECT_EQ(score(r, &kUncoded, &dpv), outcome::right);
  EXPECT_TRUE(dpv);
  EXPECT_EQ(score(r, &kCoded, &dpv), outcome::wrong);
}

// The whole contents of a list and an expectation file, and the message expected from reading
// them; an empty error means the pair is accepted.
struct input_case {
  const char* name;
  std::string list, expect;
  std::string error;  // with LIST and EXPECT for the paths
};

// Both heads must be defined before kInputCases, because its strings are joined from them during
// initialization, which runs in order of definition.
const std::string kListHead = "id\tname\tfirm\taddress1\taddress2\tcity\tstate\tzip\n";
const std::string kExpectHead = "id\tkinds\texpect\tzip\taddon\tdp\tdpv\n";
const input_case kInputCases[] = {
    {"same_ids", kListHead + "1\t\t\t123 MAIN ST\t\tROCHESTER\tNY\t14601\n",
     kExpectHead + "1\tnone\tcode\t14601\t1001\t23\tY\n", ""},
    {"ids_differ", kListHead + "1\t\t\t123 MAIN ST\t\tROCHESTER\tNY\t14601\n",
     kExpectHead + "2\tnone\tcode\t14601\t1001\t23\tY\n", "LIST:2: the id 1 differs from the expectation's 2"},
    {"counts_differ", kListHead + "1\t\t\t123 MAIN ST\t\tROCHESTER\tNY\t14601\n", kExpectHead,
     "the list has 1 records, the expectations 0"},
    {"list_header", "id\tname\taddress\n", kExpectHead,
     "LIST: the header is not \"id\tname\tfirm\taddress1\taddress2\tcity\tstate\tzip\""},
    {"short_expectation", kListHead + "1\t\t\t123 MAIN ST\t\tROCHESTER\tNY\t14601\n", kExpectHead + "1\tnone\tcode\n",
     "EXPECT:2: 3 columns, not 7"},
    {"unknown_expect", kListHead + "1\t\t\t123 MAIN ST\t\tROCHESTER\tNY\t14601\n",
     kExpectHead + "1\tnone\tmaybe\t14601\t\t\t\n", "EXPECT:2: expect is not code, nocode or either"},
};

class AccuracyInput : public testing::TestWithParam<input_case> {};

TEST_P(AccuracyInput, ReadsOrRefuses) {
  const input_case& c = GetParam();
  nuvtest::temp_dir dir;
  nuvtest::write_file(dir.file("list.tsv"), c.list);
  nuvtest::write_file(dir.file("expect.tsv"), c.expect);
  std::vector<accuracy_record> records;
  std::string error = read_accuracy_input(dir.file("list.tsv"), dir.file("expect.tsv"), &records);
  // The messages hold paths inside a temporary directory, so these are replaced by the fixed words
  // LIST and EXPECT before the comparison.
  for (const auto& [name, path] : {std::pair{"LIST", "list.tsv"}, std::pair{"EXPECT", "expect.tsv"}}) {
    if (const std::size_t at = error.find(dir.file(path)); at != std::string::npos) {
      error.replace(at, dir.file(path).size(), name);
    }
  }
  EXPECT_EQ(error, c.error);
  if (c.error.empty()) {
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].lines, (std::vector<std::string>{"123 MAIN ST", "ROCHESTER NY 14601"}));
  } else {
    EXPECT_TRUE(records.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, AccuracyInput, testing::ValuesIn(kInputCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The firm and the name go to the name part as the batch program sends
// them, never into the address lines, where the engine would take the
// firm's words for unused delivery words.
TEST(AccuracyInput, FirmAndNameFormTheNamePart) {
  struct row_case {
    std::string name, firm, part;
  };
  // With one part given the "::" stays, so its side tells a firm (before) from a name (after);
  // with neither, the part is empty. SMITH & SONS comes back in double quotes, JOHNSON ACCOUNTING
  // without.
  for (const row_case& c : {row_case{"", "", ""}, row_case{"", "JOHNSON ACCOUNTING", "JOHNSON ACCOUNTING::"},
                            row_case{"MARY JONES", "", "::MARY JONES"},
                            row_case{"MARY JONES", "SMITH & SONS", "\"SMITH & SONS\"::MARY JONES"}}) {
    nuvtest::temp_dir dir;
    nuvtest::write_file(dir.file("list.tsv"),
                        kListHead + "1\t" + c.name + "\t" + c.firm + "\t9156 HICKORY LOOP\t\tHOLTSVILLE\tNY\t00501\n");
    nuvtest::write_file(dir.file("expect.tsv"), kExpectHead + "1\tnone\tcode\t00501\t1037\t56\tY\n");
    std::vector<accuracy_record> records;
    ASSERT_EQ(read_accuracy_input(dir.file("list.tsv"), dir.file("expect.tsv"), &records), "");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, c.part) << c.firm;
    // The ZIP is kept as text, so 00501 keeps its leading zeros, and the empty address2 adds no
    // line.
    EXPECT_EQ(records[0].lines, (std::vector<std::string>{"9156 HICKORY LOOP", "HOLTSVILLE NY 00501"})) << c.firm;
  }
}

// The program refuses a list and expectation whose ids differ before it
// reaches any server.
TEST(AccuracyProgram, RefusesDifferingIds) {
  nuvtest::temp_dir dir;
  nuvtest::write_file(dir.file("list.tsv"), kInputCases[1].list);
  nuvtest::write_file(dir.file("expect.tsv"), kInputCases[1].expect);
  const nuvtest::program_result r =
      nuvtest::run_program({nuvtest::build_dir() + "/tools/accuracy/accuracy", "--list", dir.file("list.tsv"),
                            "--expect", dir.file("expect.tsv"), "--server", "127.0.0.1:1"});
  // Exit code 1 marks refused input, where a wrong command line gives 2; the empty stdout shows
  // that no report was printed.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "accuracy: " + dir.file("list.tsv") + ":2: the id 1 differs from the expectation's 2\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
