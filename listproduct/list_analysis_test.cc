/*
 * Runs the exported analysis functions on small lists written into a temporary install root and
 * compares their outputs, messages and logs. The parameterised cases cover the choice between
 * fixed and delimited lists and the size limits; single tests cover the error log, progress
 * reports and truncation. The display tests first count a list, since the analysis is process-wide
 * state, and the delimited ones also call orvxSnf before they scroll. The fixture resets that
 * state around each test.
 */
#include "listproduct/list_analysis.h"

#include <gtest/gtest.h>

#include <string>

#include "listproduct/listproduct_testing.h"
#include "listproduct/progress_hook.h"
#include "listproduct/record_display.h"

namespace {

// The values -1 and "?" equal the starting values of count_result, so expecting them proves that
// orvxCnt left an output unwritten.
struct CountCase {
  const char* name;
  std::string list;
  const char* message;
  int32_t records;
  int32_t record_length;  // -1: not set (a delimited list)
  int32_t min_fields;     // -1: not set (a fixed-field list)
  int32_t max_fields;
  int32_t quoted;
  const char* qualifier;
  const char* delimiter;
};

// Builds n one-letter fields with n - 1 commas: fields(3) is F,F,F.
std::string fields(int n) {
  std::string line = "F";
  for (int i = 1; i < n; ++i) line += ",F";
  return line;
}

// Delimited cases use lines of unequal length, as equal ones would be taken for fixed-field. In
// the tie case the lines hold 2 + 3 tabs and 2 + 3 commas, and splitting at commas gives 3 and 4
// fields.
const CountCase kCounts[] = {
    {"OneRecordIsFixedField", "JOHN SMITH,12 MAIN ST\r\n", "", 1, 21, -1, -1, -1, "?", "?"},
    {"EqualLengthsAreFixedField", "AAAA\r\nBBBB\nCCCC", "", 3, 4, -1, -1, -1, "?", "?"},
    {"FiveTabsAndFiveCommasMeanComma", "A\tB\tC,D,E\r\nAA\tB\tC\tD,E,F,G\r\n", "", 2, 0, 3, 4, 0, "", ","},
    {"MoreTabsMeanTab", "A\tB\tC\r\nAA\tB,C\r\n", "", 2, 0, 2, 3, 0, "", "\t"},
    {"UnquotedFileHasNoQualifier", "A,B\r\nCC,D\r\n", "", 2, 0, 2, 2, 0, "", ","},
    // "A", then "CC" and the empty field at the end of the second line.
    {"QuotedFieldsAreCounted", "\"A\",B\r\n\"CC\",\"\"\r\n", "", 2, 0, 2, 2, 3, "\"", ","},
    {"Fields513", fields(513) + "\r\nF,F\r\n", "ERROR: address columns > 512", -1, -1, -1, -1, -1, "?", "?"},
    {"Fields512", fields(512) + "\r\nF,F\r\n", "", 2, 0, 2, 512, 0, "", ","},
    {"RecordOver8192", std::string(8191, 'X') + "\r\nA\r\n", "ERROR: address record > 8192", -1, -1, -1, -1, -1, "?",
     "?"},
};

class CountList : public ListAnalysisTest, public testing::WithParamInterface<CountCase> {};

TEST_P(CountList, ReportsTheKindOfFile) {
  const CountCase& c = GetParam();
  const count_result r = count(write_list("list.csv", c.list));
  EXPECT_EQ(r.message, c.message);
  EXPECT_EQ(r.records, c.records);
  EXPECT_EQ(r.record_length, c.record_length);
  EXPECT_EQ(r.min_fields, c.min_fields);
  EXPECT_EQ(r.max_fields, c.max_fields);
  EXPECT_EQ(r.quoted, c.quoted);
  EXPECT_EQ(r.qualifier, c.qualifier);
  EXPECT_EQ(r.delimiter, c.delimiter);
}

INSTANTIATE_TEST_SUITE_P(Lists, CountList, testing::ValuesIn(kCounts),
                         [](const auto& info) { return std::string(info.param.name); });

// Both bad records have a quote inside an unquoted field, at index 1 and index 3, hence bytes 2
// and 4. The good records around them show that reading goes on after an error and that the field
// counts come from accepted records.
TEST_F(ListAnalysisTest, TwoBadRecordsGiveTwoLogEntriesAndTheHint) {
  const std::string list = "\"A\",B\r\nA\"B,C\r\n\"OK\",D\r\nE,F\"G\r\n";
  const count_result r = count(write_list("list.csv", list));
  EXPECT_EQ(r.message, "ERROR: To see the log Menu->Logs->CSV Errors");
  EXPECT_EQ(nuvtest::read_file(dir_.file("log/csv_verify.log")),
            "ERROR: CSV record=2 byte=2\nA\"B,C\n\nERROR: CSV record=4 byte=4\nE,F\"G\n\n");
  EXPECT_EQ(r.min_fields, 2);
  EXPECT_EQ(r.max_fields, 2);
}

// errno 2 is ENOENT; the same text must reach both the caller and the log.
TEST_F(ListAnalysisTest, MissingListIsAnOpenFailure) {
  const count_result r = count(dir_.file("none.csv"));
  EXPECT_EQ(r.message, "ERROR: address list (" + dir_.file("none.csv") + ") open failure errno = 2");
  EXPECT_NE(log().find(r.message), std::string::npos);
}

TEST_F(ListAnalysisTest, CountReportsProgressInBytes) {
  std::vector<std::pair<std::int64_t, std::int64_t>> seen;
  const list_progress_hook previous =
      set_list_progress_hook([&](std::int64_t done, std::int64_t total) { seen.emplace_back(done, total); });
  count(write_list("list.csv", "A,B\r\nCC,D\r\n"));
  // The hook refers to the local vector, so it is taken out before an assertion can leave the
  // test.
  set_list_progress_hook(previous);
  ASSERT_FALSE(seen.empty());
  // The lines take 5 and 6 bytes with their line ends, so the last report is 11 of 11.
  EXPECT_EQ(seen.back(), (std::pair<std::int64_t, std::int64_t>{11, 11}));
}

TEST_F(ListAnalysisTest, TruncateCutsOrCreates) {
  const std::string path = write_list("cut.txt", "something");
  EXPECT_EQ(orvxTruncate(path.c_str()), 0);
  EXPECT_EQ(nuvtest::read_file(path), "");
  EXPECT_EQ(orvxTruncate(dir_.file("new.txt").c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.file("new.txt")));
  // The result is 0 even where the file cannot be created.
  EXPECT_EQ(orvxTruncate(dir_.file("no/such/folder").c_str()), 0);
}

// The display of records.
class ScrollTest : public ListAnalysisTest {
 protected:
  // The output buffers are members and keep their contents between calls, so a test can see
  // whether a failed call clears them.
  int scroll(int32_t record, const char* roles, const char* lengths) {
    return orvxScroll("", &record, roles, lengths, key_, names_, address_);
  }
  char key_[ORVX_KEY_SIZE] = {};
  char names_[ORVX_NAMES_SIZE] = {};
  char address_[ORVX_ADDRESS_SIZE] = {};
};

TEST_F(ScrollTest, DelimitedRecordInItsRoles) {
  const std::string path = write_list("list.csv",
                                      "K1,JOHN  SMITH,,12 MAIN ST,,,ALBANY,NY,12207\r\n"
                                      "K2,MARY JONES,ACME INC,1 OAK AVE,APT 2,,ROCHESTER,NY,14604\r\n");
  ASSERT_EQ(count(path).message, "");
  char out[16384];
  ASSERT_EQ(orvxSnf(path.c_str(), out), 0);
  // Column n takes role n here. Empty columns leave no blank lines in the output, and the double
  // blank in the first name shrinks to one.
  const char* roles = "1\t2\t3\t4\t5\t6\t7\t8\t9";
  ASSERT_EQ(scroll(1, roles, ""), 0);
  EXPECT_STREQ(key_, "K1");
  EXPECT_STREQ(names_, "JOHN SMITH");
  EXPECT_STREQ(address_, "12 MAIN ST\r\nALBANY NY 12207");
  ASSERT_EQ(scroll(2, roles, ""), 0);
  EXPECT_STREQ(names_, "MARY JONES\r\nACME INC");
  EXPECT_STREQ(address_, "1 OAK AVE\r\nAPT 2\r\nROCHESTER NY 14604");
  // The list has two records, so record 3 is refused and the key of record 2 must be gone.
  EXPECT_EQ(scroll(3, roles, ""), -1);
  EXPECT_STREQ(key_, "");
}

TEST_F(ScrollTest, NameOverflowColumns) {
  const std::string half(127, 'N');
  const std::string path = write_list("list.csv", "1,  A   B ,,C\r\n2," + half + ",," + half + "X\r\n");
  ASSERT_EQ(count(path).message, "");
  char out[16384];
  ASSERT_EQ(orvxSnf(path.c_str(), out), 0);
  // Role -1 for the name turns the lengths text into a list of columns, 2:3:4, whose values are
  // joined with single blanks.
  ASSERT_EQ(scroll(1, "1\t-1\t0\t0\t0\t0\t0\t0\t0", "2:3:4"), 0);
  EXPECT_STREQ(names_, "A B C");
  // 127 + 1 + 128 = 256 characters.
  ASSERT_EQ(scroll(2, "1\t-1\t0\t0\t0\t0\t0\t0\t0", "2:3:4"), 0);
  EXPECT_STREQ(names_, "NAME_OVERFLOW");
}

TEST_F(ScrollTest, NameOverflowJustBelowTheLimit) {
  const std::string values[] = {std::string(127, 'N'), std::string(127, 'M')};
  // 127 + 1 + 127 makes 255 characters, the longest text that still passes.
  EXPECT_EQ(name_overflow_text("1:2", values, 2).size(), 255u);
}

TEST_F(ScrollTest, FixedFieldRecordByPositions) {
  const std::string path = write_list("list.txt", "0001JOHN SMITH  12207\r\n0002MARY JONES  14604\r\n");
  ASSERT_EQ(count(path).record_length, 21);
  // For a fixed-field list the roles are start positions counted from 1 and the second text gives
  // the lengths: key 1 to 4, name 5 to 16, ZIP 17 to 21. A 0 leaves a role unused.
  ASSERT_EQ(scroll(1, "1\t5\t0\t0\t0\t0\t0\t0\t17", "4\t12\t0\t0\t0\t0\t0\t0\t5"), 0);
  EXPECT_STREQ(key_, "0001");
  EXPECT_STREQ(names_, "JOHN SMITH");
  EXPECT_STREQ(address_, "12207");
  ASSERT_EQ(scroll(2, "1\t5\t0\t0\t0\t0\t0\t0\t17", "4\t12\t0\t0\t0\t0\t0\t0\t5"), 0);
  EXPECT_STREQ(key_, "0002");
}

}  // namespace
