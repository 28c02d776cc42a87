// The exact lookup with the urbanization rule: the streets of the
// urbanizations read outside the street name first, and the alternate
// reading when the single one finds nothing.
#include "matching/street_searches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <string>

#include "matching/strategy_testing.h"
#include "matching/thread_record.h"
#include "matching/universe_testing.h"

namespace {

// The urbanization keys of the candidates the step made, in their order.
std::vector<int> urbanizations_made(const thread_record& r, int from) {
  std::vector<int> keys;
  for (int p = from; p < r.pool_state.used; ++p) keys.push_back(r.pool[p].a.urb_key);
  return keys;
}

struct UrbCase {
  const char* name;
  const char* read;  // the urbanization read on the line after the street
  std::vector<const char*> made;
};

class StreetSearchUrb : public testing::TestWithParam<UrbCase> {};

// CALLE 1 of 00926 lies in two urbanizations: the read urbanization's
// street is looked up first, and its candidate, kept with a route, ends
// the step before the other urbanization's street is looked up.
TEST_P(StreetSearchUrb, StreetsOfTheReadUrbanizationFirst) {
  const UrbCase& c = GetParam();
  const universe_test::universe_engine session;
  std::vector<int> made;
  (void)strategy_test::in_first_context("5 CALLE 1::URB SANTA RITA::SAN JUAN PR 00926", [&](thread_record& r) {
    urb_match& u = r.urb.expurb[0];
    u = urb_match{};
    u.first = r.parse.chosen_street.name_last + 1;
    u.last = u.first + 2;
    u.urb_key = static_cast<std::int16_t>(strategy_test::urbanization_key(c.read));
    u.score = 100;
    r.urb.counts.expurb = 1;
    const int from = r.pool_state.used;
    const int kept = street_search_urb(r, STREET_METHOD_PUB28_EXACT, true);
    made = urbanizations_made(r, from);
    r.urb.counts.expurb = 0;
    return kept;
  });
  std::vector<int> expected;
  for (const char* name : c.made) expected.push_back(strategy_test::urbanization_key(name));
  // The rows of one lookup come in no set order.
  std::sort(made.begin(), made.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(made, expected) << session.log();
}

const UrbCase kUrbCases[] = {
    {"SantaRitaFirst", "URB SANTA RITA", {"URB SANTA RITA"}},
    {"LasGladiolasFirst", "URB LAS GLADIOLAS", {"URB LAS GLADIOLAS"}},
    // An urbanization without the street: the streets outside it.
    {"ReadUrbanizationWithoutTheStreet", "URB EL PRADO", {"URB LAS GLADIOLAS", "URB SANTA RITA"}},
};

INSTANTIATE_TEST_SUITE_P(Urbanizations, StreetSearchUrb, testing::ValuesIn(kUrbCases),
                         [](const auto& i) { return std::string(i.param.name); });

// NORTH ELM ST is a street of its own: the single reading N ELM ST finds
// nothing, its alternate finds it, and the single reading is back after.
TEST(StreetSearchUrbAlternate, FindsWhatTheSingleReadingDoesNot) {
  universe u = amsii_test::small_universe();
  u.states[0].streets.push_back(strategy_test::street("north-elm", "", "NORTH ELM", "ST"));
  const strategy_test::private_universe db(u);
  int made = 0;
  (void)strategy_test::in_first_context("100 NORTH ELM ST::NEW YORK NY 10001", [&](thread_record& r) {
    const int from = r.pool_state.used;
    const int kept = street_search_urb(r, STREET_METHOD_PUB28_EXACT, true);
    for (int p = from; p < r.pool_state.used; ++p) made += std::string(r.pool[p].a.street) == "NORTH ELM" ? 1 : 0;
    EXPECT_STREQ(r.parse.chosen_street.name, "ELM");
    EXPECT_STREQ(r.parse.chosen_street.predir, "N");
    return kept;
  });
  EXPECT_EQ(made, 1) << db.log();
}

}  // namespace
