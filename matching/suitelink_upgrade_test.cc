// The SuiteLink upgrade on the test universe: THE ACME TRAVEL CO is the
// suite STE 4510 (10001-1212) of the building default 10001-1201 of 350 W
// 34TH ST (testdata/universe/README.md).
#include "matching/suitelink_upgrade.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "matching/match_testing.h"
#include "matching/request_flags.h"
#include "matching/thread_record.h"
#include "matching/universe_testing.h"
#include "refdata/zip4_lookup.h"

namespace {

constexpr int kNY = 0;  // state key of NY in the test universe

// N is deduced from the array, so a mere pointer does not compile; text too long for the field is
// cut and still terminated.
template <std::size_t N>
void put(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

// The pool's street candidate 350 W 34TH ST of the address matched last.
const phy_candidate* building_street(const thread_record& r) {
  // Only the first pool_state.used entries belong to the current address.
  for (int p = 0; p < r.pool_state.used; ++p) {
    const candidate_address& a = r.pool[p].a;
    if (a.record_type[0] == 'S' && std::strcmp(a.primary, "350") == 0) return &r.pool[p];
  }
  return nullptr;
}

// One firm line and starting secondary data, with the outcome expected of them. When upgraded is
// false, the query must come back as it was, along with the first result code.
struct UpgradeCase {
  const char* name;
  const char* firm;
  const char* unit;                // the record's before the upgrade
  const char* secondary;
  const char* previous_secondary;
  bool upgraded;
  const char* previous_after;      // the record's previous secondary after it
};

// The third row gets through the second lookup and is refused only to protect the 99. The last two
// stop earlier: an unknown firm yields no suite, and an empty firm line fails the first
// conditions.
const UpgradeCase kUpgrades[] = {
    {"FirmGetsItsSuite", "ACME TRAVEL CO", "", "", "", true, ""},
    {"RecordSecondaryKeptAsPrevious", "THE ACME TRAVEL COMPANY", "STE", "12", "", true, "12"},
    {"WouldLoseAPreviousSecondary", "ACME TRAVEL CO", "STE", "12", "99", false, "99"},
    {"UnknownFirm", "ZENITH TRAVEL", "", "", "", false, ""},
    {"NoFirmLine", "", "", "", "", false, ""},
};

class SuiteLinkUpgrade : public testing::TestWithParam<UpgradeCase> {};

TEST_P(SuiteLinkUpgrade, TakesTheSuiteOrLeavesTheDefault) {
  const UpgradeCase& c = GetParam();
  const universe_test::universe_engine session(MASK_SUITELINK);
  thread_record& r = matchtest::match("350 W 34TH ST::NEW YORK NY 10001");
  const phy_candidate* street = building_street(r);
  ASSERT_NE(street, nullptr) << session.log();
  // The request flag, unique-ZIP mark and firm line are set after the match, so the conditions of
  // the upgrade do not depend on what the match left there.
  r.request.suitelink = MASK_SUITELINK;
  r.apz_cz.unique_zip = 0;
  r.scope.state_key = kNY;
  put(r.firm_line, c.firm);
  // The highrise lookup finds the building by these keys; taking them from the matched candidate
  // avoids fixed key values in the test.
  r.search.street.suitelink_street_key = street->a.street_key;
  r.search.street.suitelink_zip_key = street->a.zip_key;

  // The building default as the first assignment left it.
  zip4_lookup_query q;
  q.scan.state_key = kNY;
  put(q.zip, "10001");
  q.candidate.record_type = 'H';
  put(q.candidate.primary, "350");
  put(q.candidate.unit, c.unit);
  put(q.candidate.secondary, c.secondary);
  // Four digits here and the 'D' below are what the upgrade demands of a first assignment.
  put(q.candidate.zip4, "1201");
  put(q.candidate.carrier_route, "C002");
  put(q.candidate.z4_notes, "D");
  const zip4_lookup_query before = q;
  // A copy, so that the pool's own record keeps its secondary data.
  phy_candidate record = *street;
  put(record.a.unit, c.unit);
  put(record.a.secondary, c.secondary);
  put(record.a.previous_secondary, c.previous_secondary);

  // The 7 stands for the first result, which must come back unchanged when there is no upgrade.
  const int rc = suitelink_upgrade(r, q, record, 7);
  if (c.upgraded) {
    EXPECT_GE(rc, 0);
    EXPECT_STREQ(q.candidate.zip4, "1212");
    EXPECT_STREQ(q.candidate.unit, "STE");
    EXPECT_STREQ(q.candidate.secondary, "4510");
    EXPECT_NE(std::strchr(q.candidate.z4_notes, 'G'), nullptr) << q.candidate.z4_notes;
  } else {
    EXPECT_EQ(rc, 7);
    // Comparing the whole candidate catches a partial undo, such as a restored unit beside a
    // secondary still at 4510.
    EXPECT_EQ(std::memcmp(&q.candidate, &before.candidate, sizeof q.candidate), 0) << q.candidate.zip4;
    // The block offset lies outside the candidate, so its restoration is checked separately.
    EXPECT_EQ(q.scan.offset, before.scan.offset);
  }
  EXPECT_STREQ(record.a.previous_secondary, c.previous_after);
  const bool aborted = session.log().find("ERROR: SLK would loose secondary data") != std::string::npos;
  // Only the row that must be refused starts with a previous secondary of 99, so that value tells
  // when the message is expected; the other rows must not log it.
  EXPECT_EQ(aborted, std::strcmp(c.previous_secondary, "99") == 0) << session.log();
}

INSTANTIATE_TEST_SUITE_P(Firms, SuiteLinkUpgrade, testing::ValuesIn(kUpgrades),
                         [](const auto& i) { return std::string(i.param.name); });

// Without the SuiteLink flag of the request nothing is looked up.
TEST(SuiteLinkUpgradeNotAsked, LeavesTheDefault) {
  const universe_test::universe_engine session(MASK_SUITELINK);
  thread_record& r = matchtest::match("350 W 34TH ST::NEW YORK NY 10001", "ACME TRAVEL CO");
  // The session has SuiteLink on and the firm is a known one, so this flag alone holds the upgrade
  // back.
  r.request.suitelink = 0;
  zip4_lookup_query q;
  put(q.zip, "10001");
  put(q.candidate.primary, "350");
  put(q.candidate.zip4, "1201");
  put(q.candidate.z4_notes, "D");
  // An empty record will do, because the call returns before it reads the record or the building
  // keys.
  phy_candidate record{};
  EXPECT_EQ(suitelink_upgrade(r, q, record, 3), 3);
  EXPECT_STREQ(q.candidate.zip4, "1201");
}

}  // namespace
