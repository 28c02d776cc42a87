// The EWS table load, each test on a database of its own.
#include "refdata/ews_load.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fault.h"
#include "refdata/amsii_open.h"
#include "refdata/amsii_query.h"
#include "refdata/amsii_settings.h"
#include "refdata/amsii_test_support.h"

namespace {

using amsii_test::amsii_env;
using amsii_test::scoped_universe;

// One 89-byte EWS record.
std::string record(const std::string& zip, const std::string& pre, const std::string& name, const std::string& sfx,
                   const std::string& post) {
  // Starts from blanks, so an empty argument leaves its field blank and the load turns it into \N.
  // Each replace puts in as many characters as it takes out, which keeps the record at 89 bytes as
  // long as the values fit their fields.
  std::string r(89, ' ');
  r.replace(0, zip.size(), zip);
  r.replace(5, pre.size(), pre);
  r.replace(7, name.size(), name);
  r.replace(35, sfx.size(), sfx);
  r.replace(39, post.size(), post);
  return r;
}

// The text must begin with 'C', or the load takes the record for a street.
std::string header(const std::string& text) {
  std::string r(89, ' ');
  r.replace(0, text.size(), text);
  return r;
}

// 59 characters long, so the log line shows whether the description is cut: its 51 characters end
// with the blank before UNIVERSE.
const std::string kHeaderText = "CEWS 2025-01 TEST FILE OF NEW STREETS FOR THE TEST UNIVERSE";
// Fills the name field to its last byte, so a wrong size or offset would lose a letter or take in
// a byte of the suffix.
const std::string kLongName = "ABCDEFGHIJKLMNOPQRSTUVWXYZAB";  // 28 characters

// Three street records and a header.
std::string three_records() {
  return header(kHeaderText) + record("78702", "", "NEWCOMB", "LN", "") + record("14224", "N", "SENECA CREEK", "RD", "W") +
         record("10001", "", kLongName, "", "");
}

class EwsLoad : public testing::Test {
 protected:
  EwsLoad() : db_(amsii_test::small_universe(), amsii_test::current_version()), env_(db_.name()) {}
  void SetUp() override { env_.connect(); }
  // Runs a counting query and returns its number. The SQL is passed through "%s" so that a percent
  // sign in it is not read as a format.
  int count(const char* sql) {
    EXPECT_GT(amsii_statement("%s", sql), 0);
    return CountAMSII("fx()", nullptr);
  }
  // Declared before env_, which is built from its name; members are initialized in the order of
  // declaration and destroyed in reverse.
  scoped_universe db_;
  amsii_env env_;
};

TEST_F(EwsLoad, LoadsTheStreetsAndLogsTheirCount) {
  nuvtest::write_file(ews_file_path(), three_records());
  EXPECT_EQ(load_ews(), 3) << env_.log();
  EXPECT_NE(env_.log().find("*** EWS 3 records (" + kHeaderText.substr(0, 51) + ") ***"), std::string::npos)
      << env_.log();
  // Compares the file byte by byte: the header leaves no line, blank fields are \N, and trailing
  // blanks are gone.
  EXPECT_EQ(nuvtest::read_file(ews_load_file_path()),
            "78702\t\\N\tNEWCOMB\tLN\t\\N\r\n14224\tN\tSENECA CREEK\tRD\tW\r\n10001\t\\N\t" + kLongName + "\t\\N\t\\N\r\n");
}

// IS NULL would not match an empty string, so this checks that the server reads \N as NULL and not
// as text.
TEST_F(EwsLoad, BlankFieldsAreNullAndANameOf28CharactersIsWhole) {
  nuvtest::write_file(ews_file_path(), three_records());
  ASSERT_EQ(load_ews(), 3);
  EXPECT_EQ(count("SELECT count(*) FROM ews WHERE zp5='78702' AND prd IS NULL AND str='NEWCOMB' AND sfx='LN' "
                  "AND psd IS NULL"),
            1);
  EXPECT_EQ(count("SELECT count(*) FROM ews WHERE zp5='14224' AND prd='N' AND str='SENECA CREEK' AND psd='W'"), 1);
  EXPECT_EQ(count(("SELECT count(*) FROM ews WHERE str='" + kLongName + "' AND sfx IS NULL").c_str()), 1);
}

// Without the DELETE before the bulk load the second result would be 6.
TEST_F(EwsLoad, ASecondLoadDoesNotDoubleTheRows) {
  nuvtest::write_file(ews_file_path(), three_records());
  ASSERT_EQ(load_ews(), 3);
  EXPECT_EQ(load_ews(), 3);
  EXPECT_EQ(count("SELECT count(*) FROM ews"), 3);
}

// The file has 89 + 89 + 7 = 185 bytes: a header, one street record and a rest too short to be a
// record. One row is left.
TEST_F(EwsLoad, AShortRestAndHeaderRecordsAreNotLoaded) {
  nuvtest::write_file(ews_file_path(), header("C SECOND HEADER") + record("10001", "", "A", "", "") + "10001 B");
  EXPECT_EQ(load_ews(), 1);
  EXPECT_NE(env_.log().find("*** EWS 1 records (C SECOND HEADER"), std::string::npos) << env_.log();
}

// The record holds one backslash. The query needs four in the source: C++ makes two of them, and
// the SQL literal makes one.
TEST_F(EwsLoad, ABackslashInANameIsLoadedAsData) {
  nuvtest::write_file(ews_file_path(), record("10001", "", "O\\BRIEN", "", ""));
  ASSERT_EQ(load_ews(), 1);
  EXPECT_EQ(count("SELECT count(*) FROM ews WHERE str='O\\\\BRIEN'"), 1);
}

// No input file is written here. The 2 in the expected text is errno ENOENT, and the code -2 shows
// that the table step before it passed.
TEST_F(EwsLoad, AMissingFileFailsWithItsStepCode) {
  EXPECT_EQ(load_ews(), kEwsOpenFailed);
  EXPECT_NE(env_.log().find("*** ERROR -2 *** fx() ***\nFATAL: fopen() 2 on " + ews_file_path() + "\n"),
            std::string::npos)
      << env_.log();
}

// nth picks the call of op that fails, counted from 1 while the fault is in scope.
struct FaultCase {
  const char* name;
  platform::sys_op op;
  int nth;
  int result;
};
// The numbers follow the order of calls in load_ews: the first open is the input file, the second
// the load file. Another open or allocation ahead of these would shift them.
const FaultCase kFaultCases[] = {
    {"InputNotOpened", platform::sys_op::open, 1, kEwsOpenFailed},
    {"NoMemory", platform::sys_op::alloc, 1, kEwsNoMemory},
    {"LoadFileNotCreated", platform::sys_op::open, 2, kEwsWriteFailed},
};

class EwsLoadFault : public EwsLoad, public testing::WithParamInterface<FaultCase> {};

// The second input holds a single record, so a load that went through by mistake would leave 1 row
// and not 3.
TEST_P(EwsLoadFault, FailsAndLeavesTheTableAsItWas) {
  nuvtest::write_file(ews_file_path(), three_records());
  ASSERT_EQ(load_ews(), 3);
  nuvtest::write_file(ews_file_path(), record("10001", "", "ONLY", "", ""));
  {
    // The inner block ends the fault before the rows are counted.
    platform::scoped_fault fault(GetParam().op, GetParam().nth);
    EXPECT_EQ(load_ews(), GetParam().result);
  }
  EXPECT_EQ(count("SELECT count(*) FROM ews"), 3);
}

INSTANTIATE_TEST_SUITE_P(Faults, EwsLoadFault, testing::ValuesIn(kFaultCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The load before it shows that LOCAL INFILE works on this connection, so the second statement
// fails because of its path. Its line is well formed and would add a row if it were read.
TEST_F(EwsLoad, TheServerMayReadNoOtherClientFile) {
  nuvtest::write_file(ews_file_path(), three_records());
  ASSERT_EQ(load_ews(), 3);
  const std::string other = env_.dir().file("other.txt");
  nuvtest::write_file(other, "99999\t\\N\tSECRET\t\\N\t\\N\r\n");
  EXPECT_NE(ExecAMSII(("LOAD DATA LOCAL INFILE '" + other + "' INTO TABLE ews").c_str()), 0);
  EXPECT_EQ(count("SELECT count(*) FROM ews"), 3);
}

// No input file exists, so load_ews fails inside the open. The environment is not connected first,
// because OpenAMSII is what is tested.
TEST(EwsOpen, AFailedLoadFailsTheOpen) {
  scoped_universe db(amsii_test::small_universe(), amsii_test::current_version());
  amsii_env env(db.name());
  EXPECT_EQ(OpenAMSII("", env.host_text().c_str(), kServiceEws, 0, 0), kOpenAmsiiEws);
  EXPECT_NE(env.log().find("*** ERROR -4 *** OpenAMSII() ***\nFATAL: load_ews() failure\n"), std::string::npos)
      << env.log();
  EXPECT_EQ(ews_available(), 0);
}

TEST(EwsOpen, ALoadedTableMakesEwsAvailable) {
  scoped_universe db(amsii_test::small_universe(), amsii_test::current_version());
  amsii_env env(db.name());
  nuvtest::write_file(ews_file_path(), three_records());
  EXPECT_EQ(OpenAMSII("", env.host_text().c_str(), kServiceEws, 0, 0), kOpenAmsiiOk) << env.log();
  EXPECT_EQ(ews_available(), kServiceEws);
}

}  // namespace
