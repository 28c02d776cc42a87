// Browse query builders: their messages, their sound and clue steps, and
// their limits with one row under and one over each.
#include "refdata/browse_query.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "refdata/amsii_context.h"
#include "refdata/browse_services.h"
#include "refdata/lookup_test_support.h"
#include "refdata/reply_text.h"

namespace {

using lookup_test::kNY;
using lookup_test::kPR;
using lookup_test::lookups;

// The reply of a builder.
struct built {
  int code;
  std::string reply;
  // Copied, because the next builder on this thread writes over the statement buffer; it has
  // meaning only when code is kBrowseReady.
  std::string statement;
};

// Runs one builder call with a fresh reply. Builders take different argument lists, so a test
// wraps its call in a lambda that takes only the reply. Text and statement are copied out before
// the stack buffer goes away.
template <typename Builder>
built build(Builder builder) {
  char buffer[1024];
  reply_text reply(buffer, sizeof buffer);
  const int code = builder(reply);
  return {code, reply.text(), thread_amsii_context().statement};
}

class BrowseQuery : public lookups {};

// ZIP key -1 with group 1 names an area, but such an area alone is not a clue: without street
// keys, a name or a ZIP the builder answers code 1.
TEST_F(BrowseQuery, WithoutAnyClueTheBuildersSaySo) {
  const built b = build([](reply_text& r) { return pbld_query(r, false, "", "", "", "", false, kNY, 1, -1, 1); });
  EXPECT_EQ(b.code, kBrowseNoClue);
  EXPECT_EQ(b.reply, "There is no name clue nor zip. Clue and/or zip required.");
  // A name made only of '%' and '_' would match any name that is not empty, so it counts as no
  // name.
  const built only_wildcards =
      build([](reply_text& r) { return pbld_query(r, false, "", "%_%", "", "", false, kNY, 1, -1, 1); });
  EXPECT_EQ(only_wildcards.code, kBrowseNoClue);
  const built s =
      build([](reply_text& r) { return pstr_query(r, false, "", "", "", "", "", "", false, kNY, 1, -1, 1, -1); });
  EXPECT_EQ(s.code, kBrowseNoClue);
  EXPECT_EQ(s.reply, "No street name clue nor Zip-code.");
}

TEST_F(BrowseQuery, AStreetNameEndingInAPointIsSearchedWithout) {
  const built b = build(
      [](reply_text& r) { return pstr_query(r, false, "", "BROADWAY.", "", "", "", "", false, kNY, 1, 4, 1, -1); });
  EXPECT_EQ(b.code, kBrowseReady);
  EXPECT_EQ(b.reply, "");
  EXPECT_NE(b.statement.find("pnm.nam = 'BROADWAY'"), std::string::npos) << b.statement;
  // One character over the 63 that a street name may have: the answer is the ordinary no-match
  // message, not the failure code.
  const built long_name = build([](reply_text& r) {
    return pstr_query(r, false, "", std::string(64, 'A').c_str(), "", "", "", "", false, kNY, 1, 4, 1, -1);
  });
  EXPECT_EQ(long_name.code, kBrowseNoMatch);
  EXPECT_EQ(long_name.reply, "Error: No Streets Match");
}

TEST_F(BrowseQuery, NothingMatchesByNameOrSound) {
  const built s =
      build([](reply_text& r) { return pstr_query(r, false, "", "XQXQ", "", "", "", "", false, kNY, 1, 4, 1, -1); });
  EXPECT_EQ(s.code, kBrowseNoMatch);
  EXPECT_EQ(s.reply, "Error: No Streets Match");
  const built b = build([](reply_text& r) { return pbld_query(r, false, "", "XQXQ", "", "", false, kNY, 1, 4, 1); });
  EXPECT_EQ(b.code, kBrowseNoMatch);
  EXPECT_EQ(b.reply, "Error: No Buildings Match");
  const built a = build([](reply_text& r) { return pals_query(r, kNY, 1, 4, "10001", "", "XQXQ", "", ""); });
  EXPECT_EQ(a.code, kBrowseNoMatch);
  EXPECT_EQ(a.reply, "Error: No Street Alias Matches");
  // A city without ZIPs runs no statement.
  const built none = build(
      [](reply_text& r) { return pstr_query(r, false, "", "MAIN", "", "", "", "", false, kNY, -99, -1, 99, -1); });
  EXPECT_EQ(none.code, kBrowseNoMatch);
  // A search without a match is a normal answer: none of the calls above may have left an error in
  // the log.
  EXPECT_EQ(db_.log().find("ERROR"), std::string::npos) << db_.log();
}

TEST_F(BrowseQuery, AMalformedStreetKeyListFails) {
  const built b =
      build([](reply_text& r) { return pbld_query(r, false, "1 OR 1=1", "", "", "", false, kNY, 1, -1, 1); });
  EXPECT_EQ(b.code, kBrowseFailed);
  EXPECT_EQ(b.reply, "");
  EXPECT_NE(db_.log().find("bad key list"), std::string::npos);
}

// purb_query takes no reply, so the test reads the thread's statement buffer directly, and must do
// so before the next call writes over it.
TEST_F(BrowseQuery, UrbanizationNames) {
  EXPECT_EQ(purb_query("%", kPR, 1, -1, 1, -1), kBrowseReady);
  EXPECT_EQ(std::string(thread_amsii_context().statement).find("LIKE"), std::string::npos);
  EXPECT_EQ(purb_query("RITA.", kPR, 1, -1, 1, -1), kBrowseReady);
  EXPECT_NE(std::string(thread_amsii_context().statement).find("unm.nam LIKE '%RITA'"), std::string::npos);
  // The quote must reach the SQL text behind a backslash so that it does not end the literal
  // early; the doubled backslash below is one character in C++.
  EXPECT_EQ(purb_query("O'RITA", kPR, 1, -1, 1, -1), kBrowseReady);
  EXPECT_NE(std::string(thread_amsii_context().statement).find("unm.nam LIKE '%O\\'RITA%'"), std::string::npos);
  EXPECT_EQ(purb_query(std::string(33, 'U').c_str(), kPR, 1, -1, 1, -1), kBrowseNoMatch);
}

// A key search that finds the name key 3 (BROADWAY) for any word.
int broadway_keys(bool, int, const char*, char* out, std::size_t size, const char* where, bool) {
  // The condition handed to the key search must be a WHERE clause left open with a final AND, so
  // that the search can append a condition of its own.
  EXPECT_NE(std::strstr(where, "WHERE "), nullptr);
  EXPECT_EQ(std::string(where).substr(std::strlen(where) - 4), " AND");
  std::snprintf(out, size, "3");
  return 1;
}

// The call without a scorer has to come first, since set_lookup_scorers installs the stub for the
// calls after it. Without one, a clue search fails instead of falling back to the plain name.
TEST_F(BrowseQuery, ClueWordsGoToTheKeySearch) {
  const built without =
      build([](reply_text& r) { return pstr_query(r, false, "", "BWAY", "", "", "", "", true, kNY, 1, 4, 1, -1); });
  EXPECT_EQ(without.code, kBrowseFailed);
  EXPECT_NE(db_.log().find("ERROR: PainterAnalysis() is not available"), std::string::npos) << db_.log();

  lookup_scorers s;
  s.painter_analysis = broadway_keys;
  set_lookup_scorers(s);
  const built with =
      build([](reply_text& r) { return pstr_query(r, false, "", "BWAY", "", "", "", "", true, kNY, 1, 4, 1, -1); });
  EXPECT_EQ(with.code, kBrowseReady);
  EXPECT_NE(with.statement.find("str.pnm=3"), std::string::npos) << with.statement;
}

// A name of 40 characters that begins with prefix and a number.
std::string long_name(const char* prefix, int i) {
  char name[16];
  // The 3 is a minimum width: 7 gives "S 007 " and 1001 gives "S 1001 ", both then padded with X.
  // The number comes before the padding, so names with different numbers stay different.
  std::snprintf(name, sizeof name, "%s %03d ", prefix, i);
  std::string out = name;
  out.resize(40, 'X');
  return out;
}

// ZIP 10001 at every limit (500 streets, 500 buildings, 800 aliases and an
// alias of kind E, 750 routes) and ZIP 10002 one over each; the names are
// long, so that the alias rows fill more than a reply.
universe limits_universe() {
  universe u = amsii_test::small_universe();
  u_state& s = u.states[0];
  u_zip over = s.zips[0];
  over.zip = "10002";
  s.zips.push_back(over);
  auto add = [&s](const char* zip, const char* prefix, int streets, int buildings, int aliases, int routes) {
    for (int i = 1; i <= streets; ++i) {
      u_street t;
      t.id = long_name(prefix, i);
      t.zip = zip;
      t.name = t.id;
      s.streets.push_back(t);
    }
    const std::string street = long_name(prefix, 1);
    for (int i = 1; i <= buildings; ++i) {
      u_highrise h;
      h.street = street;
      // The street is the same for all of these buildings and the statement selects distinct rows,
      // so sno is what keeps 500 buildings 500 rows.
      h.sno = std::to_string(i);
      s.highrises.push_back(h);
    }
    for (int i = 1; i <= aliases; ++i) {
      // Numbers from 1001 keep the alias names apart from the street names, which stop at 501.
      s.aliases.push_back({street, {"", long_name(prefix, 1000 + i), "", ""}, 'A', "", "", ""});
    }
    for (int i = 1; i <= routes; ++i) {
      u_route r;
      r.zip = zip;
      r.number = i;
      s.routes.push_back(r);
    }
  };
  add("10001", "S", 499, kMostBuildings, kMostAliases, kMostRoutes);  // with MAIN ST: 500 streets
  add("10002", "T", kMostStreets + 1, kMostBuildings + 1, kMostAliases + 1, kMostRoutes + 1);
  // Were kind E counted, ZIP 10001 would have 801 aliases and the case at the limit would fail.
  s.aliases.push_back({long_name("S", 1), {"", "E ALIAS", "", ""}, 'E', "", "", ""});
  return u;
}

// One builder call and its expected answer. The builder is a plain function pointer, so the
// lambdas in the table can capture nothing and get the ZIP key as an argument.
struct LimitCase {
  const char* name;
  int zip_key;
  int (*builder)(reply_text&, int zip_key);
  int code;
  const char* message;
};
// Keys 1 and 2 are ZIP 10001 and 10002. The pattern 'S%' leaves out MAIN ST, so 10001 has 499
// matches there against 500 without a name. The alias cases write out their ZIP key and text and
// ignore the argument.
const LimitCase kLimits[] = {
    {"Streets500", 1,
     [](reply_text& r, int z) { return pstr_query(r, false, "", "", "", "", "", "", false, kNY, 1, z, 1, -1); },
     kBrowseReady, ""},
    {"Streets501", 2,
     [](reply_text& r, int z) { return pstr_query(r, false, "", "", "", "", "", "", false, kNY, 1, z, 1, -1); },
     kBrowseTooMany, "ERROR: Too Many Streets 501 - maximum 500"},
    {"StreetPattern499", 1,
     [](reply_text& r, int z) { return pstr_query(r, false, "", "S%", "", "", "", "", false, kNY, 1, z, 1, -1); },
     kBrowseReady, ""},
    {"StreetPattern501", 2,
     [](reply_text& r, int z) { return pstr_query(r, false, "", "T%", "", "", "", "", false, kNY, 1, z, 1, -1); },
     kBrowseTooMany, "ERROR: Too Many Streets 501 - maximum 500"},
    {"Buildings500", 1, [](reply_text& r, int z) { return pbld_query(r, false, "", "", "", "", false, kNY, 1, z, 1); },
     kBrowseReady, ""},
    {"Buildings501", 2, [](reply_text& r, int z) { return pbld_query(r, false, "", "", "", "", false, kNY, 1, z, 1); },
     kBrowseTooMany, "Error: Too Many Buildings 501 - maximum 500"},
    {"Aliases800", 1, [](reply_text& r, int) { return pals_query(r, kNY, 1, 1, "10001", "", "", "", ""); },
     kBrowseReady, ""},
    {"Aliases801", 2, [](reply_text& r, int) { return pals_query(r, kNY, 1, 2, "10002", "", "", "", ""); },
     kBrowseTooMany, "ERROR: Too Many Street Aliases 801 -- maximum 800"},
};

TEST(BrowseLimits, OneUnderAndOneOverEachLimit) {
  // The universe has to be in place before the session opens on it; locals are destroyed in
  // reverse order, so the session also ends first.
  amsii_test::scoped_universe db(limits_universe(), amsii_test::current_version());
  lookup_test::session s(db);
  for (const LimitCase& c : kLimits) {
    SCOPED_TRACE(c.name);
    const built b = build([&c](reply_text& r) { return c.builder(r, c.zip_key); });
    EXPECT_EQ(b.code, c.code) << s.log();
    EXPECT_EQ(b.reply, c.message);
  }

  // The services: the rows at the limits, the message over them.
  static char out[65529];
  // -9 is none of the result codes, so a service that left the status alone would fail the first
  // check.
  int status = -9, length = 0;
  pstr_service(out, sizeof out, false, "", "", "", "", "", "", false, kNY, 1, 1, 1, -1, &status, &length);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lookup_test::lines(out).size(), 500u);
  pbld_service(out, sizeof out, false, "", "", "", "", false, kNY, 1, 1, 1, &status, &length);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lookup_test::lines(out).size(), 500u);
  prhc_service(out, sizeof out, "", kNY, 1, -1, &status, &length);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lookup_test::lines(out).size(), 750u);
  prhc_service(out, sizeof out, "", kNY, 2, -1, &status, &length);
  EXPECT_EQ(status, kBrowseTooMany);
  EXPECT_STREQ(out, "ERROR: Too Many Rural Routes 751 -- maximum 750");
  EXPECT_EQ(length, static_cast<int>(std::strlen(out)));
  // 800 alias rows of about 100 characters pass the reply: the rows that
  // fit are sent, whole, and the cut is logged.
  pals_service(out, sizeof out, kNY, 1, 1, "10001", "", "", "", "", &status, &length);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(length, static_cast<int>(std::strlen(out)));
  EXPECT_GT(length, 60000);
  EXPECT_EQ(std::string(out).substr(static_cast<std::size_t>(length) - 2), "\r\n");
  EXPECT_LT(lookup_test::lines(out).size(), 800u);
  // One entry for the whole reply, not one for each row dropped; it also means that the earlier
  // replies of this session fitted.
  EXPECT_EQ(s.log_entries("Buffer Overflow"), 1) << s.log();
  pals_service(out, sizeof out, kNY, 1, 2, "10002", "", "", "", "", &status, &length);
  EXPECT_EQ(status, kBrowseTooMany);
  EXPECT_STREQ(out, "ERROR: Too Many Street Aliases 801 -- maximum 800");
}

}  // namespace
