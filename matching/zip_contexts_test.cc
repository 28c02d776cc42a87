// The ZIP contexts searched for each last-line class on the test universe,
// as the street search sees them.
#include "matching/zip_contexts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "matching/engine_stages.h"
#include "matching/lastline_testing.h"
#include "matching/street_search_driver.h"
#include "matching/thread_record.h"
#include "refdata/lookup_sql.h"

namespace {

std::vector<std::string> searched;

// The ZIPs of the scope's selection as 5-digit texts, or the group's city.
std::string zips_of(const thread_record& r) {
  const lookup_scope& scope = r.scope;
  sql_statement s;
  s.addf("SELECT zp5 FROM zp5_%d ", scope.state_key);
  if (scope.zips.which() == zip_selection::kind::city_group) {
    s.addf("WHERE apc IN (SELECT apc FROM cty_%d WHERE apg=%d)",
           scope.state_key, scope.zips.group());
  } else {
    s.zip_area(scope.zips);
  }
  s.add(" ORDER BY zp5");
  int count = 0;
  std::string list = sql_fetch_list(s, "zips_of()", &count);
  std::string out;
  std::size_t at = 0;
  while (count > 0 && at <= list.size()) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    char zip[8];
    std::snprintf(zip, sizeof zip, "%05d",
                  std::stoi(list.substr(at, comma - at)));
    out += (out.empty() ? "" : ",") + std::string(zip);
    at = comma + 1;
  }
  const char* order = scope.order == zip_order::nearest_first ? " nearest"
                      : scope.order == zip_order::by_service  ? " svc"
                                                              : "";
  return out + order;
}

// Records the context of each street search: level, first-context and
// alternate-ZIP flags, context kind and ZIPs.
int record_search(thread_record& r, int level) {
  char head[48];
  std::snprintf(head, sizeof head, "L%d F%d A%d K%d ", level,
                r.search.context.first_context, r.search.context.alternate_zip,
                r.work_cz.kind);
  searched.push_back(head + zips_of(r));
  return 0;
}

// Installs the ZIP-context searches with a street search that records each
// context it is asked to search; puts the stages back at the end.
class scoped_street_search {
 public:
  scoped_street_search() : saved_(installed_engine_stages()) {
    searched.clear();
    engine_stages stages = saved_;
    stages.search_contexts = &search_contexts;
    install_engine_stages(stages);
    install_street_search(&record_search);
  }
  ~scoped_street_search() {
    install_street_search(nullptr);
    install_engine_stages(saved_);
  }

 private:
  engine_stages saved_;
};

struct contexts_case {
  const char* name;
  const char* address;
  std::vector<std::string> contexts;
};

class ZipContexts : public testing::TestWithParam<contexts_case> {};

TEST_P(ZipContexts, SearchesTheClassesContexts) {
  const contexts_case& c = GetParam();
  lastline_test::engine_session session;
  scoped_street_search recorder;
  const thread_record& r = matchtest::match(c.address);
  EXPECT_EQ(searched, c.contexts) << session.log();
  // Every address that reaches the contexts ends in the resolution.
  EXPECT_NE(r.words.observation, OBS_NONE);
}

// Each line: strategy level, first-context and alternate-ZIP flags,
// context kind, the ZIPs searched and their order.
const contexts_case kCases[] = {
    // 21: the city's group, nearest 10001 first, in both passes.
    {"ZipInCity",
     "50 W 34TH ST::NEW YORK NY 10001",
     {"L0 F1 A0 K0 10001,10002,10008 nearest",
      "L0 F1 A0 K0 10001,10002,10008 nearest"}},
    // 10 with finance numbers: the city's first group alone.
    {"CityWithoutZip",
     "50 W 34TH ST::NEW YORK NY",
     {"L0 F1 A0 K0 10001,10002,10008 svc"}},
    // 20: the ZIP's city group, nearest the ZIP.
    {"ZipAlone",
     "50 W 34TH ST::10001",
     {"L0 F1 A0 K0 10001,10002,10008 nearest"}},
    // 23: the unique ZIP alone first, then the city without the ZIP.
    {"UniqueZipInCity",
     "50 W 34TH ST::HOLTSVILLE NY 00501",
     {"L0 F1 A1 K4 00501", "L0 F1 A0 K0 00501,00544 svc"}},
    // 26: the unique ZIP, then the non-postal city's groups in two passes.
    {"UniqueZipWithNonPostalCity",
     "50 W 34TH ST::INTERNAL REVENUE SERVICE NY 00501",
     {"L0 F1 A1 K4 00501", "L1 F1 A0 K0 00501,00544 svc",
      "L2 F1 A0 K0 00501,00544 svc"}},
    // 23 of a city that is not the ZIP's: searched as its step 1 says.
    {"ZipAndCityDiffer",
     "50 W 34TH ST::BROOKLYN NY 10001",
     {"L0 F1 A1 K4 10001", "L0 F1 A0 K0 11201,11202 svc"}},
    // 11: the non-postal city's group in two passes.
    {"NonPostalCityWithoutZip",
     "50 W 34TH ST::MANHATTAN NY",
     {"L1 F1 A0 K0 10001,10002,10008 svc",
      "L2 F1 A0 K0 10001,10002,10008 svc"}},
    {"CityGroupWithoutZip",
     "101 MAIN ST::BUFFALO NY",
     {"L0 F1 A0 K0 14201,14202,14217,14224 svc"}},
    // 10 with a ZIP of another state, dropped for the state: that ZIP alone
    // first (first context, alternate ZIP), then the city.
    {"DroppedZipFirst",
     "50 W 34TH ST::AUSTIN TX 10001",
     {"L0 F1 A1 K4 10001", "L0 F1 A0 K0 73301,78701,78702 svc"}},
    // 23 of a ZIP that only the ZIP-move table knows: its context has no
    // ZIPs, yet the street search is asked for its ZIP moves.
    {"MovedZipWithoutStreets",
     "450 COURT ST::BROOKLYN NY 11299",
     {"L0 F1 A1 K4 ", "L0 F1 A0 K0 11201,11202 svc"}},
    // 11 over three city groups: every group in both passes, each by the
    // non-postal name's ZIP keys.
    {"NonPostalCityOfThreeGroups",
     "25 UNION RD::NIAGARA FRONTIER NY",
     {"L1 F1 A0 K3 12601,14120,14224 svc", "L1 F0 A0 K3 12601,14120,14224 svc",
      "L1 F0 A0 K3 12601,14120,14224 svc", "L2 F1 A0 K3 12601,14120,14224 svc",
      "L2 F0 A0 K3 12601,14120,14224 svc", "L2 F0 A0 K3 12601,14120,14224 svc"}},
    // 22: the ZIP's and the city's keys of one group.
    {"SameFinanceNumber",
     "50 W 34TH ST::KENMORE NY 14201",
     {"L0 F1 A0 K2 14201,14202,14217 nearest",
      "L0 F1 A0 K2 14201,14202,14217 nearest"}},
};
INSTANTIATE_TEST_SUITE_P(Classes, ZipContexts, testing::ValuesIn(kCases),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

} // namespace
