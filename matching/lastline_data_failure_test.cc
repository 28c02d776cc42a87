// A lookup of the last line that fails in the database stops the address
// with CALL_NUV_SUPPORT and is logged; a missing per-state table is no
// failure, only no rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "matching/lastline_testing.h"
#include "refdata/amsii_connect.h"

namespace {

struct failure_case {
  const char* name;
  const char* change;   // SQL run on the universe's database first ("%s" is its name); empty: none
  bool disconnect;      // the thread's connection is closed before the address
  const char* address;
  std::vector<std::string> expected;
  const char* logged;   // a text the log must hold; empty: none
};

// The small universe with a second ZIP, so that 10005 lies in NY's ZIP
// range without being one of its ZIPs.
universe two_zip_universe() {
  universe u = amsii_test::small_universe();
  u_zip z = u.states[0].zips[0];
  z.zip = "10010";
  u.states[0].zips.push_back(z);
  return u;
}

const failure_case kCases[] = {
    {"ZipTableColumnRenamed", "ALTER TABLE `%s`.zp5_0 CHANGE apc apc_gone INT NOT NULL", false,
     "1 MAIN ST::NEW YORK NY 10001", {"OBSERVATION=45 CALL_NUV_SUPPORT", "DATA_ERROR=1", "ZIP_FOUND=0"},
     "Zip2CtyState()"},
    {"ZipMoveColumnRenamed", "ALTER TABLE `%s`.zmv_0 CHANGE zp5 zp5_gone INT NOT NULL", false, "1 MAIN ST::10005",
     {"OBSERVATION=45 CALL_NUV_SUPPORT", "DATA_ERROR=1", "ZIP_MOVE_STATE=-2"}, "zipmove_ape()"},
    {"ServerUnreachable", "", true, "1 MAIN ST::NEW YORK NY 10001",
     {"OBSERVATION=45 CALL_NUV_SUPPORT", "DATA_ERROR=1"}, "ResolveZipcode()"},
    {"MissingZipMoveTableIsNoRows", "DROP TABLE `%s`.zmv_0", false, "1 MAIN ST::10005",
     {"OBSERVATION=3 STATE", "DATA_ERROR=0", "ZIP_MOVE_STATE=-1"}, ""},
};

class LastLineDataFailure : public testing::TestWithParam<failure_case> {};

TEST_P(LastLineDataFailure, StopsWithCallNuvSupport) {
  const failure_case& c = GetParam();
  const amsii_test::scoped_universe db(two_zip_universe(), amsii_test::current_version());
  if (c.change[0] != '\0') {
    char sql[256];
    std::snprintf(sql, sizeof sql, c.change, db.name().c_str());
    ASSERT_EQ(amsii_test::admin_sql(sql), "");
  }
  lastline_test::engine_session session(db.name());
  if (c.disconnect) (void)close_ams_db();
  lastline_test::expect_outcome(lastline_test::outcome(c.address), c.expected);
  if (c.logged[0] != '\0') {
    EXPECT_NE(session.log().find(c.logged), std::string::npos) << session.log();
  }
}

INSTANTIATE_TEST_SUITE_P(Lookups, LastLineDataFailure, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
