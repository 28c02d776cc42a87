// Street and highrise lookups by key, against the test universe.
#include "refdata/street_lookups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "refdata/highrise_lookups.h"
#include "refdata/lookup_test_support.h"

namespace {

using lookup_test::kNY;
using lookup_test::kPR;
using lookup_test::lookups;

// Some lookups promise no row order, so their rows are sorted before they are compared with a
// fixed list.
std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> out = lookup_test::lines(text);
  std::sort(out.begin(), out.end());
  return out;
}

class StreetLookups : public lookups {
 protected:
  // The search in New York's finance area (group 1).
  void in_new_york() { db_.search_zip(kNY, 4, 3600, 1); }
};

// The keys passed to one Aps2Str call and what it must give back. A case without a street has
// value-initialised words, and -1 stands for no urbanization or no range.
struct StreetCase {
  const char* name;
  int state;
  int zip_key;
  int street_key;
  int result;
  street_words words;
  int urbanization;
  int range;
};
// OtherZip repeats street key 1, which ZIP key 4 resolves to W 34TH ST, under ZIP key 5. The
// expected -3 shows that a street is found by both keys together.
const StreetCase kStreets[] = {
    {"PreDirectional", kNY, 4, 1, 0, {"W", "34TH", "ST", ""}, -1, 84},
    {"NoSuffix", kNY, 4, 3, 0, {"", "BROADWAY", "", ""}, -1, 161},
    {"PostDirectional", kNY, 5, 6, 0, {"", "PARK", "AVE", "S"}, -1, 231},
    {"Urbanization", kPR, 1, 2, 0, {"", "CALLE 1", "", ""}, 2, 38},
    {"OtherZip", kNY, 5, 1, -3, {}, -1, -1},
};

class StreetRecord : public StreetLookups, public testing::WithParamInterface<StreetCase> {};

TEST_P(StreetRecord, Aps2Str) {
  const StreetCase& c = GetParam();
  // Aps2Str takes no state argument, so the state has to be made current first. This is an ASSERT
  // because the expectations below mean nothing without it.
  ASSERT_EQ(SetFno(c.state, -1, 1, -1, "", nullptr), 1);
  street_record r;
  // The record is compared for the failing case as well: after -3 its words must be empty and its
  // urbanization and range -1.
  EXPECT_EQ(Aps2Str(c.zip_key, c.street_key, &r), c.result) << db_.log();
  EXPECT_STREQ(r.words.predir, c.words.predir);
  EXPECT_STREQ(r.words.name, c.words.name);
  EXPECT_STREQ(r.words.suffix, c.words.suffix);
  EXPECT_STREQ(r.words.postdir, c.words.postdir);
  EXPECT_EQ(r.urbanization, c.urbanization);
  EXPECT_EQ(r.range, c.range);
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Streets, StreetRecord, testing::ValuesIn(kStreets),
                         [](const auto& i) { return std::string(i.param.name); });

// ZIP key 4 and street key 1 name an existing New York street, so the -1 comes from the missing
// state and not from a missing row, which would give -3. HgrOn reports the same failure through
// its count and returns an empty text.
TEST_F(StreetLookups, WithoutACurrentStateTheLookupFails) {
  street_record r;
  EXPECT_EQ(Aps2Str(4, 1, &r), -1);
  EXPECT_NE(db_.log().find("no current state"), std::string::npos) << db_.log();
  int count = 0;
  EXPECT_STREQ(HgrOn(1, &count), "");
  EXPECT_EQ(count, -1);
}

// No state is set here and the lookups still succeed, so these names do not depend on the current
// state. A key without a row gives -3.
TEST_F(StreetLookups, NamesOfKeys) {
  char name[kStreetNameSize];
  EXPECT_EQ(Pnm2Nam(14, name), 0);
  EXPECT_STREQ(name, "EMPIRE STATE BLDG");
  EXPECT_EQ(Pnm2Nam(999, name), -3);
  EXPECT_EQ(Apu2Urb(1, name), 0);
  EXPECT_STREQ(name, "URB LAS GLADIOLAS");
  EXPECT_EQ(Apu2Urb(99, name), -3);
  EXPECT_NE(db_.log().find("No ROWS"), std::string::npos);
  char suffix[kSuffixSize];
  EXPECT_EQ(Apk2Sfx(11, suffix), 0);
  EXPECT_STREQ(suffix, "ST");
  char unit[kUnitSize];
  EXPECT_EQ(Apk2Uty(7, unit), 0);
  EXPECT_STREQ(unit, "STE");
}

// The two conversions report an unknown suffix differently. For "XYZ", Sfx2Apk returns 1 with key
// 255, while suffix_condition_key returns 0 with key -1.
struct SuffixCase {
  const char* suffix;
  int result;
  int key;
  int condition_key;
};
const SuffixCase kSuffixes[] = {
    {"AVE", 0, 1, 1}, {"WAY", 0, 13, 13}, {"XYZ", 1, 255, -1}, {"", 1, 255, -1}, {"ST'", 1, 255, -1},
};

// One key variable serves both calls, so each must overwrite it: for "XYZ" it goes from 0 to 255
// and then to -1. "ST'" has to count as unknown although ST is a known suffix, which shows that
// the quote is kept as part of the value.
TEST_F(StreetLookups, Sfx2ApkAndTheSuffixCondition) {
  for (const SuffixCase& c : kSuffixes) {
    SCOPED_TRACE(c.suffix);
    int key = 0;
    EXPECT_EQ(Sfx2Apk(c.suffix, &key), c.result);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(suffix_condition_key(c.suffix, &key), 0);
    EXPECT_EQ(key, c.condition_key);
  }
}

TEST(StreetWords, DirectionalByteAndLineLength) {
  EXPECT_EQ(directional_byte("", ""), -1);
  EXPECT_EQ(directional_byte("", "W"), 8);
  // 0x14 carries 1 in its high four bits and 4 in its low four, so both directionals fit one byte.
  // A word that is no abbreviation, such as NORTH, gives -1 like two empty words do.
  EXPECT_EQ(directional_byte("N", "S"), 0x14);
  EXPECT_EQ(directional_byte("NORTH", ""), -1);
  // The length counts one blank between the words present: W, 34TH and ST give 1+1+4+1+2 = 9.
  // Empty words add neither letters nor a blank.
  EXPECT_EQ(street_line_length("W", "34TH", "ST", ""), 9);
  EXPECT_EQ(street_line_length("", "BROADWAY", "", ""), 8);
  EXPECT_EQ(street_line_length("", "", "", ""), 0);
  EXPECT_EQ(street_line_length("N", "MAIN", "", "S"), 8);
}

// The state is an argument here, so no current state is needed. In the first row, 84 is the range
// that Aps2Str gives for the same keys, and 11 is the suffix key that Apk2Sfx turns into ST. A key
// without a row is an error in the log, but the caller sees just an empty text.
TEST_F(StreetLookups, Aps2RngReadsOneRow) {
  EXPECT_STREQ(Aps2Rng(false, kNY, 4, 1), "84\t4\t11\t128\t8\t\r\n");
  EXPECT_STREQ(Aps2Rng(true, kPR, 1, 1), "27\t1\t\t\t0\t1\r\n");
  EXPECT_STREQ(Aps2Rng(false, kNY, 4, 99), "");
  EXPECT_NE(db_.log().find("*** ERROR -2 *** fx() ***"), std::string::npos);
  EXPECT_NE(db_.log().find("Should have been 1 row"), std::string::npos) << db_.log();
}

TEST_F(StreetLookups, UrbanizationCountsBySvc) {
  struct Case {
    const char* name;
    bool ends_with;
    int zip_key;
    int svc;
    int count;
  };
  // With ends_with the name must match the tail of the stored one: GLADIOLAS fits URB LAS
  // GLADIOLAS, GLADIOLA does not. Without it the whole name must be equal. EL PRADO is counted
  // under svc 0 and not under svc 1.
  const Case cases[] = {
      {"URB LAS GLADIOLAS", false, 1, 1, 1},
      {"GLADIOLAS", true, 1, 1, 1},
      {"GLADIOLAS", false, 1, 1, 0},
      {"GLADIOLA", true, 1, 1, 0},
      {"EL PRADO", true, 2, 1, 0},
      {"EL PRADO", true, 2, 0, 1},
      // The name is taken literally: a wildcard of the input matches itself.
      {"%", true, 1, 1, 0},
      {"URB_LAS GLADIOLAS", false, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at -1 makes a call that leaves the count unwritten fail, even where 0 is expected.
    int count = -1;
    EXPECT_EQ(c.svc == 1 ? UrbCount1(c.name, c.ends_with, c.zip_key, &count)
                         : UrbCount0(c.name, c.ends_with, c.zip_key, &count),
              0);
    EXPECT_EQ(count, c.count);
  }
}

struct RouteCase {
  const char* name;
  const char* addon;
  const char* secondary;
  int route;
};
// Route 0 means that no firm fits. Add-on 1250 finds route 2 with secondary 350 but nothing with
// 351, so both values must match.
const RouteCase kRoutes[] = {
    {"FirmOfTheBuilding", "1250", "350", 2},
    {"FirmWithoutSecondary", "1120", "", 1},
    {"AddOnOutsideTheRanges", "9999", "350", 0},
    {"OtherSecondary", "1250", "351", 0},
    {"NoAddOn", "", "350", 0},
    {"NotAnAddOn", "12'5", "350", 0},
};

class FirmRoute : public StreetLookups, public testing::WithParamInterface<RouteCase> {};

TEST_P(FirmRoute, Frm2Crt) {
  const RouteCase& c = GetParam();
  // Frm2Crt gets the add-on from the session's scope and not as an argument, so it must be stored
  // before the call.
  std::snprintf(db_.scope().zip4_addon, sizeof db_.scope().zip4_addon, "%s", c.addon);
  EXPECT_EQ(Frm2Crt(1, 4, c.secondary), c.route) << db_.log();
}

INSTANTIATE_TEST_SUITE_P(Firms, FirmRoute, testing::ValuesIn(kRoutes),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(StreetLookups, HighriseRowsOfAStreet) {
  in_new_york();
  int count = 0;
  EXPECT_EQ(sorted_lines(HgrAt(1, 4, "350", &count)),
            (std::vector<std::string>{"450\t\t14\t459", "470\t7\t14\t", "483\t3\t14\t"}));
  EXPECT_EQ(count, 3);
  // Of the three rows at 350, the unit STE leaves 470, whose second column is 7, the key that
  // Apk2Uty names STE.
  EXPECT_STREQ(HgrAtUty(1, 4, "STE", "350", &count), "470\r\n");
  EXPECT_EQ(count, 1);
  // The quotes belong to the value being compared. If they ended the literal, the added condition
  // would hold for every row; instead no unit has this name and the count is 0.
  EXPECT_STREQ(HgrAtUty(1, 4, "STE' OR '1'='1", "350", &count), "");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(sorted_lines(HgrOn(1, &count)), (std::vector<std::string>{"450\t350\t\t14\t0", "470\t350\t7\t14\t0",
                                                                      "483\t350\t3\t14\t0", "543\t350\t\t\t1",
                                                                      "561\t350\t\t\t1", "570\t350\t\t\t1"}));
  EXPECT_EQ(count, 6);
  // A street without highrise rows is no failure: the count is 0, not the -1 given when no state
  // is current.
  EXPECT_STREQ(HgrOn(3, &count), "");
  EXPECT_EQ(count, 0);
}

TEST_F(StreetLookups, DefaultSecondariesOfAStreetWithoutDefaultRowsAre200) {
  in_new_york();
  char list[256];
  int count = -1;
  EXPECT_EQ(Aps2DefaultSnos(3, list, sizeof list, &count), kSnosNoDefaults);
  EXPECT_EQ(count, 0);
}

// A street with two highrise rows without a secondary number (add-ons 1001
// and 2001) and three buildings whose default blocks give 1001, 3001 and
// 2001.
universe default_secondaries() {
  universe u = amsii_test::small_universe();
  u.unit_designators = {"STE"};
  u_state& s = u.states[0];
  auto addon_record = [](const char* low, const char* high, const char* addon) {
    u_range r;
    r.low = low;
    r.high = high;
    r.addon_low = addon;
    r.route = "C001";
    return r;
  };
  // A default record has "-DR-" as both ends of its range; its add-on is what ties the building to
  // the street's plain rows.
  auto default_record = [](const char* addon) {
    u_range r;
    r.low = r.high = "-DR-";
    r.addon_low = addon;
    r.route = "C001";
    return r;
  };
  u_highrise plain;
  plain.street = "main";
  plain.ranges = {addon_record("1", "9", "1001")};
  u_highrise plain2 = plain;
  plain2.ranges = {addon_record("10", "19", "2001")};
  s.highrises = {plain, plain2};
  // The add-ons of buildings 100 and 300 also occur in the plain rows above. 3001 does not, so
  // building 200 must be left out.
  for (const auto& [sno, addon] : {std::pair{"100", "1001"}, std::pair{"200", "3001"}, std::pair{"300", "2001"}}) {
    u_highrise h;
    h.street = "main";
    h.sno = sno;
    h.unit = "STE";
    h.default_ranges = {default_record(addon)};
    s.highrises.push_back(h);
  }
  return u;
}

TEST(DefaultSecondaries, AreTheBuildingsWhoseDefaultBlockGivesAStreetAddOn) {
  lookup_test::universe_with_files db(default_secondaries());
  // The session is built on db, so db is declared first and thus destroyed last.
  lookup_test::session s(db);
  s.search_zip(kNY, 1, 3600, 1);
  char list[256];
  int count = 0;
  ASSERT_EQ(Aps2DefaultSnos(1, list, sizeof list, &count), 0) << s.log();
  EXPECT_STREQ(list, "100,300");
  EXPECT_EQ(count, 2);
  // A list too small for the second number keeps the first whole.
  char small[5];
  // "100" and its NUL take 4 of the 5 bytes, and "100,300" would need 8. The call still returns 0,
  // and the count tells how many numbers were written, not how many were found.
  ASSERT_EQ(Aps2DefaultSnos(1, small, sizeof small, &count), 0);
  EXPECT_STREQ(small, "100");
  EXPECT_EQ(count, 1);
}

}  // namespace
