// The results review in both modes, its result numbers and the result code
// field of a corrected record.
#include "listproduct/review_exports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "listproduct/product_test_support.h"
#include "listproduct/review_result.h"
#include "listproduct/review_rotation.h"

namespace {

using nuvtest::read_file;
using nuvtest::write_file;
using orvx_test::list_fields;
using orvx_test::list_line;

// One result code field and the number review_result must return for it. Most rows name the
// library's constant instead of a literal, so renumbering a constant leaves those rows valid.
struct ResultCase {
  const char* name;
  const char* field;
  int result;
};
// The rows work as contrasts: the code alone does not settle the result, the word after it does.
// "2pn NDEL" and "2pn SKIPPED" share a code but differ in result, as do "3ps M=1" and "3ps
// SKIPPED". A name that is not recognised after 1ps counts as skipped, not as an error, and a
// coded field and an empty one both stay out of the review.
constexpr ResultCase kResults[] = {
    {"city_observation", "0nz CITY", 0},
    {"matched_observation", "1ps MATCHED M=1", 29},
    {"unknown_observation", "1ps NOT_A_NAME", kResultSkipped},
    {"skipped_against_ndel", "2pn SKIPPED M=1", kResultSkipped},
    {"ndel", "2pn NDEL M=1", kResultNoDelivery},
    {"dpv_invalid", "3ps M=1 Q=S", kResultDpvInvalid},
    {"dpv_skipped", "3ps SKIPPED", kResultSkipped},
    {"coded", "4av M=1 Q=S", kNotForReview},
    {"empty", "", kNotForReview},
};
class ReviewResult : public testing::TestWithParam<ResultCase> {};
TEST_P(ReviewResult, FromTheResultCodeField) { EXPECT_EQ(review_result(GetParam().field), GetParam().result); }
// The row's name becomes part of the test's name. GoogleTest accepts letters, digits and
// underscores there and refuses duplicates within a suite, so a new row needs a unique name of
// that form.
INSTANTIATE_TEST_SUITE_P(Fields, ReviewResult, testing::ValuesIn(kResults),
                         [](const auto& i) { return std::string(i.param.name); });

// The inputs of one orvxEnhanceDiagnostic call and the whole field expected from them. services is
// a set of bits: in the rows below 0x40 goes with the L= part, 0x20 with RDI, and 0x10 with E= and
// C=.
struct DiagnosticCase {
  const char* name;
  int32_t services;
  const char *dpv, *dpv2, *m, *q, *f, *r, *d, *elot;
  const char* field;
};
// The leading code follows the two flags: dpv "Y" gives 4av, "N" with dpv2 "Y" gives 6an, and two
// empty flags give 7aa. F=, R= and D= are written even when their input is empty, while the later
// parts appear by service bit or by the content of q. With 0x40 set, "S..92" gives L=S92, "S.L92"
// gives L=N00, and "S 92", which has no point, gives no L= at all. An elot of "0042AC001" is split
// into 0042A and C001.
constexpr DiagnosticCase kDiagnostics[] = {
    {"confirmed", 0, "Y", "", "1", "S", "ABCF1", "C001", "42", "", "4av M=1 Q=S F=F1 R=C001 D=42"},
    {"second_flag", 0, "N", "Y", "1", "S", "ABCF1", "", "", "", "6an M=1 Q=S F=F1 R= D="},
    {"neither_flag", 0, "", "", "1", "S", "", "", "", "", "7aa M=1 Q=S F= R= D="},
    {"lacs_s92", 0x40, "Y", "", "1", "S..92", "", "", "", "", "4av M=1 Q=S..92 F= R= D= L=S92"},
    {"lacs_l_first", 0x40, "Y", "", "1", "S.L92", "", "", "", "", "4av M=1 Q=S.L92 F= R= D= L=N00"},
    {"lacs_without_point", 0x40, "Y", "", "1", "S 92", "", "", "", "", "4av M=1 Q=S 92 F= R= D="},
    {"rdi_and_suite", 0x20, "Y", "", "1", "HxGH", "", "", "", "", "4av M=1 Q=HxGH F= R= D= RDI S=A"},
    {"suite_default", 0, "Y", "", "1", "H D", "", "", "", "", "4av M=1 Q=H D F= R= D= S=00"},
    {"elot", 0x10, "Y", "", "1", "S", "", "", "", "0042A", "4av M=1 Q=S F= R= D= E=0042A C="},
    {"elot_and_carrier", 0x10, "Y", "", "1", "S", "", "", "", "0042AC001", "4av M=1 Q=S F= R= D= E=0042A C=C001"},
};
class EnhanceDiagnostic : public testing::TestWithParam<DiagnosticCase> {};
TEST_P(EnhanceDiagnostic, BuildsTheField) {
  const DiagnosticCase& c = GetParam();
  char out[kReviewTextSize];
  ASSERT_EQ(orvxEnhanceDiagnostic(out, &c.services, c.dpv, c.dpv2, c.m, c.q, c.f, c.r, c.d, c.elot), 0);
  EXPECT_STREQ(out, c.field);
}
INSTANTIATE_TEST_SUITE_P(Inputs, EnhanceDiagnostic, testing::ValuesIn(kDiagnostics),
                         [](const auto& i) { return std::string(i.param.name); });

// A fetched list in $NUV_ROOT/OV_out/OID of a temporary root.
class FileReview : public testing::Test {
 protected:
  FileReview() : root_("NUV_ROOT", dir_.path()) {}
  // An open review outlives the fixture, because the library holds it and not the test. Without
  // this reset a test that ends with a review open, as SummaryAndSteps does, would make the next
  // init return -1.
  void TearDown() override { orvxEnhanceReset(); }
  std::string path(const std::string& name) const { return dir_.file("OV_out/5/" + name); }
  bool exists(const std::string& name) const {
    struct stat st;
    return stat(path(name).c_str(), &st) == 0;
  }
  // EEXIST is accepted so that a test may write its list more than once. A failing ASSERT leaves
  // this helper only, not the test that called it.
  void write_list(const std::string& text) {
    ASSERT_EQ(mkdir(dir_.file("OV_out").c_str(), 0777) == 0 || errno == EEXIST, true);
    ASSERT_EQ(mkdir(dir_.file("OV_out/5").c_str(), 0777) == 0 || errno == EEXIST, true);
    write_file(path("a_list.csv"), text);
  }
  // The list number 5 must match the folder name in path() and the number in the "already open"
  // text.
  int32_t init(int32_t count) {
    const int32_t oid = 5;
    return orvxEnhanceInit(&oid, &count, summary_);
  }
  // dir_ must stay declared before root_: members are constructed in this order, and root_ takes
  // its value from dir_.path(). Destruction runs the other way, so root_ is gone before the folder
  // is.
  nuvtest::temp_dir dir_;
  nuvtest::scoped_env root_;
  char summary_[kReviewTextSize] = {};
};

// Each line has 12 columns. Counting from 0, column 0 is the key, 1 the result code field and 6
// the last address line; the others hold filler such as v4_k1, which names its own column and
// record, so a misplaced column shows up in a failed comparison.
const std::string kNdel = list_line(list_fields(12, "k1", "2pn NDEL M=1", "CITY ST 12345"));
const std::string kSkipped = list_line(list_fields(12, "k2", "2pn SKIPPED", "CITY ST 12345"));
const std::string kCoded = list_line(list_fields(12, "k3", "4av M=1", "CITY ST 12345-6789"));
const std::string kDpv = list_line(list_fields(12, "k4", "3ps M=1", "CITY ST 12345"));
const std::string kNdel2 = list_line(list_fields(12, "k5", "2pn NDEL M=2", "TOWN ST 54321"));
// The order matters, since the tests address records by position from 0: NDEL at 0 and 4, skipped
// at 1, coded at 2 and DPV at 3.
const std::string kList = kNdel + kSkipped + kCoded + kDpv + kNdel2;

TEST_F(FileReview, SummaryAndSteps) {
  write_list(kList);
  ASSERT_EQ(init(5), 0);
  EXPECT_STREQ(summary_, "SKIPPED\t1\t45\r\nNDEL\t2\t46\r\nDPV Invalid\t1\t47\r\n");
  // position is both input and output. Starting from -1 the search finds record 0, from 0 it
  // passes over three records of other results to 4, and from 4 it finds nothing, which sets
  // position back to -1 and empties the address.
  int32_t position = -1, ndel = kResultNoDelivery;
  char address[kReviewAddressSize];
  EXPECT_STREQ(orvxEnhanceNext(&ndel, &position, address), "k1\r\nv2_k1\r\nv3_k1");
  EXPECT_EQ(position, 0);
  EXPECT_STREQ(address, "v4_k1\r\nv5_k1\r\nCITY ST 12345");
  EXPECT_STREQ(orvxEnhanceNext(&ndel, &position, address), "k5\r\nv2_k5\r\nv3_k5");
  EXPECT_EQ(position, 4);
  EXPECT_STREQ(orvxEnhanceNext(&ndel, &position, address), "");
  EXPECT_EQ(position, -1);
  EXPECT_STREQ(address, "");
  // The failed search left -1, so the position is set by hand. Prev then looks below record 4 and
  // finds the other NDEL record at 0.
  position = 4;
  EXPECT_STREQ(orvxEnhancePrev(&ndel, &position, address), "k1\r\nv2_k1\r\nv3_k1");
  // A second review of the same mode names the list already open.
  EXPECT_EQ(init(5), -1);
  EXPECT_STREQ(summary_, "FAILURE: List (5) already open");
}

// A list without a record for review still opens with 0. The caller learns that there is nothing
// to do from the empty summary, not from the return code.
TEST_F(FileReview, OnlyCodedRecordsGiveNothingToReview) {
  write_list(kCoded + kCoded);
  ASSERT_EQ(init(2), 0);
  EXPECT_STREQ(summary_, "");
  int32_t position = -1, ndel = kResultNoDelivery;
  char address[kReviewAddressSize];
  EXPECT_STREQ(orvxEnhanceNext(&ndel, &position, address), "");
  EXPECT_EQ(position, -1);
}

// The count passed to init must equal the five records of kList. Claiming 6 or 4 gives different
// codes, and a negative count has a code and text of its own.
struct CountCase {
  const char* name;
  int32_t count;
  int32_t rc;
  const char* text_start;
};
constexpr CountCase kCounts[] = {
    {"too_few", 6, -11, "FAILURE: address list ("},
    {"too_many", 4, -5, "FAILURE: address list ("},
    {"negative", -1, -2, "FAILURE: malloc("},
};
class FileReviewCount : public FileReview, public testing::WithParamInterface<CountCase> {};
TEST_P(FileReviewCount, RefusesAndCloses) {
  write_list(kList);
  EXPECT_EQ(init(GetParam().count), GetParam().rc);
  // rfind with a start position of 0 can match at the beginning only, so this is a prefix test;
  // the rest of the message is left open.
  EXPECT_EQ(std::string(summary_).rfind(GetParam().text_start, 0), 0u) << summary_;
  EXPECT_EQ(init(5), 0);  // the failed review was closed
}
INSTANTIATE_TEST_SUITE_P(Counts, FileReviewCount, testing::ValuesIn(kCounts),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(FileReview, SavesAndRotatesTheVersions) {
  write_list(kList);
  char text[kReviewTextSize];
  ASSERT_EQ(init(5), 0);
  // A save with no correction returns 102 and still ends the review, which the 101 of the second
  // call shows: by then no review is open.
  EXPECT_EQ(orvxEnhanceSave(text), 102);  // nothing corrected: closed
  EXPECT_EQ(orvxEnhanceSave(text), 101);

  ASSERT_EQ(init(5), 0);
  const int32_t first = 0;
  // The four address texts go to columns 4 to 7 and the last text to the result code field, column
  // 1. The empty first text therefore clears v4_k1, as the expected line below shows.
  ASSERT_EQ(orvxEnhance(&first, "", "1 MAIN ST", "CITY ST 12345-0001", "123450001C", "4av M=1 Q=S"), 0);
  ASSERT_EQ(orvxEnhanceSave(text), 0) << text;
  const std::string corrected =
      "k1,4av M=1 Q=S,v2_k1,v3_k1,,1 MAIN ST,CITY ST 12345-0001,123450001C,v8_k1,v9_k1,v10_k1,v11_k1\r\n";
  EXPECT_EQ(read_file(path("a_list.csv")), corrected + kSkipped + kCoded + kDpv + kNdel2);
  // On the first save no service copy exists, so the untouched list becomes a_list.svc.csv and no
  // backup is made.
  EXPECT_EQ(read_file(path("a_list.svc.csv")), kList);
  EXPECT_FALSE(exists("a_list.bck.csv"));
  EXPECT_FALSE(exists("a_list.tmp"));

  ASSERT_EQ(init(5), 0);
  const int32_t fourth = 3;
  // Without a routing code the address columns keep their old contents, and SKIPPED is put in
  // after the leading code: "3ps M=1" becomes "3ps SKIPPED M=1".
  ASSERT_EQ(orvxEnhance(&fourth, "", "", "", "", ""), 0);  // no routing code: skipped
  ASSERT_EQ(orvxEnhanceSave(text), 0) << text;
  EXPECT_EQ(read_file(path("a_list.csv")), corrected + kSkipped + kCoded +
                                               "k4,3ps SKIPPED M=1,v2_k4,v3_k4,v4_k4,v5_k4,CITY ST 12345,v7_k4,"
                                               "v8_k4,v9_k4,v10_k4,v11_k4\r\n" +
                                               kNdel2);
  // From the second save on, the list being replaced becomes the backup. It holds the first save's
  // correction but not the one just made, while the service copy still holds the fetched list.
  EXPECT_EQ(read_file(path("a_list.bck.csv")), corrected + kSkipped + kCoded + kDpv + kNdel2);
  EXPECT_EQ(read_file(path("a_list.svc.csv")), kList);
  EXPECT_FALSE(exists("a_list.bck.csv~"));

  // A third save keeps only the second save's list as the backup.
  ASSERT_EQ(init(5), 0);
  const int32_t last = 4;
  ASSERT_EQ(orvxEnhance(&last, "", "", "", "", ""), 0);
  ASSERT_EQ(orvxEnhanceSave(text), 0) << text;
  // "3ps SKIPPED" was first written by the second save, so finding it here shows that the older
  // backup was replaced.
  EXPECT_NE(read_file(path("a_list.bck.csv")).find("3ps SKIPPED"), std::string::npos);
  EXPECT_NE(read_file(path("a_list.csv")).find("2pn SKIPPED NDEL M=2"), std::string::npos);
  EXPECT_FALSE(exists("a_list.bck.csv~"));
}

TEST_F(FileReview, CorrectionsOutsideTheListAreRefused) {
  write_list(kList);
  ASSERT_EQ(init(5), 0);
  // The first two positions lie just outside the list, whose valid range is 0 to 4. The third is
  // inside it and is refused because of its result.
  for (int32_t position : {-1, 5, 2}) {  // 2 is a coded record, not for review
    EXPECT_EQ(orvxEnhance(&position, "", "a", "b", "c", "d"), -1) << position;
  }
}

class SqlReview : public orvx_test::ProductDbTest {
 protected:
  // This override replaces the base fixture's TearDown, so it has to call it. The review is reset
  // first, while the base fixture's setup is still in place.
  void TearDown() override {
    orvxEnhanceSQLReset();
    ProductDbTest::TearDown();
  }
};

TEST_F(SqlReview, CorrectionsAreWrittenAtOnce) {
  write_file(dir_.file("list.csv"), kList);
  const int32_t apr = 31, oid = 0, zero = 0, columns = 12;
  ASSERT_EQ(orvxLoadCsv(&apr, &oid, &zero, &zero, &zero, dir_.file("list.csv").c_str(), "n", "", "", &columns), 5);
  // A count of 0 is accepted here although the list holds five rows; the file review refuses a
  // count that differs from its records.
  const int32_t count = 0;
  char summary[kReviewTextSize];
  ASSERT_EQ(orvxEnhanceSQLInit(&apr, &count, summary), 0);
  EXPECT_STREQ(summary, "SKIPPED\t1\t45\r\nNDEL\t2\t46\r\nDPV Invalid\t1\t47\r\n");
  EXPECT_EQ(orvxEnhanceSQLInit(&apr, &count, summary), -1);
  EXPECT_STREQ(summary, "FAILURE: List (31) already open");
  int32_t position = -1, dpv = kResultDpvInvalid;
  char address[kReviewAddressSize];
  EXPECT_STREQ(orvxEnhanceSQLNext(&dpv, &position, address), "k4\r\nv2_k4\r\nv3_k4");
  EXPECT_STREQ(address, "v4_k4\r\nv5_k4\r\nCITY ST 12345");
  // The apostrophe in the street checks that the text is quoted for SQL; taken as it is, it would
  // end the string literal early.
  ASSERT_EQ(orvxEnhanceSQL(&position, "", "O'Neil Rd", "CITY ST 12345-0001", "123450001C", "4av M=1"), 0);
  // The row is read with no save call in between, so the correction must already be in the table.
  // SQL columns count from 1: f2 is the result code field and f5 to f8 are the four address texts.
  EXPECT_EQ(rows("SELECT f2, f5, f6, f7, f8 FROM " + table("ov_31") + " WHERE f1='k4'"),
            "4av M=1\t\tO'Neil Rd\tCITY ST 12345-0001\t123450001C\n");
  EXPECT_STREQ(orvxEnhanceSQLNext(&dpv, &position, address), "");  // handled
  EXPECT_EQ(orvxEnhanceSQLReset(), 0);
  const int32_t missing = 32;
  EXPECT_EQ(orvxEnhanceSQLInit(&missing, &count, summary), -2);
  EXPECT_STREQ(summary, "FAILURE: orvxEnhanceSQLInit() -- SEE Orvalis.log");
}

}  // namespace

namespace {

// The save's rotation when a step fails: the current list stays in place.
class Rotation : public testing::Test {
 protected:
  std::string file(const std::string& name) const { return dir_.file(name); }
  bool exists(const std::string& name) const {
    struct stat st;
    return stat(file(name).c_str(), &st) == 0;
  }
  nuvtest::temp_dir dir_;
};

TEST_F(Rotation, AnOldBackupThatCannotGoStopsTheSave) {
  write_file(file("a_list.csv"), "current");
  // The service copy has to exist: without one, as on a first save, the current list would become
  // the service copy and the backup would not be involved.
  write_file(file("a_list.svc.csv"), "service");
  write_file(file("a_list.bck.csv"), "previous");
  write_file(file("a_list.tmp"), "new");
  // The name the old backup would be moved to is taken by a folder. Neither unlink nor rmdir can
  // remove a folder that has a file in it, so the failure does not depend on permissions.
  ASSERT_EQ(mkdir(file("a_list.bck.csv~").c_str(), 0700), 0);  // a folder that holds a file: unlink fails
  write_file(file("a_list.bck.csv~/x"), "x");
  std::string text;
  EXPECT_EQ(rotate_review_save(dir_.path(), &text), kRotationDropOldest);
  EXPECT_EQ(text, "FAILURE: CLOSE all programs accessing " + file("a_list.bck.csv~") + ".");
  EXPECT_EQ(read_file(file("a_list.csv")), "current");
  EXPECT_EQ(read_file(file("a_list.bck.csv")), "previous");
}

// Whatever was moved before the missing a_list.tmp is noticed must be moved back: the current list
// and the backup end up with their old contents, and no a_list.bck.csv~ is left over.
TEST_F(Rotation, AMissingNewListPutsTheCurrentOneBack) {
  write_file(file("a_list.csv"), "current");
  write_file(file("a_list.svc.csv"), "service");
  write_file(file("a_list.bck.csv"), "previous");
  std::string text;  // no a_list.tmp
  EXPECT_EQ(rotate_review_save(dir_.path(), &text), kRotationMissing);
  EXPECT_EQ(text.rfind("FAILURE - " + file("a_list.csv") + " MISSING\r\n\r\nrename ", 0), 0u) << text;
  EXPECT_EQ(read_file(file("a_list.csv")), "current");
  EXPECT_EQ(read_file(file("a_list.bck.csv")), "previous");
  EXPECT_FALSE(exists("a_list.bck.csv~"));
}

}  // namespace
