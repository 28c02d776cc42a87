// Data status, version and service area of the AMS-II data.
#include "refdata/amsii_status.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/daynum_testing.h"
#include "common/state_table.h"
#include "refdata/amsii_query.h"
#include "refdata/amsii_test_support.h"

namespace {

using amsii_test::amsii_env;
using amsii_test::scoped_universe;

// A state with `zips` ZIP rows, numbered from first_zip.
u_state state_with_zips(const std::string& code, int first_zip, int zips) {
  // The ZIPs are consecutive and zero-padded to five digits, so 501 would become "00501". They all
  // belong to the one city, because the tests care about row counts and ranges, not addresses.
  u_state s;
  s.code = code;
  s.cities = {{"CITY", "", ""}};
  for (int i = 0; i < zips; ++i) {
    u_zip z;
    char text[12];
    std::snprintf(text, sizeof text, "%05d", first_zip + i);
    z.zip = text;
    z.city = "CITY";
    s.zips.push_back(z);
  }
  return s;
}

// The first n states of the state table (in code order), one ZIP each.
universe states_universe(int n) {
  // The ZIPs start at 10000 and differ by state, so no two states share one. n must not exceed the
  // number of entries in state_table.
  universe u;
  for (int i = 0; i < n; ++i) u.states.push_back(state_with_zips(state_table[i].code, 10000 + i, 1));
  return u;
}

// Dereferences the lookup directly, so the code must be one that the state table has.
const state_entry& entry(const char* code) { return *state_by_code(code); }

TEST(ServiceArea, TheTestUniverseIsALimitedServiceArea) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  env.connect();
  ASSERT_EQ(LoadServiceArea("", 0, 0), 0) << env.log();
  // The title ends in a blank after the last code, which is why two blanks stand before the
  // closing stars. States appear in code order, not key order: AE has key 10 but comes before NY
  // with key 0.
  EXPECT_NE(env.log().find("*** Limited USPS Service Area: AE NY PR TX  ***\n"
                           "Served ZIP prefixes: 00 06 09 10 11 12 13 14 73 75 76 77 78\n"),
            std::string::npos)
      << env.log();
  EXPECT_EQ(limited_service_area(), 1);
  // One bit per key: NY 0, PR 1, AE 10 and TX 42.
  EXPECT_EQ(loaded_states, (uint64_t{1} << 0) | (uint64_t{1} << 1) | (uint64_t{1} << 10) | (uint64_t{1} << 42));
  EXPECT_EQ(entry("NY").row_count, 14);
  // ZIPs are kept as numbers, so 00501 reads back as 501. A state without tables, such as CA
  // below, keeps the row count -1.
  EXPECT_EQ(entry("NY").zip_min, 501);
  EXPECT_EQ(entry("NY").zip_max, 14224);
  EXPECT_EQ(entry("CA").row_count, -1);
  EXPECT_EQ(amsii_prefix_served(74), 0);  // OK alone uses 74
  EXPECT_EQ(amsii_prefix_served(78), 1);
}

TEST(ServiceArea, TheCurrentMonthLogsTheDaysToExpiry) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  env.connect();
  // Calls AmsiiStatus directly, so the result is the number of loaded states, where
  // LoadServiceArea would give 0.
  ASSERT_EQ(AmsiiStatus(0, 0), 4);
  const std::string version = amsii_test::current_version();
  EXPECT_EQ(std::string(amsii_data_version()), version);
  const std::chrono::year_month_day expiry = civil::version_expiry(version);
  // Day numbers count from 1 January 2000. The expected day is worked out with the chrono
  // calendar, independently of the code under test.
  const std::chrono::sys_days day_zero{std::chrono::year{2000} / 1 / 1};
  EXPECT_EQ(amsii_expiry_daynum(), (std::chrono::sys_days{expiry} - day_zero).count());
  const int days = civil::days_until(expiry);
  EXPECT_GT(days, 0);
  EXPECT_EQ(amsii_days_left(), days);
  EXPECT_NE(env.log().find("*** USPS data expiration in " + std::to_string(days) + " days ***"), std::string::npos)
      << env.log();
}

// A version text to store, the result the open must give and a piece of the log it must leave.
struct VersionCase {
  const char* name;
  const char* version;
  int result;
  const char* log_text;
};
// "0120" is well formed, month 01 of year 20, so it passes the format check and fails only at the
// expiry check, after the states were counted. The other rows fail in read_version, before any
// state is counted.
const VersionCase kVersionCases[] = {
    {"Expired", "0120", kStatusExpired, "*** ERROR -6 *** fx() ***\nFATAL: USPS data has expired\n"},
    {"MonthThirteen", "1325", kStatusBadVersion, "FATAL: bad USPS data version (1325)"},
    {"MonthZero", "0025", kStatusBadVersion, "FATAL: bad USPS data version (0025)"},
    {"NotDigits", "1/25", kStatusBadVersion, "FATAL: bad USPS data version (1/25)"},
    {"PathText", "%v..", kStatusBadVersion, "FATAL: bad USPS data version (%v..)"},
};

class DataVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(DataVersion, IsRefusedWithItsCode) {
  const VersionCase& c = GetParam();
  // The database is built with a well-formed version and changed afterwards, so the bad text
  // reaches the table without passing through the builder.
  scoped_universe db(amsii_test::small_universe(), "0125");
  ASSERT_EQ(amsii_test::admin_sql("UPDATE " + db.name() + ".qezub SET version = '" + c.version + "'"), "");
  amsii_env env(db.name());
  env.connect();
  EXPECT_EQ(LoadServiceArea("", 0, 0), c.result);
  EXPECT_NE(env.log().find(c.log_text), std::string::npos) << env.log();
  if (c.result == kStatusBadVersion) {
    EXPECT_STREQ(amsii_data_version(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, DataVersion, testing::ValuesIn(kVersionCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The row count is checked before the text is looked at, so the result is -3 whatever the two
// versions say.
TEST(DataStatus, AVersionTableWithTwoRowsIsRefused) {
  scoped_universe db(amsii_test::small_universe(), amsii_test::current_version());
  ASSERT_EQ(amsii_test::admin_sql("INSERT INTO " + db.name() + ".qezub VALUES ('0125')"), "");
  amsii_env env(db.name());
  env.connect();
  EXPECT_EQ(AmsiiStatus(0, 0), kStatusNotOneRow);
  EXPECT_NE(env.log().find("*** ERROR -3 *** fx() ***\nSELECT version FROM qezub\nExpecting one row\n"),
            std::string::npos)
      << env.log();
}

// The first open leaves TX in the shared state table, and its environment ends with the block
// before the second database is opened. The second holds NY alone, so anything of TX that is still
// there comes from the earlier open.
TEST(DataStatus, ANewOpenForgetsTheStatesOfTheLastOne) {
  {
    amsii_env env(amsii_test::kTestUniverseDatabase);
    env.connect();
    ASSERT_EQ(LoadServiceArea("", 0, 0), 0);
    ASSERT_EQ(entry("TX").row_count, 3);
  }
  scoped_universe db(amsii_test::small_universe(), amsii_test::current_version());
  amsii_env env(db.name());
  env.connect();
  ASSERT_EQ(LoadServiceArea("", 0, 0), 0);
  EXPECT_EQ(entry("TX").row_count, -1);
  // Exactly bit 0: an added or leftover state would set another bit.
  EXPECT_EQ(loaded_states, uint64_t{1});
  EXPECT_EQ(amsii_prefix_served(78), 0);
  EXPECT_EQ(amsii_prefix_served(10), 1);
}

struct AreaCase {
  const char* name;
  int states;
  bool complete;
};
// The two sides of the limit: 60 loaded states make the area complete, 59 do not.
const AreaCase kAreaCases[] = {{"SixtyStatesAreComplete", 60, true}, {"FiftyNineAreLimited", 59, false}};

class ServiceAreaSize : public testing::TestWithParam<AreaCase> {};

// With one ZIP per state the counts stay far below the limits of the state order check, so only
// the number of states decides.
TEST_P(ServiceAreaSize, DecidesCompleteOrLimited) {
  const AreaCase& c = GetParam();
  scoped_universe db(states_universe(c.states), amsii_test::current_version());
  amsii_env env(db.name());
  env.connect();
  ASSERT_EQ(LoadServiceArea("", 0, 0), 0) << env.log();
  EXPECT_EQ(limited_service_area(), c.complete ? 0 : 1);
  EXPECT_EQ(env.log().find("*** Complete USPS Service Area ***") != std::string::npos, c.complete) << env.log();
  if (c.complete) {
    // The ZIPs of this universe all lie in prefix 10, so the other 99 can be served only because
    // the area is complete.
    for (int p = 0; p < 100; ++p) EXPECT_EQ(amsii_prefix_served(p), 1) << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ServiceAreaSize, testing::ValuesIn(kAreaCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The order check of the state keys, by the ZIP rows of MP (57), MH (58)
// and OR (59).
struct OrderCase {
  // Row counts for the three states; 0 leaves the state out of the universe, so it has no tables
  // and counts as 0.
  const char* name;
  int mp, mh, oregon;
  bool refused;
};
// Each limit is tried at its last accepted and first refused value, 400 and 401 for MP, 700 and
// 701 for MH. The row with one OR ZIP shows that MH is not judged when OR has data.
const OrderCase kOrderCases[] = {
    {"MpWith401RowsIsRefused", 401, 0, 0, true},
    {"MpWith400RowsIsAccepted", 400, 0, 0, false},
    {"MhWith701RowsAloneIsRefused", 0, 701, 0, true},
    {"MhWith701RowsAndOregonIsAccepted", 0, 701, 1, false},
    {"MhWith700RowsAloneIsAccepted", 0, 700, 0, false},
};

class StateKeyOrder : public testing::TestWithParam<OrderCase> {};

// The starting ZIPs give each state distinct consecutive numbers: 701 rows of MH run from 96100 to
// 96800, below OR at 97001. The order check looks at the counts alone, not at the ZIP values.
TEST_P(StateKeyOrder, RefusesDataOfAnotherStateOrder) {
  const OrderCase& c = GetParam();
  universe u;
  if (c.mp > 0) u.states.push_back(state_with_zips("MP", 96000, c.mp));
  if (c.mh > 0) u.states.push_back(state_with_zips("MH", 96900 - 800, c.mh));
  if (c.oregon > 0) u.states.push_back(state_with_zips("OR", 97001, c.oregon));
  scoped_universe db(u, amsii_test::current_version());
  amsii_env env(db.name());
  env.connect();
  const int rc = AmsiiStatus(0, 0);
  if (c.refused) {
    EXPECT_EQ(rc, kStatusStateOrder);
    EXPECT_NE(env.log().find("*** ERROR -99 *** fx() ***\nFATAL:REHASH_STATE\n"), std::string::npos) << env.log();
  } else {
    EXPECT_GT(rc, 0) << env.log();
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, StateKeyOrder, testing::ValuesIn(kOrderCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The index preloads run on the calling thread's connection, seen through
// the server's statement profiling of that session.
class IndexPreloads {
 public:
  // Starts the profiling; the server then keeps the session's last 100
  // statements.
  IndexPreloads() {
    // Profiling belongs to the database session, so the object must be created after env.connect()
    // and before the calls it is to observe, on the same thread.
    EXPECT_EQ(ExecAMSII("SET profiling = 1"), 0);
    // The first statement profiled, so never a preload.
    EXPECT_EQ(ExecAMSII("SET profiling_history_size = 100"), 0);
  }
  // The preload statements run since, in order.
  std::vector<std::string> statements() const {
    std::vector<std::string> preloads;
    if (amsii_statement("SHOW PROFILES") < 0) {
      ADD_FAILURE() << "SHOW PROFILES";
      return preloads;
    }
    int rows = 0;
    // Without a buffer the rows are taken from the returned text, one line per row.
    std::istringstream text(FetchAMSII("fx()", &rows, nullptr, 0));
    EXPECT_GT(rows, 0);
    // The server lists the profiles oldest first. The largest case has 4 states and 11 tables, 44
    // preloads, so within a history of 100 some of the counting statements before them must still
    // be at the top.
    bool first = true;
    // The query is what follows the last tab, without the final CR. With that tab at index 8 and
    // the last character before the CR at 30, substr starts at 9 and takes 22 characters.
    for (std::string row; std::getline(text, row);) {
      // Query_ID, Duration, Query; the line ends with CR.
      const std::string query = row.substr(row.rfind('\t') + 1, row.find_last_not_of('\r') - row.rfind('\t'));
      const bool preload = query.rfind("LOAD INDEX INTO CACHE ", 0) == 0;
      // An earlier statement still listed: no preload fell out of the history.
      if (first && preload) ADD_FAILURE() << "the profile history may have lost preloads";
      first = false;
      if (preload) preloads.push_back(query);
    }
    return preloads;
  }
};

// Tables the preload reads: per state (as TABLE_KEY), then national.
constexpr const char* kPerStateTables[] = {"ahg", "als", "cty", "fnm", "hgr", "npc", "rhc", "str", "unq", "zmv", "zp5"};
// In the order in which AmsiiStatus loads them: the three tables of its first loop, then those of
// load_name_keys.
constexpr const char* kNationalTables[] = {"cnm", "frm", "pnm", "sfx", "uty", "congress", "county", "unm", "urb"};

// The test universe's ZIP rows: AE (key 10) 4, NY (0) 14, PR (1) 3, TX (42)
// 3; the preload goes through the states in code order.
struct PreloadCase {
  // threshold 0 turns the per-state preload off, and name_keys 0 the national one. state_keys
  // follow the code order of state_table, so AE (10) stands before NY (0).
  const char* name;
  int name_keys;
  int threshold;
  std::vector<int> state_keys;  // states whose tables are preloaded, in order
};
// googletest calls this to print a parameter, so a failure shows the case name instead of the raw
// bytes of the struct.
void PrintTo(const PreloadCase& c, std::ostream* os) { *os << c.name; }

// A threshold of 3 still takes PR and TX, which have exactly 3 rows; 4 drops them and keeps AE
// with 4 and NY with 14. At 5 only NY is left, and 15 is above its count, so nothing is loaded.
const PreloadCase kPreloadCases[] = {
    {"NothingAsked", 0, 0, {}},
    {"EveryLoadedState", 0, 1, {10, 0, 1, 42}},
    {"StatesWithExactlyTheThresholdIncluded", 0, 3, {10, 0, 1, 42}},
    {"StatesBelowTheThresholdSkipped", 0, 4, {10, 0}},
    {"OnlyTheLargestState", 0, 14, {0}},
    {"NoStateLargeEnough", 0, 15, {}},
    {"NationalTablesAlone", 1, 0, {}},
    {"NationalTablesAfterTheStates", 1, 5, {0}},
};

class StatePreload : public testing::TestWithParam<PreloadCase> {};

TEST_P(StatePreload, ReadsTheTablesOfStatesWithEnoughRows) {
  const PreloadCase& c = GetParam();
  amsii_env env(amsii_test::kTestUniverseDatabase);
  env.connect();
  const IndexPreloads preloads;
  // The result stays 4 in every case, because the threshold selects what is preloaded and not what
  // counts as loaded.
  EXPECT_EQ(AmsiiStatus(c.name_keys, c.threshold), 4) << env.log();
  std::vector<std::string> expected;
  // Tables form the outer loop and states the inner one, as in AmsiiStatus, where one call of
  // load_state_keys handles a table for all states. The comparison is exact, so a changed order
  // fails too.
  for (const char* table : kPerStateTables) {
    for (const int key : c.state_keys) {
      expected.push_back(std::string("LOAD INDEX INTO CACHE ") + table + "_" + std::to_string(key));
    }
  }
  if (c.name_keys != 0) {
    for (const char* table : kNationalTables) expected.push_back(std::string("LOAD INDEX INTO CACHE ") + table);
  }
  EXPECT_EQ(preloads.statements(), expected);
  EXPECT_EQ(env.log().find("ERROR"), std::string::npos) << env.log();
}

INSTANTIATE_TEST_SUITE_P(Thresholds, StatePreload, testing::ValuesIn(kPreloadCases),
                         [](const auto& i) { return std::string(i.param.name); });

// These tables are not part of the AmsiiStatus preload, so load_slk_keys is called directly and
// needs no state counts first.
TEST(IndexPreload, SuiteLinkTables) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  env.connect();
  const IndexPreloads preloads;
  EXPECT_EQ(load_slk_keys(), 0);
  EXPECT_EQ(preloads.statements(), (std::vector<std::string>{"LOAD INDEX INTO CACHE sl1", "LOAD INDEX INTO CACHE sl2",
                                                             "LOAD INDEX INTO CACHE sl9"}));
  EXPECT_EQ(env.log().find("ERROR"), std::string::npos) << env.log();
}

TEST(IndexPreload, AMissingStateTableIsSkippedWithoutALogLine) {
  scoped_universe db(amsii_test::small_universe(), amsii_test::current_version());
  ASSERT_EQ(amsii_test::admin_sql("DROP TABLE " + db.name() + ".ahg_0"), "");
  amsii_env env(db.name());
  env.connect();
  // Fills the state table, so that load_state_keys then tries NY. zp5_0 still exists and the state
  // counts as loaded; only its ahg_0 is gone.
  ASSERT_EQ(AmsiiStatus(0, 0), 1);
  EXPECT_EQ(load_state_keys("ahg", 1), 0);
  EXPECT_EQ(env.log().find("ERROR"), std::string::npos) << env.log();
}

// No open has filled the state table here, yet load_state_keys must return -1: the name is checked
// before the states are walked, so a bad name fails even when no state would be visited.
TEST(IndexPreload, ATableNameIsCheckedBeforeItIsUsed) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  env.connect();
  EXPECT_EQ(load_name_keys("cnm; DROP TABLE cnm"), -1);
  EXPECT_EQ(load_state_keys("zp5 x", 1), -1);
}

}  // namespace
