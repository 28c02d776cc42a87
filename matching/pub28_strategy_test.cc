// The Publication 28 strategy: an EWS street stops the address before any
// alias search and before LACSLink; and the aliases, ZIP moves and dropped
// ZIPs of the test universe as the whole engine matches them.
#include "matching/pub28_strategy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matching/engine_stages.h"
#include "matching/match_cases_testing.h"
#include "matching/request_flags.h"
#include "matching/street_searches.h"
#include "matching/strategy_testing.h"
#include "matching/universe_testing.h"

namespace {

// NEWCOMB ST: an EWS street that is also an alias of MAIN ST.
universe ews_alias_universe() {
  // The alias and the EWS row carry the same street name, so either table can answer for one
  // address, and the EWS flag of the request settles which one does.
  universe u = amsii_test::small_universe();
  u.states[0].aliases.push_back(u_alias{"main", u_street_name{"", "NEWCOMB", "ST", ""}, 'A', "", "", ""});
  u.ews_description = "CEWS STREETS OF THE STRATEGY TEST";
  u.ews = {u_ews_street{"10001", "", "NEWCOMB", "ST", ""}};
  return u;
}

// Reads only the first pool_state.used entries, the part of the pool in use, and counts those made
// by the exact alias method.
int alias_candidates(const thread_record& r) {
  int n = 0;
  for (int p = 0; p < r.pool_state.used; ++p) n += r.pool[p].match_method == STREET_METHOD_ALIAS_EXACT ? 1 : 0;
  return n;
}

// One request with the state it must leave in the record. A negative observation means that the
// case does not check it.
struct EwsCase {
  const char* name;
  bool requested;
  std::uint8_t hit;
  std::uint8_t found;
  int observation;
  bool alias_searched;  // a candidate of the alias search was made
};

// With EWS requested, the hit skips the alias stages, so found is 1 and the pool holds no alias
// candidate. Without the request ews_check is not run, the alias search adds its candidate, and
// found stays 0.
const EwsCase kEwsCases[] = {
    {"EwsStreetStopsBeforeTheAliases", true, 1, 1, OBS_CASS_STOP_K0 + 8, false},
    {"WithoutEwsTheAliasIsSearched", false, 0, 0, -1, true},
};

class Pub28Ews : public testing::TestWithParam<EwsCase> {};

// The record belongs to the thread and outlives the match. The EWS request is therefore set before
// the match and cleared right after it, so that it does not carry over into later matches. The
// hit, the found flag and the pool are still there to be read.
TEST_P(Pub28Ews, SetsTheHitAndTheFoundFlag) {
  const EwsCase& c = GetParam();
  const strategy_test::private_universe db(ews_alias_universe());
  thread_record& r = *current_record();
  r.request.ews = c.requested ? 1 : 0;
  (void)matchtest::match("100 NEWCOMB ST::NEW YORK NY 10001");
  r.request.ews = 0;
  EXPECT_EQ(r.words.ews_hit, c.hit);
  EXPECT_EQ(r.search.street.found, c.found);
  if (c.observation >= 0) {
    EXPECT_EQ(r.words.observation, c.observation);
  }
  EXPECT_EQ(alias_candidates(r) > 0, c.alias_searched) << db.log();
}

INSTANTIATE_TEST_SUITE_P(Requests, Pub28Ews, testing::ValuesIn(kEwsCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Every service of the universe's configuration, EWS included.
constexpr int kAllServices = 252;

// Builds one case of the table. The LACSLink loop below passes an empty map, because there only
// the run itself matters and no field is compared.
match_cases::match_case expect(const char* address, std::uint32_t mask,
                               std::map<std::string, std::string> expected) {
  match_cases::match_case c;
  c.address = address;
  c.mask = mask;
  c.expected = std::move(expected);
  return c;
}

// The stage function receives only the record, so its count is kept at namespace scope and has to
// be cleared before each counted run.
int lacslink_steps = 0;
void count_lacslink_step(thread_record&) { ++lacslink_steps; }

// One session for all: each open with EWS loads the universe's shared
// table again.
TEST(Pub28Universe, AliasesMovesAndEwsOfTheTestUniverse) {
  const universe_test::universe_engine session(kAllServices);
  // The last two cases share one address and differ only in the mask: MASK_EWS must give
  // observation 13, mask 0 must give 42.
  const std::vector<match_cases::match_case> cases = {
      expect("820 6TH AVE::NEW YORK NY 10001", 0,
             {{"OBSERVATION", "29"}, {"ZIP4", "1501"}, {"DLINE", "820 AVENUE OF THE AMERICAS"}, {"FLAGS", "32"}}),
      expect("15 MLK BLVD::NEW YORK NY 10002", 0,
             {{"OBSERVATION", "29"}, {"ZIP5", "10002"}, {"ZIP4", "2201"}, {"FLAGS", "32"}}),
      expect("450 FASHION AVE::NEW YORK NY 10001", 0, {{"OBSERVATION", "29"}, {"ZIP4", "1601"}, {"CRT", "C260"}}),
      expect("1250 GREAT WHITE WAY::NEW YORK NY 10001", 0,
             {{"OBSERVATION", "29"}, {"ZIP4", "1401"}, {"DLINE", "1250 BROADWAY"}}),
      expect("450 COURT ST::BROOKLYN NY 11299", 0,
             {{"OBSERVATION", "29"}, {"ZIP5", "11201"}, {"ZIP4", "3004"}, {"NOTES", ">"}, {"FLAGS", "16,!20"}}),
      expect("50 W 34TH ST::AUSTIN TX 10001", 0,
             {{"OBSERVATION", "29"}, {"ZIP5", "10001"}, {"ZIP4", "1001"}, {"NOTES", "<"}, {"FLAGS", "20,!16"}}),
      expect("100 NEWCOMB LN::AUSTIN TX 78702", MASK_EWS, {{"OBSERVATION", "13"}, {"LISTED", "0"}}),
      expect("100 NEWCOMB LN::AUSTIN TX 78702", 0, {{"OBSERVATION", "42"}}),
  };
  // An empty mismatch text means agreement. EXPECT lets the loop go on, so one failing address
  // does not hide the others.
  for (const match_cases::match_case& c : cases) {
    const std::string report = match_cases::report_of(c);
    EXPECT_EQ(match_cases::mismatches(c, report), "") << c.address << " mask " << c.mask << "\n" << report;
  }
  EXPECT_EQ(session.log().find("ERROR"), std::string::npos) << session.log();

  // No LACSLink step follows an EWS stop.
  engine_stages stages = installed_engine_stages();
  // Only this step is replaced, in a copy of the installed stages; the others run as before.
  stages.lacslink_step = &count_lacslink_step;
  const matchtest::scoped_stages counting(stages);
  // The run without MASK_EWS proves that the address does reach LACSLink (count 1), which gives
  // the count of 0 with MASK_EWS its meaning.
  for (const std::uint32_t ews : {0u, static_cast<std::uint32_t>(MASK_EWS)}) {
    lacslink_steps = 0;
    (void)match_cases::report_of(expect("100 NEWCOMB LN::AUSTIN TX 78702", MASK_LACSLINK | ews, {}));
    EXPECT_EQ(lacslink_steps, ews != 0 ? 0 : 1) << "mask " << (MASK_LACSLINK | ews);
  }
}

}  // namespace
