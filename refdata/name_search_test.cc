// Street and firm name searches, against the test universe and universes
// of many streets and firms; their statements in each kind of area.
#include "refdata/name_search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/thread_context.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/lookup_test_support.h"

namespace {

using lookup_test::kNY;
using lookup_test::kPR;
using lookup_test::lookups;

// The search in ZIP 10001 of New York (finance 3600, group 1).
class NameSearch : public lookups {
 protected:
  // ZIP key 4 is the apz=4 of the expected rows and statements below. Tests that need another area
  // call search_zip or SetFno again, or change db_.scope() directly.
  NameSearch() { db_.search_zip(kNY, 4, 3600, 1); }
  // Without this call a search that has to score ends with method -5, which TheSoundNeedsTheScorer
  // and ANameNeedsTheScorer check. So it is called only by tests that expect scored replies, not
  // by the constructor.
  static void set_scorers() {
    lookup_scorers s;
    s.name_words = lookup_test::score_from_name;
    s.firm_name = lookup_test::firm_score_from_name;
    set_lookup_scorers(s);
  }
};

// One call of StrByName: the three flags in the order of its first three arguments, the name
// parts, and the answer. scorer is no argument; it decides whether set_scorers runs first.
struct StreetCase {
  const char* name;
  bool one_zip;
  bool filter;
  bool no_fallback;
  bool scorer;
  const char* street;
  const char* predir;
  const char* suffix;
  // 1 when the select by name answered, 2 when the search by sound did, 6 when nothing was found,
  // -5 when there was something to score but no scorer.
  int method;
  // The whole reply. A plain row has eight columns ending in tab, CR and LF: for 5TH they are nam
  // 5TH, rng 134, aps 2, apz 4, sfx 1, an empty sdr, svc 0 and an empty last one. A scored row
  // goes on with more columns, in which 5 and 9 match the anchor and the fifth argument of the
  // call.
  const char* rows;
};
// A digit in the name, one_zip or no_fallback makes the search start with the name; otherwise
// BROADWAY goes to the sound. The misspelt BRODWAY shows that one_zip has no sound step, as it
// ends with 6 although a scorer is set. The filter turns W and ST into sdr 128 and sfx 11, which
// 34TH has; with E no row agrees.
const StreetCase kStreets[] = {
    {"ANameWithADigitIsSearchedByName", false, false, false, false, "5TH", "", "", 1, "5TH\t134\t2\t4\t1\t\t0\t\r\n"},
    {"ANameWithoutADigitGoesToTheSound", false, false, false, true, "BROADWAY", "", "", 2,
     "BROADWAY\t161\t3\t4\t\t\t0\t\t100\t5\t9\t0\t\t\t\r\n"},
    {"TheSoundNeedsTheScorer", false, false, false, false, "BROADWAY", "", "", -5, ""},
    {"OneZipSearchesTheName", true, false, false, false, "BROADWAY", "", "", 1, "BROADWAY\t161\t3\t4\t\t\t0\t\r\n"},
    {"OneZipWithoutAMatchHasNoSoundStep", true, false, false, true, "BRODWAY", "", "", 6, ""},
    {"NoFallbackPattern", false, false, true, false, "BROAD%", "", "", 1, "BROADWAY\t161\t3\t4\t\t\t0\t\r\n"},
    {"FilterAgrees", false, true, false, false, "34TH", "W", "ST", 1, "34TH\t84\t1\t4\t11\t128\t8\t\r\n"},
    {"FilterDisagrees", false, true, false, true, "34TH", "E", "ST", 6, ""},
};

class StreetByName : public NameSearch, public testing::WithParamInterface<StreetCase> {};

TEST_P(StreetByName, AnswersWithItsMethod) {
  const StreetCase& c = GetParam();
  if (c.scorer) set_scorers();
  int anchor = 5, rows = -1, method = 0;
  // Kept as a std::string so that EXPECT_EQ below compares the characters; with two char pointers
  // it would compare addresses.
  const std::string text =
      StrByName(c.one_zip, c.filter, c.no_fallback, {}, 9, &anchor, c.street, c.predir, "", c.suffix, &rows, &method);
  EXPECT_EQ(method, c.method) << db_.log();
  EXPECT_EQ(text, c.rows);
  // No case here joins an extra word to the name, so the anchor has to come back as it went in.
  // The Puerto Rico test below has the case where it moves.
  EXPECT_EQ(anchor, 5);
}

// The case name becomes the last part of the test name, so it must be unique in its table and made
// of letters and digits only, or gtest refuses it.
INSTANTIATE_TEST_SUITE_P(Streets, StreetByName, testing::ValuesIn(kStreets),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(NameSearch, AFinanceAreaWithoutStreetsRunsNoSearch) {
  // Replaces the ZIP area set by the constructor. The ASSERT ends the test when the selection
  // fails, because the searches below would then not run on this finance number.
  ASSERT_EQ(SetFno(kNY, 4, 4, 3530, "", nullptr), 1);  // Fishers Island: general delivery only
  int anchor = 0, rows = 0, method = 0;
  StrByName(false, false, false, {}, 0, &anchor, "5TH", "", "", "", &rows, &method);
  EXPECT_EQ(method, 6);
  StrScrap("", -1, 0, "", "5TH", "", "", "", &rows, &method);
  EXPECT_EQ(method, 6);
  // Apc2StrCount has no method argument: its result is the code itself, and an area without
  // streets gives 0 where the other searches set method 6.
  EXPECT_EQ(Apc2StrCount("5TH", 1, ""), 0);
  FirmByName("", "", 1, "", -1, &rows, &method);
  EXPECT_EQ(method, 6);
}

TEST_F(NameSearch, APuertoRicoPrefixTakesTheExtraWordAndTheAnchorGrows) {
  db_.search_zip(kPR, 1, 7200, 1);
  thread_common_context().puerto_rico = 1;
  // The extra word is joined to the name, so CALLE is searched as "CALLE 1". Both streets of that
  // name come back, with 1 and 2 in the last column, which is empty in the New York rows. The name
  // has grown by one word, and the anchor goes from 5 to 6.
  std::strcpy(db_.scope().pr_extra_word, "1");
  int anchor = 5, rows = 0, method = 0;
  const std::string text = StrByName(false, false, false, {}, 9, &anchor, "CALLE", "", "", "", &rows, &method);
  // The flag belongs to the thread, not to db_, so the test puts it back itself once the search is
  // done.
  thread_common_context().puerto_rico = 0;
  EXPECT_EQ(method, 1) << db_.log();
  EXPECT_EQ(text, "CALLE 1\t27\t1\t1\t\t\t0\t1\r\nCALLE 1\t38\t2\t1\t\t\t0\t2\r\n");
  EXPECT_EQ(anchor, 6);
  // The search uses the word up; a second search would otherwise join it to another name.
  EXPECT_STREQ(db_.scope().pr_extra_word, "");
}

TEST_F(NameSearch, StrScrapTriesTheSecondName) {
  int rows = 0, method = 0;
  // NOWHERE1 has no street, so the second name answers. For StrScrap the method tells which name
  // it was: 2 here is not the sound step it stands for in StrByName.
  EXPECT_STREQ(StrScrap("", -1, 0, "", "NOWHERE1", "BROADWAY", "", "", &rows, &method),
               "BROADWAY\t161\t3\t4\t\t\t0\t\r\n");
  EXPECT_EQ(method, 2);
  EXPECT_EQ(rows, 1);
  // method is read as well as written. It has to be 0 again before each call that is meant to try
  // the first name.
  method = 0;
  StrScrap("", -1, 0, "", "BROADWAY", "5TH", "", "", &rows, &method);
  EXPECT_EQ(method, 1);
  method = 0;
  // The same hit on the first name gave 1 while a second name was there; without one it gives 2. A
  // caller that passes the 1 back in moves on to the second name, as the next call shows.
  StrScrap("", -1, 0, "", "BROADWAY", "", "", "", &rows, &method);
  EXPECT_EQ(method, 2);
  // A method coming in other than 0 skips the first name.
  method = 1;
  EXPECT_STREQ(StrScrap("", -1, 0, "", "BROADWAY", "5TH", "", "", &rows, &method), "5TH\t134\t2\t4\t1\t\t0\t\r\n");
  EXPECT_EQ(method, 2);
  method = 0;
  // The first argument lists street keys to leave out. BROADWAY has aps 3, so excluding 3 leaves
  // no row.
  StrScrap("3", -1, 0, "", "BROADWAY", "", "", "", &rows, &method);
  EXPECT_EQ(method, 6);
  method = 0;
  StrScrap("", -1, 0, "", "5TH", "", "", "ST", &rows, &method);
  EXPECT_EQ(method, 6);  // 5TH is an avenue
  method = 0;
  // The key list becomes part of the statement text, as in "str.aps NOT IN (1,2)". Text that is
  // not a list of keys is therefore refused with -1 and logged.
  StrScrap("3) OR (1=1", -1, 0, "", "BROADWAY", "", "", "", &rows, &method);
  EXPECT_EQ(method, -1);
  EXPECT_NE(db_.log().find("bad key list"), std::string::npos);
}

TEST_F(NameSearch, StrScrapScoresWithTheWord) {
  set_scorers();
  int rows = 0, method = 0;
  // With -1, 0 and an empty word, as in the test above, the row has the plain eight columns. With
  // 9, 5 and a word it gets the score columns, and the reply equals the one StrByName gives for
  // BROADWAY by sound.
  EXPECT_STREQ(StrScrap("", 9, 5, "BROADWAY", "BROADWAY", "", "", "", &rows, &method),
               "BROADWAY\t161\t3\t4\t\t\t0\t\t100\t5\t9\t0\t\t\t\r\n");
  EXPECT_EQ(method, 2);
}

TEST_F(NameSearch, Apc2StrCountLeavesTheSelect) {
  // With -1 in place of a finance number the area is taken from the comma list, here two finance
  // numbers at once.
  ASSERT_EQ(SetFno(kNY, 6, 6, -1, "3640,3641", nullptr), 1);
  EXPECT_EQ(Apc2StrCount("MAIN", 6, ""), 1);
  int count = 0;
  // Apc2StrCount has run its select but not read the rows, so the caller fetches them itself. This
  // has to come before the next Apc2StrCount, which runs a statement of its own.
  EXPECT_STREQ(FetchAMSII("fx()", &count, nullptr, 0), "MAIN\t341\t11\t9\r\n");
  // With -1 as the key the list counts instead. The calls after it cover no such name (0), neither
  // key nor list (0) and a list with a wrong separator (-1).
  EXPECT_EQ(Apc2StrCount("MA%", -1, "7,6"), 1);
  EXPECT_EQ(Apc2StrCount("NOPE", 6, ""), 0);
  EXPECT_EQ(Apc2StrCount("MAIN", -1, ""), 0);
  EXPECT_EQ(Apc2StrCount("MAIN", -1, "6;1"), -1);
}

// The statements of the searches in each kind of area, as the street
// table's columns apz and apg select it, with their order and the
// urbanization condition. Each search leaves its last statement in the
// statement buffer.
namespace area {

// The one area whose statement has no ORDER BY; its condition is apz=4 instead of an IN list.
void one_zip(lookup_scope& s) { lookup_scope_search_one_zip(s, 4); }
// ZIP keys 4 and 5 (10001, 10002), nearest to the address's ZIP 4 first.
void zips_near_4(lookup_scope& s) {
  const int keys[] = {4, 5};
  s.scope_kind = lookup_scope::kZipKeys;
  // ASSERT_TRUE leaves this function only, not the test that called it. If the keys were refused,
  // the order below would stay unset and the comparison of the statement would go on.
  ASSERT_TRUE(s.zips.select_zip_keys(keys));
  s.order = zip_order::nearest_first;
  s.order_zip_key = 4;
}
// The same without a ZIP key to measure from: by svc.
void zips_near_none(lookup_scope& s) {
  zips_near_4(s);
  // order stays nearest_first: the missing key alone removes the abs(apz - 4) term and leaves
  // ORDER BY svc.
  s.order_zip_key = -1;
}
// A list of the one ZIP key 5, by svc.
void zip_list_5(lookup_scope& s) {
  s.scope_kind = lookup_scope::kZipKeys;
  // A comma list keeps the IN form even for one key: apz IN (5), where one_zip gives apz=4.
  ASSERT_TRUE(s.zips.select_zip_key_list("5"));
  s.order = zip_order::by_service;
}
// City group 1 as the engine may store it (negative), by svc.
void group_1(lookup_scope& s) {
  s.scope_kind = lookup_scope::kCityGroup;
  ASSERT_TRUE(s.zips.select_group(-1));
  s.order = zip_order::by_service;
}
// City group 1, nearest to ZIP key 5 first.
void group_1_near_5(lookup_scope& s) {
  group_1(s);
  s.order = zip_order::nearest_first;
  s.order_zip_key = 5;
}

}  // namespace area

// The urbanization conditions of a search: within or outside the keys.
template <typename... Keys>
urbanization_condition urbanizations(urbanization_condition::kind which, Keys... keys) {
  // Needs at least one key, since an array without elements does not compile. One key is written
  // as apu=1, several as apu IN (1,2).
  const int list[] = {keys...};
  urbanization_condition c;
  c.which = which;
  // EXPECT, because the return inside ASSERT does not compile in a function with a result.
  EXPECT_TRUE(c.keys.assign(list));
  return c;
}
template <typename... Keys>
urbanization_condition within(Keys... keys) {
  return urbanizations(urbanization_condition::kind::within, keys...);
}
template <typename... Keys>
urbanization_condition outside(Keys... keys) {
  // The statement for this kind also accepts apu IS NULL. In SQL a comparison with NULL is not
  // true, so apu!=1 alone would drop the streets that belong to no urbanization.
  return urbanizations(urbanization_condition::kind::outside, keys...);
}

// StrByName for 5TH (a name with a digit: its select comes first), no
// sound step; the method.
int fifth_avenue(const urbanization_condition& extra) {
  int anchor = 5, rows = 0, method = 0;
  // The third flag keeps the name select as the last statement also when it finds nothing. A sound
  // step after a miss could replace it in the buffer before the test reads it.
  StrByName(false, false, true, extra, 9, &anchor, "5TH", "", "", "", &rows, &method);
  return method;
}

// An area, a search to run in it, and the exact text the search must leave behind. The search is a
// lambda without captures, so it converts to a plain function pointer and gives back only its
// method.
struct StatementCase {
  const char* name;
  void (*area)(lookup_scope&);
  int (*search)();
  int method;
  const char* statement;
};
// Method 6 in a row does not make its statement less useful: 5TH lies in ZIP key 4, so the list of
// key 5 finds nothing, yet the text is still compared. In the nearest-first order abs(apz - 4) is
// 0 for key 4 and 1 for key 5, so the address's own ZIP comes first and svc decides among equals.
const StatementCase kStatements[] = {
    {"OneZip", area::one_zip, [] { return fifth_avenue({}); }, 1,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apz=4 AND pnm.nam = '5TH'"},
    {"ZipKeysNearestFirst", area::zips_near_4, [] { return fifth_avenue({}); }, 1,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apz IN (4,5) AND pnm.nam = '5TH' ORDER BY abs(apz - 4),svc"},
    {"NearestFirstWithoutAZipKey", area::zips_near_none, [] { return fifth_avenue({}); }, 1,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apz IN (4,5) AND pnm.nam = '5TH' ORDER BY svc"},
    {"AListOfOneZipKey", area::zip_list_5, [] { return fifth_avenue({}); }, 6,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apz IN (5) AND pnm.nam = '5TH' ORDER BY svc"},
    {"CityGroup", area::group_1, [] { return fifth_avenue({}); }, 1,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apg=1 AND pnm.nam = '5TH' ORDER BY svc"},
    {"CityGroupNearestFirst", area::group_1_near_5, [] { return fifth_avenue({}); }, 1,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apg=1 AND pnm.nam = '5TH' ORDER BY abs(apz - 5),svc"},
    {"WithinAnUrbanization", area::zips_near_4, [] { return fifth_avenue(within(1)); }, 6,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apz IN (4,5) AND (apu=1) AND pnm.nam = '5TH' ORDER BY abs(apz - 4),svc"},
    {"WithinUrbanizations", area::zips_near_4, [] { return fifth_avenue(within(1, 2)); }, 6,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apz IN (4,5) AND (apu IN (1,2)) AND pnm.nam = '5TH' ORDER BY abs(apz - 4),svc"},
    {"OutsideAnUrbanization", area::zips_near_4, [] { return fifth_avenue(outside(1)); }, 1,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apz IN (4,5) AND ((apu!=1 OR apu IS NULL)) AND pnm.nam = '5TH' ORDER BY abs(apz - "
     "4),svc"},
    {"OutsideUrbanizations", area::zips_near_4, [] { return fifth_avenue(outside(1, 2)); }, 1,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apz IN (4,5) AND ((apu NOT IN (1,2) OR apu IS NULL)) AND pnm.nam = '5TH' ORDER BY "
     "abs(apz - 4),svc"},
    {"PatternCount", area::zips_near_4,
     [] {
       // The distinct names of a pattern are counted before streets are read. ZZ% matches none, so
       // no select of streets follows and the count stays in the buffer.
       int anchor = 5, rows = 0, method = 0;
       StrByName(false, false, true, {}, 9, &anchor, "ZZ%", "", "", "", &rows, &method);
       return method;
     },
     6,
     "SELECT count(DISTINCT pnm.nam) FROM str_0 str JOIN pnm ON str.pnm=pnm.pnm WHERE apz IN (4,5) AND pnm.nam "
     "LIKE 'ZZ%'"},
    {"NamesBySound", area::group_1,
     [] {
       // No digit, so the search starts with the sound. A name can match by sx1 or by sx2; UNION
       // joins the two selects and drops a name found by both. Nothing matches here, so the answer
       // is 6 and not -5, although no scorer is set.
       int anchor = 5, rows = 0, method = 0;
       StrByName(false, false, false, {}, 9, &anchor, "XYLOPHONE", "", "", "", &rows, &method);
       return method;
     },
     6,
     "SELECT DISTINCT pnm.nam,pnm.pnm FROM str_0 str JOIN pnm ON str.pnm=pnm.pnm WHERE apg=1 AND "
     "str.sx1=389611520 UNION SELECT DISTINCT pnm.nam,pnm.pnm FROM str_0 str JOIN pnm ON str.pnm=pnm.pnm WHERE "
     "apg=1 AND str.sx2=389611520"},
    {"NamesBySoundWithinUrbanizations", area::zip_list_5,
     [] {
       // The area and the urbanization condition stand in both halves of the UNION, since each
       // half is a select of its own and would otherwise search the whole state.
       int anchor = 5, rows = 0, method = 0;
       StrByName(false, false, false, within(1, 2), 9, &anchor, "BRODWAY", "", "", "", &rows, &method);
       return method;
     },
     6,
     "SELECT DISTINCT pnm.nam,pnm.pnm FROM str_0 str JOIN pnm ON str.pnm=pnm.pnm WHERE apz IN (5) AND (apu IN "
     "(1,2)) AND str.sx1=2881486848 UNION SELECT DISTINCT pnm.nam,pnm.pnm FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apz IN (5) AND (apu IN (1,2)) AND str.sx2=2881486848"},
    {"StreetsOfTheSoundKeys", area::zips_near_4,
     [] {
       // The second statement of the sound step. The sound of BRODWAY leads to name key 3, and the
       // streets are then read by pnm.pnm=3, with the order of the area.
       int anchor = 5, rows = 0, method = 0;
       StrByName(false, false, false, {}, 9, &anchor, "BRODWAY", "", "", "", &rows, &method);
       return method;  // -5: no scorer, the statement stays unrun
     },
     -5,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apz IN (4,5) AND pnm.pnm=3 ORDER BY abs(apz - 4),svc"},
    {"OneZipFlagSearchesTheAddressZip", area::zips_near_4,
     [] {
       // The flag narrows the area of keys 4 and 5 to key 4 and drops the order. The filter comes
       // before the urbanization condition, and the name is last. No street fits, and as one_zip
       // has no sound step, this select remains the last statement.
       int anchor = 5, rows = 0, method = 0;
       StrByName(true, true, false, within(1), 9, &anchor, "34TH", "W", "", "ST", &rows, &method);
       return method;
     },
     6,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE str.apz=4 AND str.sfx=11 AND str.sdr=128 AND (apu=1) AND pnm.nam = '34TH'"},
    {"FilterThenUrbanization", area::group_1,
     [] {
       int anchor = 5, rows = 0, method = 0;
       StrByName(false, true, true, outside(1), 9, &anchor, "34TH", "W", "", "ST", &rows, &method);
       return method;
     },
     1,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apg=1 AND str.sfx=11 AND str.sdr=128 AND ((apu!=1 OR apu IS NULL)) AND pnm.nam = "
     "'34TH' ORDER BY svc"},
    {"ScrapExcludesStreets", area::zips_near_4,
     [] {
       // Keys 1 and 2 are 34TH and 5TH, so BROADWAY, key 3, is still found. Method 2 because there
       // is no second name.
       int rows = 0, method = 0;
       StrScrap("1,2", -1, 0, "", "BROADWAY", "", "", "", &rows, &method);
       return method;
     },
     2,
     "SELECT pnm.nam,str.rng,str.aps,str.apz,str.sfx,str.sdr,str.svc,NULL FROM str_0 str JOIN pnm ON "
     "str.pnm=pnm.pnm WHERE apz IN (4,5) AND str.aps NOT IN (1,2) AND pnm.nam = 'BROADWAY' ORDER BY abs(apz - "
     "4),svc"},
    {"ScrapCount", area::group_1,
     [] {
       // StrScrap counts a plain name too, not just a pattern. Its direction is compared with the
       // low four bits of sdr: W is 8 there, while StrByName's W before the name is 128, which is
       // 8 shifted left by four. The mask ignores any direction held in the upper bits.
       int rows = 0, method = 0;
       StrScrap("", -1, 0, "", "ZZ", "", "W", "AVE", &rows, &method);
       return method;
     },
     6,
     "SELECT count(DISTINCT pnm.nam) FROM str_0 str JOIN pnm ON str.pnm=pnm.pnm WHERE apg=1 AND str.sfx=1 AND "
     "(str.sdr&15)=8 AND pnm.nam = 'ZZ'"},
};

class SearchStatement : public NameSearch, public testing::WithParamInterface<StatementCase> {};

TEST_P(SearchStatement, IsTheStatementOfItsArea) {
  const StatementCase& c = GetParam();
  // Changes the scope that the fixture's constructor filled, so it must come before the search.
  // The statement is read last, since the buffer holds the text only until the next statement.
  c.area(db_.scope());
  EXPECT_EQ(c.search(), c.method) << db_.log();
  EXPECT_STREQ(thread_amsii_context().statement, c.statement);
}

INSTANTIATE_TEST_SUITE_P(Areas, SearchStatement, testing::ValuesIn(kStatements),
                         [](const auto& i) { return std::string(i.param.name); });

// Selections that leave no ZIP to search.
struct EmptyAreaCase {
  const char* name;
  void (*area)(zip_selection&);
};
// The empty lists are accepted and the last two selections are refused, but all must leave zips
// empty. A refused selection that kept the earlier keys would search the wrong ZIPs.
const EmptyAreaCase kEmptyAreas[] = {
    {"NoneSelected", [](zip_selection& z) { z.clear(); }},
    {"AnEmptyKeyList", [](zip_selection& z) { EXPECT_TRUE(z.select_zip_keys({})); }},
    {"AnEmptyCommaList", [](zip_selection& z) { EXPECT_TRUE(z.select_zip_key_list("")); }},
    {"AMalformedCommaList", [](zip_selection& z) { EXPECT_FALSE(z.select_zip_key_list("4) OR (1=1")); }},
    {"ANegativeZipKey", [](zip_selection& z) { EXPECT_FALSE(z.select_zip(-1)); }},
};

class EmptyArea : public NameSearch, public testing::WithParamInterface<EmptyAreaCase> {};

TEST_P(EmptyArea, FindsNothingWithoutAStatement) {
  // An area was searched before; the new selection replaces it.
  area::zips_near_4(db_.scope());
  // Only zips changes. The kind of area and the nearest-first order set just before stay as they
  // were, so the empty selection alone has to stop the searches.
  GetParam().area(db_.scope().zips);
  EXPECT_TRUE(db_.scope().zips.empty());
  char* statement = thread_amsii_context().statement;
  // A marker: a search that built a statement would overwrite it, so finding it unchanged at the
  // end shows that none was built.
  std::strcpy(statement, "no statement");
  int anchor = 5, rows = -1, method = 0;
  EXPECT_STREQ(StrByName(false, false, false, {}, 9, &anchor, "5TH", "", "", "", &rows, &method), "");
  EXPECT_EQ(method, 6);
  EXPECT_EQ(rows, 0);
  // Both are set again: -1 shows that StrScrap writes rows itself, and the 6 left in method would
  // make it skip the first name.
  rows = -1;
  method = 0;
  EXPECT_STREQ(StrScrap("", -1, 0, "", "BROADWAY", "5TH", "", "", &rows, &method), "");
  EXPECT_EQ(method, 6);
  EXPECT_EQ(rows, 0);
  EXPECT_STREQ(statement, "no statement");
  // An area without ZIPs counts as nothing found, not as a failure, so it must not log an error.
  EXPECT_EQ(db_.log().find("ERROR"), std::string::npos) << db_.log();
}

INSTANTIATE_TEST_SUITE_P(Selections, EmptyArea, testing::ValuesIn(kEmptyAreas),
                         [](const auto& i) { return std::string(i.param.name); });

// One call of FirmByName; the fields are not in the order of its arguments. street is the aps key
// of the street rows: 1 is 34TH, 3 is BROADWAY.
struct FirmCase {
  const char* name;
  int street;
  const char* firm;
  const char* secondary;
  // Digits alone are a number. Other text is a word, also when it starts with digits.
  const char* number_or_word;
  // -1 for none. With a key the firm is found without scoring, so ByFirmKey passes a name and no
  // scorer and still gets 0.
  int firm_key;
  bool scorer;
  int method;
  const char* rows;
};
// The last column holds the number or word code of a row. A number takes the rows equal to or
// below it, highest first: 151 gives MACYS (151) and the annex (60), 60 gives the annex alone, 59
// gives none. A word gives its own row first and then BROADWAY MAIL ROOM, which also answers an
// unknown word. With neither, the rows with an empty last column come back.
const FirmCase kFirms[] = {
    {"WithoutNumberOrWord", 1, "", "350", "", -1, false, 0,
     "EMPIRE STATE REALTY\t\t543\t\r\nSMITH ACCOUNTING INC\t\t561\t\r\nO'BRIEN \"100%\" \\ SONS\t\t570\t\r\n"},
    {"ByNumberEqualOrAbove", 1, "", "", "151", -1, false, 0, "MACYS\t\t552\t151\r\nHERALD SQUARE ANNEX\t\t\t60\r\n"},
    {"ByNumberEqual", 1, "", "", "60", -1, false, 0, "HERALD SQUARE ANNEX\t\t\t60\r\n"},
    {"ByNumberBelowEveryRow", 1, "", "", "59", -1, false, 6, ""},
    {"DigitsWithMoreAreAWord", 1, "", "", "151\t) OR (1=1", -1, false, 6, ""},
    {"ByWord", 3, "", "", "REAR", -1, false, 0,
     "REAR LOADING DOCK\t\t\t3137339392\r\nBROADWAY MAIL ROOM\t\t\t2264924160\r\n"},
    {"AnyWordTakesTheAlwaysRow", 3, "", "", "XYZZY", -1, false, 0, "BROADWAY MAIL ROOM\t\t\t2264924160\r\n"},
    {"ByFirmKey", 3, "ANY", "", "XYZZY", 5, false, 0, "BROADWAY MAIL ROOM\t\t\t2264924160\r\n"},
    {"ANameIsScored", 1, "EMPIRE", "350", "", -1, true, 0,
     "EMPIRE STATE REALTY\t\t543\t\r\nSMITH ACCOUNTING INC\t\t561\t\r\nO'BRIEN \"100%\" \\ SONS\t\t570\t\r\n"},
    {"ANameNeedsTheScorer", 1, "EMPIRE", "350", "", -1, false, -5, ""},
};

class FirmByNameCases : public NameSearch, public testing::WithParamInterface<FirmCase> {};

TEST_P(FirmByNameCases, AnswerWithTheirMethod) {
  const FirmCase& c = GetParam();
  if (c.scorer) set_scorers();
  // Starts from values that no case expects, so a method the search failed to write would show.
  // Success is 0 here, not 1 or 2 as for streets.
  int rows = -1, method = -9;
  const std::string text = FirmByName(c.firm, c.secondary, c.street, c.number_or_word, c.firm_key, &rows, &method);
  EXPECT_EQ(method, c.method) << db_.log();
  EXPECT_EQ(text, c.rows);
}

INSTANTIATE_TEST_SUITE_P(Firms, FirmByNameCases, testing::ValuesIn(kFirms),
                         [](const auto& i) { return std::string(i.param.name); });

// MAIN ST in 10001 with `streets` more streets "ST 001"... and, on MAIN,
// 126 firms "FIRM 001"... and three firms "ACME" (129 firm rows).
universe many_names(int streets) {
  universe u = amsii_test::small_universe();
  u_state& s = u.states[0];
  for (int i = 1; i <= streets; ++i) {
    u_street t;
    char name[16];
    std::snprintf(name, sizeof name, "ST %03d", i);
    t.id = name;
    t.zip = "10001";
    t.name = name;
    s.streets.push_back(t);
  }
  for (int i = 1; i <= 129; ++i) {
    u_firm f;
    f.street = "main";
    char name[16];
    std::snprintf(name, sizeof name, "FIRM %03d", i);
    // Numbers 127 to 129 become ACME, which leaves 126 names that begin with F.
    f.name = i <= 126 ? name : "ACME";
    s.firms.push_back(f);
  }
  return u;
}

TEST(NameSearchLimits, MoreThan128StreetsAreTooMany) {
  // These tests need a universe of their own and so do without the NameSearch fixture. The session
  // is declared after the universe it uses, so it is destroyed first.
  amsii_test::scoped_universe db(many_names(129), amsii_test::current_version());
  lookup_test::session s(db);
  s.search_zip(kNY, 1, 3600, 1);
  int anchor = 0, rows = -1, method = 0;
  // ST% matches the 129 added streets but not MAIN. One name above the limit gives method 7 and no
  // rows at all, not the first 128.
  StrByName(false, false, true, {}, 0, &anchor, "ST%", "", "", "", &rows, &method);
  EXPECT_EQ(method, 7);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(Apc2StrCount("ST%", 1, ""), 7);
  // The added streets take the keys after MAIN, so the last of the 129 has key 130. Deleting it
  // leaves exactly 128, which must still be answered in full.
  ASSERT_EQ(amsii_test::admin_sql("DELETE FROM " + db.name() + ".str_0 WHERE aps=130"), "");
  StrByName(false, false, true, {}, 0, &anchor, "ST%", "", "", "", &rows, &method);
  EXPECT_EQ(method, 1);
  EXPECT_EQ(rows, 128);
  EXPECT_EQ(Apc2StrCount("ST%", 1, ""), 1);
}

TEST(NameSearchLimits, TooManyFirmsAreNarrowedByTheName) {
  amsii_test::scoped_universe db(many_names(0), amsii_test::current_version());
  lookup_test::session s(db);
  s.search_zip(kNY, 1, 3600, 1);
  lookup_scorers scorers;
  // Only the firm scorer is set; a firm search does not need the one for street words.
  scorers.firm_name = lookup_test::firm_score_from_name;
  set_lookup_scorers(scorers);
  int rows = 0, method = 0;
  // MAIN has 129 firm rows, too many to take at once, so the search goes on with the name given
  // and finds the three ACME rows.
  FirmByName("ACME", "", 1, "", -1, &rows, &method);
  EXPECT_EQ(method, 0) << s.log();
  EXPECT_EQ(rows, 3);
  // No firm of that name: the firms of its first letter, 126 of them.
  FirmByName("FUNNY", "", 1, "", -1, &rows, &method);
  EXPECT_EQ(method, 0);
  EXPECT_EQ(rows, 100);  // the firm fetch keeps 100 of the best score
  // Neither a firm named ZED nor one that begins with Z: the narrowing ends with nothing found
  // (6), not with too many (7).
  FirmByName("ZED", "", 1, "", -1, &rows, &method);
  EXPECT_EQ(method, 6);
  // Without a name to narrow them: too many.
  FirmByName("", "", 1, "", -1, &rows, &method);
  EXPECT_EQ(method, 7);
}

}  // namespace
