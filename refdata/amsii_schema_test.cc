// The AMS-II schema: codes, create statements, and the universe's tables.
#include "refdata/amsii_schema.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "refdata/amsii_query.h"
#include "refdata/amsii_test_support.h"

namespace {

// Each code takes four bits, so the byte is pre * 16 + post: 1 and 4 give 0x14, and a side without
// a directional is 0.
TEST(DirectionalByte, HoldsPreInTheHighAndPostInTheLowFourBits) {
  EXPECT_EQ(sdr_pre(0x14), 1);   // N
  EXPECT_EQ(sdr_post(0x14), 4);  // S
  EXPECT_EQ(sdr_byte(1, 4), 0x14);
  EXPECT_EQ(sdr_byte(8, 0), 0x80);  // W ...
  EXPECT_EQ(sdr_byte(0, 7), 0x07);  // ... E
}

// One stored route word with the kind and number it stands for; the same row drives both
// directions of the conversion.
struct RouteCase {
  const char* name;
  uint16_t rnm;
  bool rural;
  int number;
};
// The top bit marks a rural route: 0x8000 | 0x7ff is 34815 and decodes to 2047, while 3000 lacks
// that bit and is the number itself.
const RouteCase kRouteCases[] = {
    {"RuralRoute5", 0x8005, true, 5},
    {"HighwayContract5", 5, false, 5},
    {"RuralRouteUsesTheLow11Bits", 0x8000 | 0x7ff, true, 2047},
    {"HighwayContractUsesTheWholeValue", 3000, false, 3000},
};

class RouteNumber : public testing::TestWithParam<RouteCase> {};

// Encoding must give back exactly the word that was decoded, so a change to one direction alone
// fails here.
TEST_P(RouteNumber, DecodesAndEncodes) {
  const RouteCase& c = GetParam();
  EXPECT_EQ(rhc_is_rural(c.rnm), c.rural);
  EXPECT_EQ(rhc_route_number(c.rnm), c.number);
  EXPECT_EQ(rhc_route_key(c.rural, c.number), c.rnm);
}

INSTANTIATE_TEST_SUITE_P(Routes, RouteNumber, testing::ValuesIn(kRouteCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SchemaTables, EveryTableOfTheDataReleaseOnce) {
  std::set<std::string> names;
  // insert() reports false in second for a name already in the set, so a duplicate row is named
  // here; the comparison below then finds missing and extra tables.
  for (const amsii_table_def& t : amsii_tables()) EXPECT_TRUE(names.insert(t.name).second) << t.name;
  const std::set<std::string> expected = {"zp5", "cty", "npc", "str", "hgr", "fnm", "als", "zmv", "unq",
                                          "rhc", "ahg", "cnm", "pnm", "county", "frm", "urb", "unm", "sfx",
                                          "uty", "congress", "sl1", "sl2", "sl9", "qezub"};
  EXPECT_EQ(names, expected);
}

TEST(SchemaTables, PerStateTablesCarryTheStateKey) {
  const amsii_table_def* zp5 = amsii_table("zp5");
  ASSERT_NE(zp5, nullptr);
  // rfind with position 0 can match only at the start, so this tests the prefix of the statement.
  EXPECT_EQ(amsii_create_statement(*zp5, 42).rfind("CREATE TABLE zp5_42 (", 0), 0u);
  // State keys run from 0 to 61. A key outside that range gives an empty statement for a per-state
  // table, while the national table below is created with key -1.
  EXPECT_EQ(amsii_create_statement(*zp5, 62), "");
  EXPECT_EQ(amsii_create_statement(*zp5, -1), "");
  const amsii_table_def* cnm = amsii_table("cnm");
  ASSERT_NE(cnm, nullptr);
  EXPECT_EQ(amsii_create_statement(*cnm, -1).rfind("CREATE TABLE cnm (", 0), 0u);
  EXPECT_EQ(amsii_table("ews"), nullptr);
}

class UniverseSchema : public testing::Test {
 protected:
  void SetUp() override { env_.connect(); }
  // Passes the SQL as an argument of "%s" so that a percent sign in it is not read as a format.
  // The number returned is the first column of the row, which lets the tests below read a stored
  // code such as sdr as well as a count.
  int count(const char* sql) {
    EXPECT_GT(amsii_statement("%s", sql), 0);
    return CountAMSII("fx()", nullptr);
  }
  amsii_test::amsii_env env_{amsii_test::kTestUniverseDatabase};
};

TEST_F(UniverseSchema, AStreetWithoutSuffixIsFoundByANullSuffix) {
  // In SQL a NULL is not equal to 0, so the pair of counts, 1 and 0, proves that the missing
  // suffix is stored as NULL.
  EXPECT_EQ(count("SELECT count(*) FROM str_0 str JOIN pnm ON str.pnm=pnm.pnm WHERE nam='BROADWAY' AND sfx IS NULL"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM str_0 str JOIN pnm ON str.pnm=pnm.pnm WHERE nam='BROADWAY' AND sfx=0"), 0);
}

TEST_F(UniverseSchema, AStateWithoutDataHasNoTables) {
  int missing = 0;
  // Sending the statement works even though the table does not exist; the count is then 0, and the
  // missing flag tells this apart from an empty table.
  ASSERT_GT(amsii_statement("SELECT count(*) FROM str_50"), 0);
  EXPECT_EQ(CountAMSII("fx()", &missing), 0);
  EXPECT_EQ(missing, 1);
}

TEST_F(UniverseSchema, DirectionalsAndRoutesAreStoredInTheirCodes) {
  // W 34TH ST: pre-directional W (8) in the high four bits.
  EXPECT_EQ(count("SELECT sdr FROM str_0 str JOIN pnm ON str.pnm=pnm.pnm WHERE nam='34TH'"), 0x80);
  // PARK AVE S: post-directional S (4) in the low four bits.
  EXPECT_EQ(count("SELECT sdr FROM str_0 str JOIN pnm ON str.pnm=pnm.pnm WHERE nam='PARK'"), 0x04);
  // 32773 is 0x8000 + 5, the rural bit plus the route number.
  EXPECT_EQ(count("SELECT count(*) FROM rhc_0 WHERE rnm=32773"), 1);  // RR 5
  EXPECT_EQ(count("SELECT count(*) FROM rhc_0 WHERE rnm=2"), 1);      // HC 2
}

}  // namespace
