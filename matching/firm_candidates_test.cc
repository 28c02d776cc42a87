// The firm candidates on the test universe: the firms of 350 W 34TH ST
// (EMPIRE STATE REALTY, SMITH ACCOUNTING INC) and MACYS of 151 W 34TH ST
// (testdata/universe/README.md), with firm lines of every shape.
#include "matching/firm_candidates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "matching/match_cases_testing.h"
#include "matching/match_report.h"
#include "matching/match_testing.h"
#include "matching/search_state.h"
#include "matching/thread_record.h"
#include "matching/universe_testing.h"

namespace {

// The pool records of record type 'F' of the address matched last.
int firm_records(const thread_record& r, bool without_primary) {
  int n = 0;
  for (int p = 0; p < r.pool_state.used; ++p) {
    const candidate_address& a = r.pool[p].a;
    if (a.record_type[0] == 'F' && (!without_primary || a.primary[0] == '\0')) ++n;
  }
  return n;
}

struct FirmLineCase {
  const char* name;
  std::string firm_line;
  const char* address;
  const char* type;  // of the chosen candidate
  const char* zip4;
};

const FirmLineCase kFirmLines[] = {
    {"BlankLineIsNoFirm", "", "350 W 34TH ST::NEW YORK NY 10001", "H", "1201"},
    {"BlanksOnlyAreNoFirm", "     ", "350 W 34TH ST::NEW YORK NY 10001", "H", "1201"},
    {"ThousandBytesInOneWord", std::string(1000, 'A'), "350 W 34TH ST::NEW YORK NY 10001", "H", "1201"},
    {"ThousandBytesInManyWords", [] {
       std::string s;
       while (s.size() < 1000) s += "SMITH ";
       return s;
     }(),
     "350 W 34TH ST::NEW YORK NY 10001", "H", "1201"},
    {"FirmOfTheBuilding", "EMPIRE STATE REALTY", "350 W 34TH ST::NEW YORK NY 10001", "F", "1250"},
    {"FirmByItsStreetNumber", "MACYS", "151 W 34TH ST::NEW YORK NY 10001", "F", "1120"},
    {"QuotesFindOnlyTheirFirm", "O'BRIEN \"100%\" \\ SONS", "350 W 34TH ST::NEW YORK NY 10001", "F", "1270"},
    {"StatementTextFindsNoFirm", "' OR 1=1 OR fnm.nam LIKE '%", "350 W 34TH ST::NEW YORK NY 10001", "H", "1201"},
};

class FirmLines : public testing::TestWithParam<FirmLineCase> {};

TEST_P(FirmLines, ChooseTheFirmOrTheBuilding) {
  const FirmLineCase& c = GetParam();
  const universe_test::universe_engine session;
  thread_record& r = matchtest::match(c.address, c.firm_line);
  const auto fields = match_cases::fields_of(match_report(r, true));
  EXPECT_EQ(fields.at("TYPE"), c.type) << match_report(r, true);
  EXPECT_EQ(fields.at("ZIP4"), c.zip4);
  EXPECT_EQ(session.log().find("ERROR"), std::string::npos) << session.log();
}

INSTANTIATE_TEST_SUITE_P(Universe, FirmLines, testing::ValuesIn(kFirmLines),
                         [](const auto& i) { return std::string(i.param.name); });

// A firm line that names no firm of the building leaves the firm default:
// an 'F' record without primary number, which the building outscores.
TEST(FirmDefault, StandsInWhenNoFirmIsNamed) {
  const universe_test::universe_engine session;
  thread_record& r = matchtest::match("350 W 34TH ST::NEW YORK NY 10001", "ZENITH WIDGETS");
  // One for each street candidate of the building the searches made.
  EXPECT_GE(firm_records(r, true), 1) << session.log();
  EXPECT_EQ(firm_records(r, false), firm_records(r, true));
  const auto fields = match_cases::fields_of(match_report(r, true));
  EXPECT_EQ(fields.at("TYPE"), "H");
}

// Without a firm line the firms at the building are not searched.
TEST(FirmDefault, NoFirmLineNoFirmRecords) {
  const universe_test::universe_engine session;
  thread_record& r = matchtest::match("350 W 34TH ST::NEW YORK NY 10001");
  EXPECT_EQ(firm_records(r, false), 0) << session.log();
}

// The firm of a unique-ZIP row (its firm key) at the street: evaluated when
// its add-on is the input's and within the row's range. SMITH ACCOUNTING
// INC (add-on 1260) has firm key 6 in the universe.
struct UniqueFirmCase {
  const char* name;
  const char* addon_high;
  bool evaluated;
};

const UniqueFirmCase kUniqueFirms[] = {
    {"AddonWithinTheRow", "1269", true},
    {"AddonPastTheRow", "1259", false},
};

class UniqueZipFirm : public testing::TestWithParam<UniqueFirmCase> {};

TEST_P(UniqueZipFirm, EvaluatesTheFirmOfTheRow) {
  const UniqueFirmCase& c = GetParam();
  const universe_test::universe_engine session;
  thread_record& r = matchtest::match("350 W 34TH ST::NEW YORK NY 10001-1260");
  int p = -1;
  for (int i = 0; i < r.pool_state.used && p < 0; ++i) {
    if (r.pool[i].a.record_type[0] == 'S' && std::strcmp(r.pool[i].a.primary, "350") == 0) p = i;
  }
  ASSERT_GE(p, 0) << session.log();
  unique_zip_entry entry{};
  entry.street_key = r.pool[p].a.street_key;
  entry.firm_key = 6;
  std::snprintf(entry.addon_low, sizeof entry.addon_low, "1260");
  std::snprintf(entry.addon_high, sizeof entry.addon_high, "%s", c.addon_high);
  const int listed = r.candidates.counters.count;
  unique_zip_firm(r, p, entry);
  const int added = r.candidates.counters.count - listed;
  EXPECT_EQ(added, c.evaluated ? 1 : 0) << session.log();
  if (added == 1) {
    const match_candidate& m = r.candidates.items[listed];
    EXPECT_STREQ(m.firm, "SMITH ACCOUNTING INC");
    EXPECT_STREQ(m.zip4, "1260");
    EXPECT_EQ(m.type_notes[0], 'F');
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, UniqueZipFirm, testing::ValuesIn(kUniqueFirms),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
