// City and ZIP lookups by key and by ZIP text, against the test universe.
#include "refdata/city_lookups.h"

#include <gtest/gtest.h>

#include <string>

#include "refdata/amsii_connect.h"
#include "refdata/lookup_test_support.h"
#include "refdata/zip_state_lookups.h"

namespace {

using lookup_test::kAE;
using lookup_test::kNY;
using lookup_test::kPR;
using lookup_test::kTX;
using lookup_test::lookups;

class CityLookups : public lookups {};

// Key 1 gives a different name in each state. The last call reuses the buffer that holds "AUSTIN",
// so the empty text shows that a failing lookup clears it, and the single log entry shows that the
// two successes logged no such complaint.
TEST_F(CityLookups, Apc2CtyNamesTheCityOrSaysExpectingOneRow) {
  char name[kCityNameSize];
  EXPECT_EQ(Apc2Cty(1, kNY, name), 0);
  EXPECT_STREQ(name, "NEW YORK");
  EXPECT_EQ(Apc2Cty(1, kTX, name), 0);
  EXPECT_STREQ(name, "AUSTIN");
  EXPECT_EQ(Apc2Cty(99, kNY, name), -3);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(db_.log_entries("Expecting one row"), 1) << db_.log();
}

// The zip_key and zip fields are the expected outputs; cases that fail expect -1 and an empty text
// there.
struct SingleZipCase {
  const char* name;
  int city_key;
  int finance;
  int result;
  int zip_key;
  const char* zip;
};
// A finance number of 0 asks for the city's ZIP whatever its finance number. City 3 has two ZIPs
// under 3502, so even the finance number does not leave one row. City 8 shares 3640 with city 6,
// and the city condition keeps the other city's ZIPs out.
const SingleZipCase kSingleZipCases[] = {
    {"OneZipCity", 5, 0, 0, 8, "12601"},
    {"LeadingZeros", 4, 0, 0, 3, "06390"},
    {"ThreeZipsAreNotOne", 1, 0, -3, -1, ""},
    {"TheFinanceNumberPicksOne", 6, 3641, 0, 10, "14202"},
    {"TwoZipsOfOneFinanceNumber", 3, 3502, -3, -1, ""},
    {"TheCityPicksOneZipOfASharedFinanceNumber", 8, 3640, 0, 12, "14217"},
};

class SingleZip : public lookups, public testing::WithParamInterface<SingleZipCase> {};

TEST_P(SingleZip, Apc2SngZipFno) {
  const SingleZipCase& c = GetParam();
  // Starts at 0, which no case expects, so the -1 of the failing cases must come from the call.
  int zip_key = 0;
  char zip[kZipTextSize];
  EXPECT_EQ(Apc2SngZipFno(kNY, c.city_key, c.finance, &zip_key, zip), c.result) << db_.log();
  EXPECT_EQ(zip_key, c.zip_key);
  EXPECT_STREQ(zip, c.zip);
}

INSTANTIATE_TEST_SUITE_P(Cities, SingleZip, testing::ValuesIn(kSingleZipCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CityLookups, Apz2CtyZipReadsTheCityAndItsAbbreviation) {
  // This ZIP has no abbreviation, so the lookup succeeds after its first statement and the
  // abbreviation stays empty.
  apz_city holtsville;
  ASSERT_EQ(Apz2CtyZip(kNY, 1, &holtsville), 0) << db_.log();
  EXPECT_EQ(holtsville.city_key, 3);
  EXPECT_EQ(holtsville.unique_zip, 1);
  EXPECT_STREQ(holtsville.zip, "00501");
  EXPECT_EQ(holtsville.county, 103);
  EXPECT_STREQ(holtsville.city_name, "HOLTSVILLE");
  EXPECT_EQ(holtsville.name_key, 3);
  EXPECT_EQ(holtsville.abbreviation_key, -1);
  EXPECT_STREQ(holtsville.abbreviation, "");

  // Here the second statement runs: abbreviation key 9 is looked up in cnm and gives "W SENECA".
  apz_city seneca;
  ASSERT_EQ(Apz2CtyZip(kNY, 11, &seneca), 0) << db_.log();
  EXPECT_STREQ(seneca.city_name, "WEST SENECA");
  EXPECT_EQ(seneca.unique_zip, 0);
  EXPECT_EQ(seneca.abbreviation_key, 9);
  EXPECT_STREQ(seneca.abbreviation, "W SENECA");

  apz_city none;
  EXPECT_EQ(Apz2CtyZip(kNY, 99, &none), -3);
  EXPECT_EQ(none.city_key, -1);
}

TEST_F(CityLookups, Cnty2CountyReadsTheCodeOfStateAndNumber) {
  char name[kCountyNameSize];
  // The county number is padded to three digits before the search, so 61 is looked up as "NY061",
  // while 453 already fills its three places.
  EXPECT_EQ(Cnty2County("NY", 61, name), 0);
  EXPECT_STREQ(name, "NEW YORK");
  EXPECT_EQ(Cnty2County("TX", 453, name), 0);
  EXPECT_STREQ(name, "TRAVIS");
  // A code with a quote is a literal like any other: no row.
  EXPECT_EQ(Cnty2County("N'", 61, name), -3);
  EXPECT_STREQ(name, "");
}

struct DetailCase {
  const char* name;
  int state;
  int city;
  int result;
  int group;
  int finance;
  int several;
  const char* list;
};
// The three cases with a key of -1 or -2 are turned away with -99 before a statement is run; the
// unknown city is asked for and gives -3. All four leave the record at its defaults. With two
// finance numbers the single finance field is -1, the group is that of the first row and the list
// holds both.
const DetailCase kDetailCases[] = {
    {"NoState", -1, 1, -99, -1, -1, 0, ""},
    {"NoCity", kNY, -1, -99, -1, -1, 0, ""},
    {"CityMinusTwo", kNY, -2, -99, -1, -1, 0, ""},
    {"OneFinanceNumber", kNY, 2, 1, 2, 3610, 0, "3610"},
    {"TwoFinanceNumbers", kNY, 6, 2, 6, -1, 1, "3640,3641"},
    {"UnknownCity", kNY, 99, -3, -1, -1, 0, ""},
};

class CityDetail : public lookups, public testing::WithParamInterface<DetailCase> {};

TEST_P(CityDetail, CtyDetail) {
  const DetailCase& c = GetParam();
  city_detail d;
  EXPECT_EQ(CtyDetail(c.state, c.city, &d), c.result) << db_.log();
  EXPECT_EQ(d.group, c.group);
  EXPECT_EQ(d.finance, c.finance);
  EXPECT_EQ(d.several, c.several);
  EXPECT_STREQ(d.finance_list, c.list);
}

INSTANTIATE_TEST_SUITE_P(Cities, CityDetail, testing::ValuesIn(kDetailCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CityLookups, CtyDetailLogsNoRows) {
  city_detail d;
  EXPECT_EQ(CtyDetail(kNY, 99, &d), -3);
  // The search text spans the line break, so it also checks that the statement is logged directly
  // under its error line.
  EXPECT_NE(db_.log().find("*** ERROR -3 *** fx() ***\nSELECT DISTINCT fno,apg"), std::string::npos) << db_.log();
  EXPECT_NE(db_.log().find("No ROWS"), std::string::npos);
}

// MANHATTAN and KNICKRBCKR are non-postal names and match through the npc half of the query, NEW
// YORK through the ZIP's city. A name that does not belong gives 0, which is an answer and not a
// failure. The quotes in the last name stay part of the literal, so it is compared as one long
// name and matches nothing.
TEST_F(CityLookups, ValidCityName4ZipKnowsCityAndNonPostalNames) {
  EXPECT_EQ(ValidCityName4Zip(0, kNY, 4, "NEW YORK"), 1);
  EXPECT_EQ(ValidCityName4Zip(0, kNY, 4, "MANHATTAN"), 1);
  EXPECT_EQ(ValidCityName4Zip(0, kNY, 5, "KNICKRBCKR"), 1);
  EXPECT_EQ(ValidCityName4Zip(0, kNY, 4, "BROOKLYN"), 0);
  EXPECT_EQ(ValidCityName4Zip(0, kNY, 4, "NEW YORK' OR '1'='1"), 0);
}

// ZIP texts: the candidate states are tried in the order of the state
// table, and the first that holds the ZIP answers.
struct ZipCase {
  const char* name;
  const char* zip;
  int found;
  const char* state;
  int state_key;
  const char* city;
};
// A ZIP that no state holds and a text that is not five digits look the same to the caller: result
// 0, state key -1 and empty texts.
const ZipCase kZipCases[] = {
    {"OnlyState", "10001", 1, "NY", kNY, "NEW YORK"},
    {"NewYorkTriedBeforePuertoRico", "00926", 1, "PR", kPR, "SAN JUAN"},
    {"ArmedForcesTriedBeforeNewYork", "09021", 1, "AE", kAE, "APO"},
    {"SecondLoadedState", "78701", 1, "TX", kTX, "AUSTIN"},
    {"InTheRangeButNotHeld", "12345", 0, "", -1, ""},
    {"NoCandidateState", "90001", 0, "", -1, ""},
    {"NotFiveDigits", "1000", 0, "", -1, ""},
    {"NotDigits", "1000A", 0, "", -1, ""},
};

class ZipCandidates : public lookups, public testing::WithParamInterface<ZipCase> {};

TEST_P(ZipCandidates, Zip2CtyStateAnswersFromTheFirstStateHoldingTheZip) {
  const ZipCase& c = GetParam();
  zip_city_state z;
  EXPECT_EQ(Zip2CtyState(c.zip, &z), c.found) << db_.log();
  EXPECT_STREQ(z.state_code, c.state);
  EXPECT_EQ(z.state_key, c.state_key);
  EXPECT_STREQ(z.city_name, c.city);
  // Not finding a ZIP is an ordinary answer, so the cases with result 0 must leave no error in the
  // log either.
  EXPECT_EQ(db_.log().find("ERROR"), std::string::npos) << db_.log();
}

INSTANTIATE_TEST_SUITE_P(Zips, ZipCandidates, testing::ValuesIn(kZipCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CityLookups, Zip2CtyStateGivesTheWholeRecord) {
  zip_city_state seneca;
  ASSERT_EQ(Zip2CtyState("14224", &seneca), 1);
  EXPECT_EQ(seneca.state_key, kNY);
  EXPECT_EQ(seneca.city_key, 7);
  EXPECT_EQ(seneca.zip_key, 11);
  EXPECT_EQ(seneca.finance, 3650);
  EXPECT_EQ(seneca.group, 6);
  EXPECT_EQ(seneca.unique_zip, 0);
  EXPECT_EQ(seneca.service_class_16, 0);
  EXPECT_EQ(seneca.several_finance, 0);
  EXPECT_EQ(seneca.abbreviation_key, 9);
  EXPECT_STREQ(seneca.abbreviation, "W SENECA");

  // Buffalo is city 6, whose ZIPs carry finance numbers 3640 and 3641, so the flag describes the
  // city and not this one ZIP.
  zip_city_state buffalo;
  ASSERT_EQ(Zip2CtyState("14201", &buffalo), 1);
  EXPECT_EQ(buffalo.several_finance, 1);

  // The next two ZIPs show that the service flags are separate: 06390 has the class 16 flag, while
  // 00501 is unique without it.
  zip_city_state fishers;
  ASSERT_EQ(Zip2CtyState("06390", &fishers), 1);
  EXPECT_EQ(fishers.service_class_16, 1);

  zip_city_state holtsville;
  ASSERT_EQ(Zip2CtyState("00501", &holtsville), 1);
  EXPECT_EQ(holtsville.unique_zip, 1);
  EXPECT_EQ(holtsville.service_class_16, 0);
}

TEST_F(CityLookups, ZipTextLookups) {
  EXPECT_EQ(Zip2SvcFlag("00501"), 1);
  EXPECT_EQ(Zip2SvcFlag("73301"), 1);
  EXPECT_EQ(Zip2SvcFlag("10001"), 0);
  // An unknown ZIP gives the same 0 as a known one without the flag.
  EXPECT_EQ(Zip2SvcFlag("99999"), 0);
  EXPECT_EQ(Zip2Cnty("14201"), 29);
  EXPECT_EQ(Zip2Cnty("09021"), 0);  // no county number
  char state[STATE_CODE_SIZE];
  EXPECT_EQ(Zip2CntySt("00926", state), 127);
  EXPECT_STREQ(state, "PR");
  // The state buffer still holds "PR" from the call before, so the empty text shows that it is
  // cleared when the ZIP is not found.
  EXPECT_EQ(Zip2CntySt("99999", state), 0);
  EXPECT_STREQ(state, "");
}

TEST_F(CityLookups, AFailedStatementIsAFailureNotNotFound) {
  // These ZIPs and keys are all found by the tests above, so with the connection closed each -1
  // can come only from the failed statement. Callers rely on the sign to tell this from the 0 of a
  // ZIP that is not held.
  ASSERT_EQ(close_ams_db(), 0);
  zip_city_state z;
  EXPECT_EQ(Zip2CtyState("10001", &z), -1);
  EXPECT_EQ(Zip2SvcFlag("00501"), -1);
  EXPECT_EQ(Zip2Cnty("14201"), -1);
  char name[kCityNameSize];
  EXPECT_EQ(Apc2Cty(1, kNY, name), -1);
  EXPECT_EQ(ValidCityName4Zip(0, kNY, 4, "NEW YORK"), -1);
  EXPECT_NE(db_.log().find("no connection"), std::string::npos) << db_.log();
}

// Two states that both hold ZIP 00926.
universe shared_zip_universe() {
  universe u;
  // The order matters: NY comes first and so gets table zp5_0, PR gets zp5_1. The test below drops
  // the tables by these names.
  for (const char* code : {"NY", "PR"}) {
    u_state s;
    s.code = code;
    // The city is named after its state, so the name in an answer shows which state gave it.
    s.cities = {{std::string(code) + " CITY", "", ""}};
    u_zip z;
    z.zip = "00926";
    z.city = s.cities[0].name;
    z.finance = 1;
    s.zips = {z};
    u.states.push_back(s);
  }
  return u;
}

TEST(ZipCandidateStates, TheFirstHoldingStateAnswersAndAMissingTableIsPassedOver) {
  amsii_test::scoped_universe db(shared_zip_universe(), amsii_test::current_version());
  lookup_test::session s(db);
  zip_city_state z;
  ASSERT_EQ(Zip2CtyState("00926", &z), 1) << s.log();
  EXPECT_STREQ(z.state_code, "NY");
  EXPECT_STREQ(z.city_name, "NY CITY");

  // With its ZIP table gone, NY is passed over as if it did not hold the ZIP, and PR, the next
  // candidate, answers.
  ASSERT_EQ(amsii_test::admin_sql("DROP TABLE " + db.name() + ".zp5_0"), "");
  ASSERT_EQ(Zip2CtyState("00926", &z), 1) << s.log();
  EXPECT_STREQ(z.state_code, "PR");
  EXPECT_STREQ(z.city_name, "PR CITY");
  // The missing table counts as not found here too: the result is 0, not the -1 of a failed
  // statement.
  EXPECT_EQ(Zip2SvcFlag("00926"), 0);
  EXPECT_EQ(s.log().find("ERROR"), std::string::npos) << s.log();

  // Now neither candidate has a ZIP table, and the lookup still ends with 0 and a log without
  // errors.
  ASSERT_EQ(amsii_test::admin_sql("DROP TABLE " + db.name() + ".zp5_1"), "");
  EXPECT_EQ(Zip2CtyState("00926", &z), 0);
  EXPECT_EQ(s.log().find("ERROR"), std::string::npos) << s.log();
}

}  // namespace
