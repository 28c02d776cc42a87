/*
 * Tests the name tables through their public functions, over small files written into the
 * fixture's folder. The tables are globals that keep their first load result, so a test writes its
 * files before the first lookup and needs the tables forgotten since the test before it. Lookups
 * are checked at the key length limits, and a table of cases covers load results together with the
 * logged text.
 */
#include "dedupe/name_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "dedupe/dedupe_testing.h"

namespace {

using NameTables = DedupeTest;

// JOHN lies between two other keys, so the list must start at the first of its three records and
// stop before MARY.
TEST_F(NameTables, NicknameListOfThreeRecords) {
  write_table("ddn.dat", table_records(nickname_layout, {{"BOB", "ROBERT"},
                                                         {"JOHN", "JACK"},
                                                         {"JOHN", "JOHNNY"},
                                                         {"JOHN", "JON"},
                                                         {"MARY", "MOLLY"}}));
  std::string list;
  EXPECT_EQ(nickname_list("JOHN", &list), 1);
  EXPECT_EQ(list, "::JACK::JOHNNY::JON::");
  // JOHNNY occurs only as a nickname, never as a key; the failed lookup must also empty the list
  // left by the call before.
  EXPECT_EQ(nickname_list("JOHNNY", &list), 0);
  EXPECT_EQ(list, "");
}

TEST_F(NameTables, SixteenCharacterFirstNameIsNeverNormalised) {
  write_table("ddf.dat", table_records(normalize_first_layout, {{"ABCDEFGHIJKLMNO", "ABE"}}));
  std::string fifteen = "ABCDEFGHIJKLMNO";
  // Its first 15 characters equal the stored key, so cutting the name to the key length would
  // wrongly find it.
  std::string sixteen = "ABCDEFGHIJKLMNOP";
  EXPECT_EQ(normalize_first(fifteen), 1);
  EXPECT_EQ(fifteen, "ABE");
  EXPECT_EQ(normalize_first(sixteen), 0);
  EXPECT_EQ(sixteen, "ABCDEFGHIJKLMNOP");
}

TEST_F(NameTables, TableFoundInTheOtherLetterCase) {
  write_table("DDL.DAT", table_records(normalize_last_layout, {{"SMYTH", "SMITH"}}));
  std::string last = "SMYTH";
  EXPECT_EQ(normalize_last(last), 1);
  EXPECT_EQ(last, "SMITH");
}

TEST_F(NameTables, FailedTableDisablesOnlyItself) {
  // The extra byte makes 32: one record of 31 and a remainder, which fails the size check.
  write_table("ddf.dat", table_records(normalize_first_layout, {{"JON", "JOHN"}}) + "X");
  write_table("ddl.dat", table_records(normalize_last_layout, {{"SMYTH", "SMITH"}}));
  EXPECT_EQ(init_normalize_first(), NAME_TABLE_SIZE);
  EXPECT_NE(log().find("FATAL: ro_normalize_first_cnt(1) * NORMALIZE_FIRST_REC_LEN(31) != ro_normalize_first_len(32)"),
            std::string::npos)
      << log();
  std::string first = "JON";
  EXPECT_EQ(normalize_first(first), 0);
  EXPECT_EQ(first, "JON");
  // The failure is kept for the run, even once the file is mended.
  write_table("ddf.dat", table_records(normalize_first_layout, {{"JON", "JOHN"}}));
  EXPECT_EQ(init_normalize_first(), NAME_TABLE_SIZE);
  std::string last = "SMYTH";
  EXPECT_EQ(normalize_last(last), 1);
}

// record_length is the length written to the file, which may differ from the one the table's
// layout expects.
struct LoadCase {
  const char* name;
  const char* file;     // written to bin, or null for none
  int record_length;    // bytes written: records of this length
  int records;
  int extra_bytes;
  int (*init)();
  int expected;
  const char* log_text;
};

// Three records of 12 bytes with a line end each make 39 bytes; 39 / 12 gives 3, and 3 * 12 = 36
// fails the size check. An empty file loads, whereas a missing one is an open error. Gender
// failures are logged under init_gender(), nickname failures under the file's path.
const LoadCase kLoads[] = {
    {"GenderMissing", nullptr, 12, 0, 0, &init_gender, NAME_TABLE_OPEN, "*** ERROR -1 *** init_gender() ***"},
    {"NicknameMissing", nullptr, 30, 0, 0, &init_nickname, NAME_TABLE_OPEN, "FATAL: fopen() "},
    {"DdfNotMultipleOf31", "ddf.dat", 31, 2, 5, &init_normalize_first, NAME_TABLE_SIZE,
     "ro_normalize_first_cnt(2) * NORMALIZE_FIRST_REC_LEN(31) != ro_normalize_first_len(67)"},
    {"GenderWithLineEnds", "gender.txt", 13, 3, 0, &init_gender, NAME_TABLE_SIZE,
     "FATAL: ro_gender_cnt(3) * GENDER_REC_LEN(12) != ro_gender_len(39)"},
    {"EmptyTableLoads", "ddl.dat", 41, 0, 0, &init_normalize_last, NAME_TABLE_OK, ""},
    {"WholeRecordsLoad", "ddn.dat", 30, 4, 0, &init_nickname, NAME_TABLE_OK, ""},
};

class NameTableLoad : public DedupeTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(NameTableLoad, ReportsTheFailingStep) {
  const LoadCase& c = GetParam();
  if (c.file != nullptr) {
    // The filler can be any byte, since loading checks the size and not the content.
    write_table(c.file, std::string(static_cast<std::size_t>(c.record_length * c.records + c.extra_bytes), 'A'));
  }
  EXPECT_EQ(c.init(), c.expected);
  if (*c.log_text != '\0') {
    EXPECT_NE(log().find(c.log_text), std::string::npos) << log();
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, NameTableLoad, testing::ValuesIn(kLoads),
                         [](const auto& info) { return std::string(info.param.name); });

// ALEXANDRIA fills the 10-byte key exactly, and one more letter is refused. JO is compared padded
// with blanks, so it does not match JOHN as a prefix.
TEST_F(NameTables, FirstNameTableKeysOfTenCharacters) {
  write_table("gender.txt", table_records(gender_layout, {{"ALEXANDRIA", "F"}, {"JOHN", "M"}, {"MARY", "F"}}));
  EXPECT_EQ(is_first_name("JOHN"), 1);
  EXPECT_EQ(is_first_name("ALEXANDRIA"), 1);
  EXPECT_EQ(is_first_name("ALEXANDRIAS"), 0);
  EXPECT_EQ(is_first_name("JO"), 0);
  EXPECT_EQ(is_first_name(""), 0);
}

}  // namespace
