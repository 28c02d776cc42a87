// SuiteLink on a database of its own with the SuiteLink tables, and
// slk.asc written by the writer.
#include "refdata/slk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "refdata/amsii_test_support.h"
#include "refdata/slk_writer.h"

namespace {

using amsii_test::amsii_env;
using amsii_test::scoped_universe;

// The shared database content. 123459000 stands twice in sl9 to reach the slk_nine error, and the
// list lengths 4, 3 and 4 are the counts that the open logs.
universe suitelink_universe() {
  universe u = amsii_test::small_universe();
  u.suitelink.dropped_words = {"THE", "INC", "LLC"};
  // ST translates twice: not translated.
  u.suitelink.translations = {{"CO", "COMPANY"}, {"INTL", "INTERNATIONAL"}, {"ST", "SAINT"}, {"ST", "STREET"}};
  u.suitelink.zip9 = {"123451234", "123452001", "123459000", "123459000"};
  return u;
}

// The writer reduces firm names with these tables and the reader with the database's, so both must
// hold the same words; otherwise the digests differ and nothing is found.
const slk_word_tables kTables = {{"THE", "INC", "LLC"},
                                 {{"CO", "COMPANY"}, {"INTL", "INTERNATIONAL"}, {"ST", "SAINT"}, {"ST", "STREET"}}};

// Thirteen rows make 286 bytes. GLOBEX and INTERNATIONAL share STE 300 so that two words can vote
// for one suite; ALPHA and BETA share both A1 and B1 so that the votes tie. WIDGETS and GADGETS
// lead to different suites.
const std::vector<slk_row> kRows = {
    {"123451234", "100", "THE ACME CO INC", "STE", "200"},
    {"123451234", "100", "GLOBEX", "STE", "300"},
    {"123451234", "100", "INTERNATIONAL", "STE", "300"},
    {"123451234", "100", "WIDGETS", "FL", "2"},
    {"123451234", "100", "GADGETS", "RM", "7"},
    {"123451234", "100", "ALPHA", "UNIT", "A1"},
    {"123451234", "100", "ALPHA", "UNIT", "B1"},
    {"123451234", "100", "BETA", "UNIT", "A1"},
    {"123451234", "100", "BETA", "UNIT", "B1"},
    {"123451234", "100", "ST MARY", "RM", "12"},
    {"123451234", "100", "A&B", "STE", "2  A"},
    {"123452001", "500", "INITECH", "", "1/2"},
    {"123459000", "100", "ACME CO", "STE", "1"},
};

class SlkData : public testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new scoped_universe(suitelink_universe(), amsii_test::current_version()); }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }
  SlkData() : env_(db_->name()) {}
  void SetUp() override { env_.connect(); }
  // The image is global to the process and would otherwise stay loaded for the next test.
  void TearDown() override { slk_close(); }

  std::string file() const { return env_.dir().file("slk.asc"); }
  void write(const std::vector<slk_row>& rows = kRows) {
    std::string error;
    ASSERT_TRUE(slk_write_file(file(), rows, kTables, {}, &error)) << error;
  }
  int open() { return slk_open(env_.dir().path().c_str(), "0124"); }

  static scoped_universe* db_;
  amsii_env env_;
};

scoped_universe* SlkData::db_ = nullptr;

TEST_F(SlkData, OpensTheTablesAndTheFile) {
  write();
  ASSERT_EQ(open(), kSlkOpenOk) << env_.log();
  EXPECT_NE(env_.log().find("SLN 4/3/4 records"), std::string::npos) << env_.log();
  EXPECT_TRUE(slk_is_open());
  EXPECT_EQ(slk_memory_bytes(), static_cast<int64_t>(22 * kRows.size()));
  slk_close();
  EXPECT_EQ(slk_memory_bytes(), 0);
  EXPECT_FALSE(slk_is_open());
}

TEST_F(SlkData, SplitsFiltersTranslatesAndSorts) {
  fcmn_word_list words;
  // THE and INC are dropped, INTL and CO translated, and the apostrophe splits MARY'S into MARY
  // and S. ST has two translations, so it stays, and sorting then gives the order expected.
  const int n = slk_xlt(words, "THE GLOBEX INTL CO, ST MARY'S INC");
  std::string all;
  for (int i = 0; i < n; ++i) all += std::string(i == 0 ? "" : " ") + words[i];
  EXPECT_EQ(all, "COMPANY GLOBEX INTERNATIONAL MARY S ST");
  EXPECT_EQ(slk_xlt(words, "THE INC, LLC"), 0);  // every word dropped
}

struct LookupCase {
  const char* name;
  const char* zip4;
  const char* primary;
  const char* firm;
  int result;
  const char* designator;
  const char* secondary;
};

class SlkLookup : public SlkData, public testing::WithParamInterface<LookupCase> {};

TEST_P(SlkLookup, FindsTheSuite) {
  const LookupCase& c = GetParam();
  write();
  ASSERT_EQ(open(), kSlkOpenOk) << env_.log();
  slk_suite suite;
  // Preset so that an expected "-" proves that slk_lookup left the suite unwritten.
  std::snprintf(suite.designator, sizeof suite.designator, "-");
  std::snprintf(suite.secondary, sizeof suite.secondary, "-");
  EXPECT_EQ(slk_lookup(c.zip4, c.primary, c.firm, &suite), c.result) << env_.log();
  EXPECT_STREQ(suite.designator, c.designator);
  EXPECT_STREQ(suite.secondary, c.secondary);
}

// GLOBEX INTL HOLDINGS has no record as a whole; GLOBEX and INTERNATIONAL each hit STE 300, which
// meets the threshold of 2 for three words. WIDGETS GADGETS gives two suites one hit each, below
// the threshold, so the tie check is not reached. ALPHA BETA gives A1 and B1 two hits each, and
// that tie finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Firms, SlkLookup,
    testing::Values(
        LookupCase{"WholeFirmName", "123451234", "100", "ACME CO", 1, "STE", "200"},
        LookupCase{"DroppedWordsAndTranslationApply", "123451234", "100", "THE ACME COMPANY, INC.", 1, "STE", "200"},
        LookupCase{"PrimaryPaddedTheSameWay", "123451234", "100       ", "ACME COMPANY", 1, "STE", "200"},
        LookupCase{"OtherPrimary", "123451234", "102", "ACME CO", 0, "-", "-"},
        LookupCase{"SingleWordHitsReachTheThreshold", "123451234", "100", "GLOBEX INTL HOLDINGS", 2, "STE", "300"},
        LookupCase{"TwoUnitsOnceEachIsATie", "123451234", "100", "WIDGETS GADGETS", 0, "-", "-"},
        LookupCase{"ThreeWordsNeedTwoHits", "123451234", "100", "WIDGETS TOOLS SUPPLY", 0, "-", "-"},
        LookupCase{"EqualHighestCountsTie", "123451234", "100", "ALPHA BETA", 0, "-", "-"},
        LookupCase{"TranslatedTwiceStaysAsItIs", "123451234", "100", "ST MARY", 1, "RM", "12"},
        LookupCase{"InnerBlanksSqueezed", "123451234", "100", "A & B", 1, "STE", "2 A"},
        LookupCase{"EmptyDesignator", "123452001", "500", "INITECH", 1, "", "1/2"},
        LookupCase{"AllWordsDropped", "123451234", "100", "THE INC", 0, "-", "-"},
        LookupCase{"NotInSl9", "123455555", "100", "ACME CO", 0, "-", "-"},
        LookupCase{"TwiceInSl9", "123459000", "100", "ACME CO", 0, "-", "-"},
        LookupCase{"ZipPlus4NotDigits", "12345-123", "100", "ACME CO", -1, "-", "-"},
        LookupCase{"ZipPlus4TooLong", "1234512345", "100", "ACME CO", -1, "-", "-"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(SlkData, FailuresAreLogged) {
  write();
  ASSERT_EQ(open(), kSlkOpenOk);
  slk_suite suite;
  // sl9 holds two rows for this ZIP+4, so the lookup stops before the file although ACME CO has a
  // record there.
  EXPECT_EQ(slk_lookup("123459000", "100", "ACME CO", &suite), 0);
  EXPECT_NE(env_.log().find("ERROR: slk_nine()"), std::string::npos) << env_.log();
  EXPECT_EQ(slk_lookup("1234A1234", "100", "ACME CO", &suite), -1);
  EXPECT_NE(env_.log().find("*** ERROR -1 *** slk_lookup() ***\nSLK emdp() failure -1"), std::string::npos);
}

// No record holds both words, so the single-word search runs. ALPHA brings 300 suites and BETA 300
// others; the list is full after 212 of BETA's and the 213th overflows it.
TEST_F(SlkData, MoreThan512SuitesOverflowTheList) {
  std::vector<slk_row> rows;
  for (int i = 0; i < 300; ++i) {
    rows.push_back({"123451234", "100", "ALPHA", "STE", std::to_string(i)});
    rows.push_back({"123451234", "100", "BETA", "STE", std::to_string(1000 + i)});
  }
  write(rows);
  ASSERT_EQ(open(), kSlkOpenOk);
  slk_suite suite;
  EXPECT_EQ(slk_lookup("123451234", "100", "ALPHA BETA", &suite), 0);
  EXPECT_NE(env_.log().find("ERROR: SLK_LIST overflow"), std::string::npos) << env_.log();
}

TEST_F(SlkData, OpenFailures) {
  // nth picks the call of op that fails; the cases with 0 run without a fault.
  struct Case {
    const char* name;
    std::string contents;  // of slk.asc; "-" none
    platform::sys_op op;
    int nth;
    int rc;
    const char* logged;
  };
  write();
  const std::string whole = nuvtest::read_file(file());
  // Moving the first record to the end keeps the size whole and breaks only the order.
  std::string unsorted = whole.substr(22) + whole.substr(0, 22);
  const Case cases[] = {
      {"NoFile", "-", platform::sys_op::open, 0, kSlkNotDetected,
       "*** slk_open() ***\nINFO: SuiteLINK data not detected"},
      {"NoMemory", whole, platform::sys_op::alloc, 1, kSlkNoMemory, "mem_request=286 fspec="},
      {"ReadFails", whole, platform::sys_op::read, 1, kSlkReadFailed,
       "*** ERROR -2 *** slk_open() ***\nFATAL: fread()"},
      {"NotWholeRecords", whole.substr(0, 30), platform::sys_op::open, 0, kSlkDamaged, "not a whole number of records"},
      {"NotInOrder", unsorted, platform::sys_op::open, 0, kSlkDamaged, "the records are not in order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.contents == "-") {
      std::filesystem::remove(file());
    } else {
      nuvtest::write_file(file(), c.contents);
    }
    {
      // In a scope of its own, so that the fault ends before the checks and the next case's file.
      platform::scoped_fault fault(c.op, c.nth, EIO);
      EXPECT_EQ(open(), c.rc);
    }
    EXPECT_NE(env_.log().find(c.logged), std::string::npos) << env_.log();
    EXPECT_FALSE(slk_is_open());
    EXPECT_EQ(slk_memory_bytes(), 0);
  }
}

TEST_F(SlkData, EmptyTablesMeanNoSuiteLink) {
  const scoped_universe empty(amsii_test::small_universe(), amsii_test::current_version());
  const amsii_env env(empty.name());
  env.connect();
  // The file is well formed, so the empty tables alone decide the result.
  write();
  EXPECT_EQ(slk_open(env_.dir().path().c_str(), "0124"), kSlkNotDetected);
  EXPECT_NE(env.log().find("INFO: SuiteLINK tables not detected"), std::string::npos) << env.log();
}

// Every cut inside a record is refused; random damage is refused or gives
// well-formed answers.
TEST_F(SlkData, DamagedFiles) {
  write();
  const std::string whole = nuvtest::read_file(file());
  // Starts at 0: an empty file is zero whole records and opens, and a shorter run of sorted
  // records is still sorted.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    nuvtest::write_file(file(), whole.substr(0, cut));
    EXPECT_EQ(open(), cut % 22 == 0 ? kSlkOpenOk : kSlkDamaged);
  }
  // The fixed seed repeats the same damage on each run.
  std::mt19937 rng(124);
  int opened = 0;
  for (int round = 0; round < 100; ++round) {
    std::string damaged = whole;
    // The mask is 1 to 255, never 0, so the byte is sure to change.
    damaged[rng() % damaged.size()] ^= static_cast<char>(1 + rng() % 255);
    nuvtest::write_file(file(), damaged);
    const int rc = open();
    ASSERT_TRUE(rc == kSlkOpenOk || rc == kSlkDamaged) << rc;
    // Damage in a suite field, or damage that keeps the digests in order, still opens; such files
    // go on to the lookup.
    if (rc != kSlkOpenOk) continue;
    ++opened;
    slk_suite suite;
    const int r = slk_lookup("123451234", "100", "ACME CO", &suite);
    // 0 if the damage hit this firm's digest, otherwise 1: the suite fields play no part in the
    // match.
    EXPECT_TRUE(r == 0 || r == 1) << r;
    EXPECT_LE(std::strlen(suite.designator), 4u);
    EXPECT_LE(std::strlen(suite.secondary), 8u);
  }
  EXPECT_GT(opened, 0);
}

TEST(SlkWriter, RefusesMalformedRows) {
  nuvtest::temp_dir dir;
  // Each row breaks one rule: a ZIP+4 of 8 digits, a primary of 11 characters, a designator of 5,
  // a secondary of 9, and a firm name whose words are all dropped.
  const std::vector<slk_row> bad = {
      {"12345123", "100", "ACME", "STE", "1"},     {"123451234", "12345678901", "ACME", "STE", "1"},
      {"123451234", "100", "ACME", "SUITE", "1"},  {"123451234", "100", "ACME", "STE", "123456789"},
      {"123451234", "100", "THE INC", "STE", "1"},
  };
  for (const slk_row& r : bad) {
    SCOPED_TRACE(r.zip4 + " " + r.primary + " " + r.firm);
    std::string error;
    // One row per file, so that each is refused for its own reason.
    EXPECT_FALSE(slk_write_file(dir.file("slk.asc"), {r}, kTables, {}, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
