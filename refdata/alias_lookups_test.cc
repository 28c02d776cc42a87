// Street aliases and ZIP moves, against the test universe and small
// universes of aliases with ranges.
#include "refdata/alias_lookups.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/config.h"
#include "refdata/amsii_context.h"
#include "refdata/lookup_test_support.h"

namespace {

using lookup_test::kNY;
using lookup_test::lookups;

// The search in one ZIP of New York (finance 3600, group 1).
class Aliases : public lookups {
 protected:
  void in_zip(int zip_key) { db_.search_zip(kNY, zip_key, 3600, 1); }
  static std::string last_statement() { return thread_amsii_context().statement; }
};

// Fields in `rows` are separated by tabs and a row ends in CR LF; an empty text stands for no
// match. The test derives the expected count from the first character, so a case may hold one row
// at most.
struct AliasCase {
  const char* name;
  int zip_key;
  street_words alias;
  const char* rows;
  const char* condition;  // in the statement
};
// A directional reaches the statement as a number (E as adr=112, W as adr=8), and a part that is
// not given is tested with IS NULL. The name in QuotedName holds four quotes, and each must arrive
// behind a backslash so that the whole text stays one literal.
const AliasCase kAliases[] = {
    {"TypeA", 4, {"", "6TH", "AVE", ""}, "AVENUE OF THE AMERICAS\tA\t\t\t4\t\t\t\t4\r\n", "adr IS NULL"},
    {"SuffixIsNullWhenNotGiven", 4, {"", "6TH", "", ""}, "", "asf IS NULL"},
    {"WithAPreDirectional", 5, {"E", "FOURTEENTH", "ST", ""}, "14TH\tA\t11\t112\t7\t\t\t\t5\r\n", "adr=112"},
    {"NeitherDirectionalTestsNull", 5, {"", "FOURTEENTH", "ST", ""}, "", "adr IS NULL"},
    {"PostDirectionalW", 5, {"", "FOURTEENTH", "ST", "W"}, "", "adr=8"},
    {"WithARange", 5, {"", "MLK", "BLVD", ""}, "MARTIN LUTHER KING JR\tC\t2\t\t8\t1\t99\tO\t5\r\n", "asf=2"},
    {"TypeEIsAnAliasToo", 4, {"", "GREAT WHITE", "WAY", ""}, "BROADWAY\tE\t\t\t3\t\t\t\t4\r\n", "asf=13"},
    {"QuotedName", 4, {"", "6TH' OR '1'='1", "AVE", ""}, "", "a.nam='6TH\\' OR \\'1\\'=\\'1'"},
};

class AliasRows : public Aliases, public testing::WithParamInterface<AliasCase> {};

TEST_P(AliasRows, IsAlias) {
  const AliasCase& c = GetParam();
  in_zip(c.zip_key);
  // Starts at a value no case expects, so a lookup that leaves the count unset fails.
  int count = -1;
  EXPECT_STREQ(IsAlias(c.alias.predir, c.alias.name, c.alias.suffix, c.alias.postdir, &count), c.rows) << db_.log();
  EXPECT_EQ(count, c.rows[0] == '\0' ? 0 : 1);
  EXPECT_NE(last_statement().find(c.condition), std::string::npos) << last_statement();
}

INSTANTIATE_TEST_SUITE_P(Aliases, AliasRows, testing::ValuesIn(kAliases),
                         [](const auto& i) { return std::string(i.param.name); });

// The expected row ends in 5 although the search began in ZIP 4, so it shows the lookup reaching
// past that ZIP: first through city_key 1, then, with city_key at -1, through the list "2,1". An
// empty list must give no rows and log no error.
TEST_F(Aliases, WithoutAResolvedZipTheCityOrItsListIsTheArea) {
  in_zip(4);
  db_.scope().zip_resolved = false;
  db_.scope().city_key = 1;
  int count = 0;
  const char* mlk = "MARTIN LUTHER KING JR\tC\t2\t\t8\t1\t99\tO\t5\r\n";
  EXPECT_STREQ(IsAlias("", "MLK", "BLVD", "", &count), mlk);
  db_.scope().city_key = -1;
  std::strcpy(db_.scope().city_keys, "2,1");
  EXPECT_STREQ(IsAlias("", "MLK", "BLVD", "", &count), mlk);
  EXPECT_EQ(count, 1);
  db_.scope().city_keys[0] = '\0';
  EXPECT_STREQ(IsAlias("", "MLK", "BLVD", "", &count), "");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(db_.log().find("ERROR"), std::string::npos) << db_.log();
}

TEST_F(Aliases, ZipMoves) {
  in_zip(7);
  int count = 0;
  EXPECT_STREQ(IsPhyZipMove("11299", "", "COURT", "ST", "", nullptr, 0, &count), "11201\tE\t400\t498\r\n");
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(IsPhyZipMove("11299", "", "COURT", "AVE", "", nullptr, 0, &count), "");
  EXPECT_EQ(count, 0);
  EXPECT_STREQ(IsPhyZipMove("1129", "", "COURT", "ST", "", nullptr, 0, &count), "");
  EXPECT_EQ(count, 0);
  // The row found above takes 17 characters and a NUL. Eight bytes already fail at its second
  // field (6 used + 1 + 1 for the tab + 1 for the NUL = 9), and the partial text must not be left
  // behind.
  char small[8];
  EXPECT_STREQ(IsPhyZipMove("11299", "", "COURT", "ST", "", small, sizeof small, &count), "");
  EXPECT_EQ(count, -3);
  EXPECT_EQ(db_.log_entries("Buffer Overflow"), 1);

  EXPECT_STREQ(IsRhcZipMove("12699", "RR 9", nullptr, 0, &count), "");  // no ZIP-move state
  EXPECT_EQ(count, 0);
  db_.scope().zip_move_state = kNY;
  char moves[64];
  EXPECT_STREQ(IsRhcZipMove("12699", "RR 9", moves, sizeof moves, &count), "12601\tB\t1\t999\r\n");
  EXPECT_EQ(count, 1);
}

struct ReplaceCase {
  const char* name;
  int zip_key;
  street_words street;
  bool type_p;
  int result;
  street_words after;
};
// The test sets the number to 200, so the MLK case shows a lone type C alias applied outside its
// odd range 1-99. "6TH AVE" replaces the 22 characters of its street, while FOURTEENTH is longer
// than 14TH and is refused. FASHION is found by AlsTypeP but not by AlsTypeAC, hence the two cases
// for 7TH AVE.
const ReplaceCase kReplacements[] = {
    {"ShorterAliasA", 4, {"", "AVENUE OF THE AMERICAS", "", ""}, false, 1, {"", "6TH", "AVE", ""}},
    {"OnlyAliasCTakenWhateverTheNumber",
     5,
     {"", "MARTIN LUTHER KING JR", "BLVD", ""},
     false,
     1,
     {"", "MLK", "BLVD", ""}},
    {"LongerAliasLeavesTheStreet", 5, {"E", "14TH", "ST", ""}, false, 0, {"E", "14TH", "ST", ""}},
    {"AliasOfAnotherKind", 4, {"", "7TH", "AVE", ""}, false, 0, {"", "7TH", "AVE", ""}},
    {"PreferredAlias", 4, {"", "7TH", "AVE", ""}, true, 1, {"", "FASHION", "AVE", ""}},
    {"NoAlias", 4, {"", "BROADWAY", "", ""}, true, 0, {"", "BROADWAY", "", ""}},
};

class AliasReplacement : public Aliases, public testing::WithParamInterface<ReplaceCase> {};

TEST_P(AliasReplacement, ChangesTheStreetInPlace) {
  const ReplaceCase& c = GetParam();
  in_zip(c.zip_key);
  std::strcpy(db_.scope().primary_number, "200");
  // A copy, because the replacement writes into the street and the parameter is const.
  street_words street = c.street;
  EXPECT_EQ(c.type_p ? AlsTypeP(&street, 10) : AlsTypeAC(&street), c.result) << db_.log();
  EXPECT_STREQ(street.predir, c.after.predir);
  EXPECT_STREQ(street.name, c.after.name);
  EXPECT_STREQ(street.suffix, c.after.suffix);
  EXPECT_STREQ(street.postdir, c.after.postdir);
}

INSTANTIATE_TEST_SUITE_P(Aliases, AliasReplacement, testing::ValuesIn(kReplacements),
                         [](const auto& i) { return std::string(i.param.name); });

// DEL_LIMIT for the life of a test.
class scoped_del_limit {
 public:
  // The setting is shared by the whole process, so the old value is kept and put back at the end
  // of the scope. The cast limits `limit` to 0-255.
  explicit scoped_del_limit(int limit) : old_(nuv_config.DEL_LIMIT) {
    nuv_config.DEL_LIMIT = static_cast<unsigned char>(limit);
  }
  ~scoped_del_limit() { nuv_config.DEL_LIMIT = old_; }

 private:
  unsigned char old_;
};

// With a limit of 30, a rest of 31 still passes and 32 does not. The 11 characters of "FASHION
// AVE" are not added, or 31 would fail too.
TEST_F(Aliases, TheOnlyPreferredAliasCountsTheRestOfTheLineAlone) {
  in_zip(4);
  const scoped_del_limit limit(30);
  for (const auto& [rest, applies] : {std::pair{31, true}, std::pair{32, false}, std::pair{0, true}}) {
    SCOPED_TRACE(rest);
    street_words street{"", "7TH", "AVE", ""};
    EXPECT_EQ(AlsTypeP(&street, rest), applies ? 1 : 0);
  }
}

// MAIN ST with aliases: type C "MN ST" for odd 1-99, "M ST" for even
// 2-98; type P "P ST" for 1-9 and one of `p_length` characters without a
// range.
universe ranged_aliases(int p_length) {
  universe u = amsii_test::small_universe();
  u_state& s = u.states[0];
  // The last name is p_length - 3 letters, so that with " ST" it makes p_length characters: 20
  // gives 17 letters. p_length must exceed 3, as a smaller value leaves no name or wraps the
  // unsigned subtraction.
  s.aliases = {
      {"main", {"", "MN", "ST", ""}, 'C', "1", "99", "O"},
      {"main", {"", "M", "ST", ""}, 'C', "2", "98", "E"},
      {"main", {"", "P", "ST", ""}, 'P', "1", "9", "B"},
      {"main", {"", std::string(static_cast<size_t>(p_length) - 3, 'Q'), "ST", ""}, 'P', "", "", ""},
  };
  return u;
}

struct RangedCase {
  const char* name;
  const char* number;
  int result;
  const char* alias;
};
// With two type C aliases the ranges decide: 15 is odd and within 1-99, 16 fails the odd side and
// falls to 2-98 even, and 200 fits neither, so the street keeps its name.
const RangedCase kRanged[] = {
    {"OddNumber", "15", 1, "MN"},
    {"EvenNumber", "16", 1, "M"},
    {"OutsideEveryRange", "200", 0, "MAIN"},
};

TEST(RangedAliases, TheFirstAliasWhoseRangeHoldsApplies) {
  amsii_test::scoped_universe db(ranged_aliases(20), amsii_test::current_version());
  lookup_test::session s(db);
  s.search_zip(kNY, 1, 3600, 1);
  for (const RangedCase& c : kRanged) {
    SCOPED_TRACE(c.name);
    std::strcpy(s.scope().primary_number, c.number);
    street_words street{"", "MAIN", "ST", ""};
    EXPECT_EQ(AlsTypeAC(&street), c.result) << s.log();
    EXPECT_STREQ(street.name, c.alias);
  }
}

// Here the alias length counts as well as the rest of 10: 20 + 10 = 30 is within the limit, 21 +
// 10 = 31 is not.
TEST(RangedAliases, APreferredAliasAppliesWhileTheLineStaysWithinTheLimit) {
  const scoped_del_limit limit(30);
  for (const auto& [alias_length, applies] : {std::pair{21, false}, std::pair{20, true}}) {
    SCOPED_TRACE(alias_length);
    amsii_test::scoped_universe db(ranged_aliases(alias_length), amsii_test::current_version());
    lookup_test::session s(db);
    s.search_zip(kNY, 1, 3600, 1);
    std::strcpy(s.scope().primary_number, "20");  // outside 1-9: the alias without a range
    street_words street{"", "MAIN", "ST", ""};
    EXPECT_EQ(AlsTypeP(&street, 10), applies ? 1 : 0) << s.log();
    // The 3 stands for " ST"; a street left alone is "MAIN ST", 7 characters.
    EXPECT_EQ(std::strlen(street.name) + 3, applies ? static_cast<size_t>(alias_length) : 7u);
    // A number in 1-9 takes the alias whose range holds.
    std::strcpy(s.scope().primary_number, "5");
    street_words five{"", "MAIN", "ST", ""};
    EXPECT_EQ(AlsTypeP(&five, 10), 1);
    EXPECT_STREQ(five.name, "P");
  }
}

}  // namespace
