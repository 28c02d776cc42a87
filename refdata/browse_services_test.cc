// Browse services: their replies for the test universe, checked against
// golden texts (refdata/testdata/browse/NAME.golden, the reply as the
// server sends it: the status left-aligned in 6 characters, then the text;
// NUV_UPDATE_GOLDEN=1 rewrites them), and their failures and limits.
#include "refdata/browse_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "refdata/amsii_connect.h"
#include "refdata/lookup_test_support.h"

namespace {

using lookup_test::kNY;
using lookup_test::kPR;
using lookup_test::lookups;

constexpr std::size_t kReplyArea = 65529;

// The case name is the file name, so two cases with one name would share a golden file. The path
// lies in the source tree, which is where an update run writes.
std::string golden_path(const std::string& name) {
  return (std::filesystem::path(nuvtest::source_dir()) / "refdata" / "testdata" / "browse" / (name + ".golden")).string();
}

// The painter reply of a service's status and text.
std::string painter_reply(int status, const char* text, int length) {
  // The format pads to six characters but never shortens: -1 becomes "-1" and four blanks. The
  // longest int, 11 characters with its sign, still fits the 16 bytes with the NUL.
  char field[16];
  std::snprintf(field, sizeof field, "%-6d", status);
  return std::string(field) + std::string(text, static_cast<std::size_t>(length));
}

using service_call = void (*)(char* out, std::size_t capacity, int* status, int* length);

// The call is a plain function pointer, so a case's lambda can capture nothing and has to name its
// arguments as constants. What varies at run time is only the buffer, its capacity and the two
// results.
struct GoldenCase {
  const char* name;
  service_call call;
};

// pz2s as the server answers it: the state and city key after a result of 1.
void pz2s_reply(const char* zip, char* out, std::size_t capacity, int* status, int* length) {
  // A new answer has an empty code and city key -1, and the text is formatted from it only after a
  // result of 1. Results 0, -1 and -2 give an empty text with the result itself as the status.
  zip_state_answer a;
  *status = pz2s_service(zip, &a);
  // The golden test reuses one static buffer, so without this NUL a ZIP that is not found would
  // leave the text of an earlier case there, and the strlen check against length 0 would fail.
  out[0] = '\0';
  *length = *status == 1 ? std::snprintf(out, capacity, "%s\t%d", a.state_code, a.city_key) : 0;
}

// Each lambda takes out, capacity, status and length in that order. A key of -1 mostly means "not
// given" and moves the service to its next way of searching: pzp5 with ZIP key -1 and ZIP 10008
// searches by ZIP, and with both -1 by city key 3. City key -2 makes it use the non-postal name.
// The order of the entries does not matter to the golden files, which are found by name.
const GoldenCase kGolden[] = {
    {"pz2s", [](char* o, std::size_t c, int* s, int* l) { pz2s_reply("00926", o, c, s, l); }},
    {"pz2s_not_found", [](char* o, std::size_t c, int* s, int* l) { pz2s_reply("99999", o, c, s, l); }},
    {"pctd_city", [](char* o, std::size_t c, int* s, int* l) { pctd_service(o, c, "NEW YORK", 'C', kNY, 1, s, l); }},
    {"pctd_city_group",
     [](char* o, std::size_t c, int* s, int* l) { pctd_service(o, c, "BUFFALO", 'C', kNY, 6, s, l); }},
    {"pctd_non_postal",
     [](char* o, std::size_t c, int* s, int* l) { pctd_service(o, c, "MANHATTAN", 'N', kNY, -1, s, l); }},
    {"pctd_unknown", [](char* o, std::size_t c, int* s, int* l) { pctd_service(o, c, "NOWHERE", 'N', kNY, -1, s, l); }},
    {"pzpd_one_name", [](char* o, std::size_t c, int* s, int* l) { pzpd_service(o, c, kNY, 4, s, l); }},
    {"pzpd_names", [](char* o, std::size_t c, int* s, int* l) { pzpd_service(o, c, kNY, 5, s, l); }},
    {"pzpd_unknown", [](char* o, std::size_t c, int* s, int* l) { pzpd_service(o, c, kNY, 99, s, l); }},
    {"palt", [](char* o, std::size_t c, int* s, int* l) { palt_service(o, c, kNY, 4, 1, s, l); }},
    {"palt_none", [](char* o, std::size_t c, int* s, int* l) { palt_service(o, c, kNY, 4, 2, s, l); }},
    {"purb_city", [](char* o, std::size_t c, int* s, int* l) { purb_service(o, c, "", kPR, 1, -1, -1, -1, s, l); }},
    {"purb_percent_in_zip",
     [](char* o, std::size_t c, int* s, int* l) { purb_service(o, c, "%", kPR, 1, 1, 1, -1, s, l); }},
    {"purb_contains",
     [](char* o, std::size_t c, int* s, int* l) { purb_service(o, c, "GLAD", kPR, 1, -1, -1, -1, s, l); }},
    {"purb_ends_with",
     [](char* o, std::size_t c, int* s, int* l) { purb_service(o, c, "RITA.", kPR, 1, -1, -1, -1, s, l); }},
    {"purb_key", [](char* o, std::size_t c, int* s, int* l) { purb_service(o, c, "", kPR, 1, -1, -1, 3, s, l); }},
    {"pcty_state", [](char* o, std::size_t c, int* s, int* l) { pcty_service(o, c, "", kNY, -1, s, l); }},
    {"pcty_beginning", [](char* o, std::size_t c, int* s, int* l) { pcty_service(o, c, "B", kNY, -1, s, l); }},
    {"pcty_exact", [](char* o, std::size_t c, int* s, int* l) { pcty_service(o, c, "MANHATTAN.", kNY, -1, s, l); }},
    {"pcty_city_key", [](char* o, std::size_t c, int* s, int* l) { pcty_service(o, c, "X", kNY, 5, s, l); }},
    {"pzp5_zip_key", [](char* o, std::size_t c, int* s, int* l) { pzp5_service(o, c, "", kNY, 9, -1, -1, s, l); }},
    {"pzp5_zip", [](char* o, std::size_t c, int* s, int* l) { pzp5_service(o, c, "", kNY, -1, 10008, -1, s, l); }},
    {"pzp5_city", [](char* o, std::size_t c, int* s, int* l) { pzp5_service(o, c, "", kNY, -1, -1, 3, s, l); }},
    {"pzp5_non_postal",
     [](char* o, std::size_t c, int* s, int* l) { pzp5_service(o, c, "MANHATTAN", kNY, -1, -1, -2, s, l); }},
    {"pzp5_puerto_rico", [](char* o, std::size_t c, int* s, int* l) { pzp5_service(o, c, "", kPR, -1, -1, 2, s, l); }},
    {"prhc_zip", [](char* o, std::size_t c, int* s, int* l) { prhc_service(o, c, "", kNY, 8, -1, s, l); }},
    {"prhc_city_ends_with", [](char* o, std::size_t c, int* s, int* l) { prhc_service(o, c, "5.", kNY, -1, 5, s, l); }},
    {"prhc_none", [](char* o, std::size_t c, int* s, int* l) { prhc_service(o, c, "", kNY, 4, -1, s, l); }},
    {"pals_city",
     [](char* o, std::size_t c, int* s, int* l) { pals_service(o, c, kNY, 1, -1, "", "", "", "", "", s, l); }},
    {"pals_zip_name", [](char* o, std::size_t c, int* s,
                         int* l) { pals_service(o, c, kNY, 1, 5, "10002", "", "MLK", "BLVD", "", s, l); }},
    {"pals_directional",
     [](char* o, std::size_t c, int* s, int* l) { pals_service(o, c, kNY, 1, 5, "10002", "E", "", "", "", s, l); }},
    {"pals_none", [](char* o, std::size_t c, int* s,
                     int* l) { pals_service(o, c, kNY, 1, 4, "10001", "", "GREAT WHITE", "", "", s, l); }},
    {"pbld_zip", [](char* o, std::size_t c, int* s,
                    int* l) { pbld_service(o, c, false, "", "", "", "", false, kNY, 1, 4, 1, s, l); }},
    {"pbld_name_unit",
     [](char* o, std::size_t c, int* s,
        int* l) { pbld_service(o, c, false, "", "EMPIRE STATE BLDG", "STE", "", false, kNY, 1, 4, 1, s, l); }},
    {"pbld_street_keys", [](char* o, std::size_t c, int* s,
                            int* l) { pbld_service(o, c, false, "1", "", "", "350", false, kNY, 1, -1, 1, s, l); }},
    {"pbld_by_sound",
     [](char* o, std::size_t c, int* s,
        int* l) { pbld_service(o, c, false, "", "EMPIRE STAT BLDG", "", "", false, kNY, 1, 4, 1, s, l); }},
    {"pbld_no_clue", [](char* o, std::size_t c, int* s,
                        int* l) { pbld_service(o, c, false, "", "", "", "", false, kNY, 1, -1, 1, s, l); }},
    {"pstr_zip", [](char* o, std::size_t c, int* s,
                    int* l) { pstr_service(o, c, false, "", "", "", "", "", "", false, kNY, 1, 4, 1, -1, s, l); }},
    {"pstr_city_name",
     [](char* o, std::size_t c, int* s,
        int* l) { pstr_service(o, c, false, "", "COURT", "", "", "", "", false, kNY, -2, -1, 2, -1, s, l); }},
    {"pstr_group_pattern",
     [](char* o, std::size_t c, int* s,
        int* l) { pstr_service(o, c, false, "", "%A%.", "", "", "", "", false, kNY, 6, -1, 6, -1, s, l); }},
    {"pstr_by_sound",
     [](char* o, std::size_t c, int* s,
        int* l) { pstr_service(o, c, false, "", "BRODWAY", "", "", "", "", false, kNY, 1, 4, 1, -1, s, l); }},
    {"pstr_directional",
     [](char* o, std::size_t c, int* s,
        int* l) { pstr_service(o, c, false, "", "", "", "S", "AVE", "", false, kNY, 1, 5, 1, -1, s, l); }},
    {"pstr_puerto_rico_urbanization",
     [](char* o, std::size_t c, int* s,
        int* l) { pstr_service(o, c, true, "", "CALLE 1", "", "", "", "RITA", false, kPR, 1, 1, 1, -1, s, l); }},
    {"pstr_puerto_rico_prefix_only",
     [](char* o, std::size_t c, int* s,
        int* l) { pstr_service(o, c, true, "", "CALLE", "", "", "", "", false, kPR, 1, 1, 1, -1, s, l); }},
    {"pstr_no_clue", [](char* o, std::size_t c, int* s,
                        int* l) { pstr_service(o, c, false, "", "", "", "", "", "", false, kNY, 1, -1, 1, -1, s, l); }},
};

// Deriving from the lookups fixture gives the parameterized cases the same db_ as the TEST_F tests
// below, so a mismatch can print its log.
class BrowseGolden : public lookups, public testing::WithParamInterface<GoldenCase> {};

TEST_P(BrowseGolden, MatchesItsGoldenText) {
  const GoldenCase& c = GetParam();
  // Static keeps nearly 64 KiB off the stack; the text of the previous case therefore stays in it
  // until the service writes.
  static char out[kReplyArea];
  // Neither start value is an expected answer: a status left unset would show as 99 in the reply,
  // and a length left unset stops at the next check.
  int status = 99, length = -1;
  c.call(out, sizeof out, &status, &length);
  // This has to stop the test, not just record a failure, because painter_reply casts the length
  // to size_t and -1 would become a huge count.
  ASSERT_GE(length, 0);
  // The reply is cut by length while C callers read up to the NUL, so both have to name the same
  // end.
  EXPECT_EQ(std::strlen(out), static_cast<std::size_t>(length));
  const std::string reply = painter_reply(status, out, length);
  // The file is written before it is compared, so an update run compares the reply with what it
  // has just stored; look at the changed golden files to judge the new texts. Only a value
  // beginning with "1" turns this on.
  if (const char* update = std::getenv("NUV_UPDATE_GOLDEN"); update != nullptr && update[0] == '1') {
    nuvtest::write_file(golden_path(c.name), reply);
  }
  EXPECT_EQ(reply, nuvtest::read_file(golden_path(c.name))) << db_.log();
}

// The case name also becomes part of the test name, which GoogleTest requires to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Services, BrowseGolden, testing::ValuesIn(kGolden),
                         [](const auto& i) { return std::string(i.param.name); });

struct StateCase {
  const char* zip;
  int result;
  const char* state;
  int city_key;
};
// The two ZIPs with result 0 expect the answer's initial values, an empty code and city key -1.
// "1000" shows that a four-digit text is not taken for 01000.
const StateCase kStates[] = {
    {"00926", 1, "PR", 1}, {"09021", 1, "AE", 1}, {"14224", 1, "NY", 7}, {"99999", 0, "", -1}, {"1000", 0, "", -1},
};

TEST_F(lookups, Pz2sFindsTheStateOfAZip) {
  for (const StateCase& c : kStates) {
    SCOPED_TRACE(c.zip);
    // Declared inside the loop so that a ZIP that is not found cannot show the state of the ZIP
    // before it.
    zip_state_answer a;
    EXPECT_EQ(pz2s_service(c.zip, &a), c.result);
    EXPECT_STREQ(a.state_code, c.state);
    EXPECT_EQ(a.city_key, c.city_key);
  }
}

// With the connection closed, the first statement a service tries fails. For pstr that may be in
// its builder or in run_rows, and both ways end in fail, which replaces any statement text in the
// buffer with the 15-character message.
TEST_F(lookups, AFailedStatementAnswersSeeLog) {
  ASSERT_EQ(close_ams_db(), 0);
  char out[256];
  int status = 0, length = 0;
  pstr_service(out, sizeof out, false, "", "", "", "", "", "", false, kNY, 1, 4, 1, -1, &status, &length);
  EXPECT_EQ(status, -1);
  EXPECT_STREQ(out, "ERROR: See log.");
  EXPECT_EQ(length, 15);
  pcty_service(out, sizeof out, "", kNY, -1, &status, &length);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(length, 15);
  zip_state_answer a;
  // pz2s has no reply text, so its return value alone tells a failure (-1) from a ZIP without a
  // state (0).
  EXPECT_EQ(pz2s_service("10001", &a), -1);
}

// The four rows take 14 + 14 + 16 + 20 = 64 bytes, CR LF included. The 16 bytes left of 80 are too
// few for the next row, which is removed whole. More cities would follow, but the service stops at
// the first row that does not fit, hence the single log entry.
TEST_F(lookups, RowsThatDoNotFitAreCutAfterTheLastWholeRowAndLogged) {
  char out[80];
  int status = 0, length = 0;
  pcty_service(out, sizeof out, "", kNY, -1, &status, &length);
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(out, "1\tC\tNEW YORK\r\n2\tC\tBROOKLYN\r\n3\tC\tHOLTSVILLE\r\n4\tC\tFISHERS ISLAND\r\n");
  EXPECT_EQ(length, 64);
  EXPECT_EQ(db_.log_entries("Buffer Overflow"), 1) << db_.log();
}

TEST_F(lookups, PctyRefusesAPatternLongerThan32) {
  char out[256];
  int status = -9, length = -1;
  // 33 is the first length over the limit. The start values -9 and -1 show that the service itself
  // set both zeros.
  pcty_service(out, sizeof out, std::string(33, 'A').c_str(), kNY, -1, &status, &length);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(length, 0);
}

// ZIP 10001 whose city row is doubled.
TEST(ZipDetail, TwoCityRowsOfAZipAreRefused) {
  amsii_test::scoped_universe db(amsii_test::small_universe(), amsii_test::current_version());
  // The primary key has to go first, or the insert below would be rejected for duplicate keys. The
  // number in the table name is the state key. The insert copies the table into itself, so every
  // city row is doubled, not just the one this ZIP uses.
  ASSERT_EQ(amsii_test::admin_sql("ALTER TABLE " + db.name() + ".cty_0 DROP PRIMARY KEY"), "");
  ASSERT_EQ(amsii_test::admin_sql("INSERT INTO " + db.name() + ".cty_0 SELECT * FROM " + db.name() + ".cty_0"), "");
  lookup_test::session s(db);
  char out[256];
  int status = 0, length = 0;
  pzpd_service(out, sizeof out, kNY, 1, &status, &length);
  EXPECT_EQ(status, -2);
  EXPECT_STREQ(out, "ERROR: See log.");
  EXPECT_EQ(length, 15);
}

// ZIP 10001 with rural routes 12, 120 and highway contract routes 112, 12.
universe routes_universe() {
  universe u = amsii_test::small_universe();
  // True gives an "RR" route and false an "HC" one. Number 12 occurs in both kinds, 120 holds 12
  // without ending in it, 112 ends in it, and 7 does neither, so each sort of pattern keeps a
  // different set.
  for (const auto& [rural, number] :
       {std::pair{true, 12}, std::pair{true, 120}, std::pair{false, 112}, std::pair{false, 12}, std::pair{true, 7}}) {
    u_route r;
    r.zip = "10001";
    r.rural = rural;
    r.number = number;
    u.states[0].routes.push_back(r);
  }
  return u;
}

// The expected routes are joined by "|" in the order routes_universe adds them, so the test checks
// the order as well as the choice.
struct RoutePattern {
  const char* pattern;
  const char* routes;
};
// "12." drops RR 120, which only holds 12, while "12" keeps it. "RR" shows that the kind is part
// of the text searched. In "%12" and ".X" the first character alone decides, and the rest is
// ignored. "9" matches nothing, yet status 0 is expected, since the ZIP does have routes.
const RoutePattern kRoutePatterns[] = {
    {"12.", "RR 12|HC 112|HC 12"},
    {"12", "RR 12|RR 120|HC 112|HC 12"},
    {"RR", "RR 12|RR 120|RR 7"},
    {"", "RR 12|RR 120|HC 112|HC 12|RR 7"},
    {"%12", "RR 12|RR 120|HC 112|HC 12|RR 7"},
    {".X", "RR 12|RR 120|HC 112|HC 12|RR 7"},
    {"9", ""},
};

TEST(RouteBrowse, PatternsEndWithOrHoldTheRouteText) {
  amsii_test::scoped_universe db(routes_universe(), amsii_test::current_version());
  lookup_test::session s(db);
  for (const RoutePattern& c : kRoutePatterns) {
    SCOPED_TRACE(c.pattern);
    char out[4096];
    int status = -9, length = 0;
    prhc_service(out, sizeof out, c.pattern, kNY, 1, -1, &status, &length);
    EXPECT_EQ(status, 0);
    std::string routes;
    for (const std::string& line : lookup_test::lines(out)) {
      const size_t first = line.find('\t');
      // The route is the second field, between the first two TABs. In a row starting "1", TAB, "RR
      // 12", TAB the TABs are at 1 and 7, so 7 - 1 - 1 = 5 characters are taken from position 2.
      routes += (routes.empty() ? "" : "|") + line.substr(first + 1, line.find('\t', first + 1) - first - 1);
    }
    EXPECT_EQ(routes, c.routes);
  }
}

}  // namespace
