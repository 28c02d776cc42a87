// The delivery-line parse: readings, roles, the single reading and its
// alternate, key priorities.
#include "matching/delivery_parse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/word_key.h"
#include "matching/match_testing.h"

namespace {

// EXPECT_EQ is used because the fatal ASSERT forms need a function returning void. After a failure
// the caller still gets the first slot of the fixed array, so its own checks run on whatever that
// slot holds.
const street_reading& only_street(const thread_record& r) {
  EXPECT_EQ(r.parse.street_count, 1);
  return r.parse.street_readings[0];
}

// The street column is compared with the reading's name field. An empty text means that the part
// must be absent, and number_after is 1 when the primary number stands behind the name.
struct StreetCase {
  const char* name;
  const char* line;
  const char* number;
  const char* predir;
  const char* street;
  const char* suffix;
  const char* postdir;
  int number_after;
};

// The rows from HashJoined on share one expectation: in 50 W 34TH ST 12 the reading takes 50, W,
// 34TH and ST and leaves the 12 to the unit parse, however the unit is written. The last two rows
// are the limits of that rule, where the trailing words belong to the name. In 12 NORTH ST the
// directional is the name, since taking it as predir would leave no name at all.
constexpr StreetCase kStreets[] = {
    {"NumberAfterName", "MAIN ST 123", "123", "", "MAIN", "ST", "", 1},
    // An ordinal first is the name when a plain number ends the line.
    {"NumberAfterOrdinalName", "6TH AVE 820", "820", "", "6TH", "AVE", "", 1},
    {"FractionAfterName", "MAIN ST 12 1/2", "12 1/2", "", "MAIN", "ST", "", 1},
    {"FractionBeforeName", "12 1/2 OAK AVE", "12 1/2", "", "OAK", "AVE", "", 0},
    {"HyphenatedNumber", "123-45 QUEENS BLVD", "123-45", "", "QUEENS", "BLVD", "", 0},
    {"AlphanumericNumber", "N6W23001 BLUEMOUND RD", "N6W23001", "", "BLUEMOUND", "RD", "", 0},
    {"LetteredNumber", "12B MAIN ST", "12B", "", "MAIN", "ST", "", 0},
    {"CommonsIsNoSuffix", "12 VILLAGE CMNS", "12", "", "VILLAGE CMNS", "", "", 0},
    {"DirectionalOnlyNameStays", "12 NORTH ST", "12", "", "NORTH", "ST", "", 0},
    {"NameOfTwentyEightCharacters", "12 ABCDEFGHIJKLMNOPQRSTUVWXYZ A", "12", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ A", "",
     "", 0},
    {"HangerUnitEndsTheStreet", "123 MAIN ST HANGER 5", "123", "", "MAIN", "ST", "", 0},
    // Unit forms as lists write them end the street after its suffix.
    {"HashJoinedEndsTheStreet", "50 W 34TH ST #12", "50", "W", "34TH", "ST", "", 0},
    {"HashApartEndsTheStreet", "50 W 34TH ST # 12", "50", "W", "34TH", "ST", "", 0},
    {"AptEndsTheStreet", "50 W 34TH ST APT 12", "50", "W", "34TH", "ST", "", 0},
    {"BareTrailingNumberEndsTheStreet", "50 W 34TH ST 12", "50", "W", "34TH", "ST", "", 0},
    {"NumberMarkerEndsTheStreet", "50 W 34TH ST NO 12", "50", "W", "34TH", "ST", "", 0},
    {"OrdinalFloorEndsTheStreet", "50 W 34TH ST 3RD FL", "50", "W", "34TH", "ST", "", 0},
    {"OrdinalFloorWordEndsTheStreet", "50 W 34TH ST 2ND FLOOR", "50", "W", "34TH", "ST", "", 0},
    {"LetterAfterAptNumberEndsTheStreet", "50 W 34TH ST APT 20 C", "50", "W", "34TH", "ST", "", 0},
    {"DesignatorAloneEndsTheStreet", "50 W 34TH ST UNIT", "50", "W", "34TH", "ST", "", 0},
    {"LowerCaseHashJoined", "50 w 34th st #12", "50", "W", "34TH", "ST", "", 0},
    {"LowerCaseBareTrailingNumber", "50 w 34th st 12", "50", "W", "34TH", "ST", "", 0},
    {"LowerCaseOrdinalFloor", "50 w 34th st 3rd fl", "50", "W", "34TH", "ST", "", 0},
    {"LowerCaseDesignatorAlone", "50 w 34th st unit", "50", "W", "34TH", "ST", "", 0},
    {"PeriodsAndCommasApt", "50 W. 34th St., Apt. 12", "50", "W", "34TH", "ST", "", 0},
    {"PeriodsAndCommasHash", "50 W. 34th St., #12", "50", "W", "34TH", "ST", "", 0},
    {"PeriodsAndCommasNumberMarker", "50 W. 34th St., No. 12", "50", "W", "34TH", "ST", "", 0},
    {"PeriodsAndCommasFloor", "50 W. 34th St., 2nd Floor", "50", "W", "34TH", "ST", "", 0},
    {"PeriodsAndCommasBareNumber", "50 W. 34th St., 12", "50", "W", "34TH", "ST", "", 0},
    // A route number after a route suffix stays in the name.
    {"RouteNumberStaysInTheName", "3000 COUNTY RD 12", "3000", "", "COUNTY RD 12", "", "", 0},
    // An ordinal after a directional is the street's name, not a floor.
    {"OrdinalAfterDirectionalIsTheName", "50 W 3RD FL", "50", "W", "3RD FL", "", "", 0},
};

// Each line is matched with the same last line below it, so differences between rows come from the
// delivery line alone. The expected parts are upper case even where the input is not.
TEST(StreetParse, Readings) {
  for (const StreetCase& c : kStreets) {
    SCOPED_TRACE(c.name);
    const thread_record& r = matchtest::match(std::string(c.line) + "::ANYTOWN NY 12345");
    const street_reading& s = only_street(r);
    EXPECT_STREQ(s.number, c.number);
    EXPECT_STREQ(s.predir, c.predir);
    EXPECT_STREQ(s.name, c.street);
    EXPECT_STREQ(s.suffix, c.suffix);
    EXPECT_STREQ(s.postdir, c.postdir);
    EXPECT_EQ(s.number_after, c.number_after);
  }
}

// Both inputs are one character too long. The name has 26 + 1 + 2 = 29 characters where kStreets
// still accepts 28, and the joined number 1234567 1/2 has 7 + 1 + 3 = 11 where joined_number
// allows 10. The line is refused as a street and gets no role, rather than a shortened text.
TEST(StreetParse, TooLongNameOrNumberIsNoStreetLine) {
  for (const char* line : {"12 ABCDEFGHIJKLMNOPQRSTUVWXYZ AB", "1234567 1/2 MAIN ST"}) {
    SCOPED_TRACE(line);
    const thread_record& r = matchtest::match(std::string(line) + "::ANYTOWN NY 12345");
    EXPECT_EQ(r.parse.street_count, 0);
    EXPECT_EQ(r.lines.lines[0].role, ROLE_NONE);
  }
}

// The fraction belongs to the number, so 12 1/2 covers tokens 0 and 1 and every later part moves
// up by one. A name of one word has the same first and last token.
TEST(StreetParse, TokensOfTheReading) {
  const street_reading& s = only_street(matchtest::match("12 1/2 N MAIN ST SW::ANYTOWN NY 12345"));
  EXPECT_EQ(s.number_first, 0);
  EXPECT_EQ(s.number_last, 1);
  EXPECT_EQ(s.predir_token, 2);
  EXPECT_EQ(s.name_first, 3);
  EXPECT_EQ(s.name_last, 3);
  EXPECT_EQ(s.suffix_token, 4);
  EXPECT_EQ(s.postdir_token, 5);
}

// An empty designator0: the line has no unit reading.
struct UnitCase {
  const char* name;
  const char* line;
  const char* designator0;
  const char* number0;
  const char* designator1;
  const char* number1;
};

// Designators are expected in their standard short form, so SUITE gives STE and HANGER gives HNGR,
// and an ordinal before a floor word loses its ending: 11TH FL gives FL and 11. The length limit
// counts the joining blank: 1234567890 12/45 has 10 + 1 + 5 = 16 characters and passes, while
// 123/45 makes 17 and leaves no unit. When two designators follow each other, as in REAR UPPR, the
// second takes the place of the number in a single slot.
constexpr UnitCase kUnits[] = {
    {"DesignatorWithoutNumberAtEnd", "12 ELM ST REAR", "REAR", "", "", ""},
    {"HashAfterDesignator", "123 MAIN ST APT # 5", "APT", "5", "", ""},
    {"HashAlone", "425 FLOWER BLVD # 72", "#", "72", "", ""},
    {"FractionSecondary", "12 OAK AVE APT 3 1/2", "APT", "3 1/2", "", ""},
    {"TwoUnitsInAddressOrder", "100 MAIN ST BLDG 2 APT 5", "BLDG", "2", "APT", "5"},
    {"TwoDesignatorsMerge", "12 ELM ST REAR UPPR", "REAR", "UPPR", "", ""},
    {"FullWordDesignator", "12 ELM ST SUITE 9", "STE", "9", "", ""},
    {"HangerAsPublication28SpellsIt", "123 MAIN ST HANGER 5", "HNGR", "5", "", ""},
    {"NumberOfNineCharacters", "102 MAIN ST STE 123456789", "STE", "123456789", "", ""},
    {"NumberOfSixteenCharacters", "102 MAIN ST STE 1234567890123456", "STE", "1234567890123456", "", ""},
    {"NumberAndFractionOfSixteenCharacters", "102 MAIN ST STE 1234567890 12/45", "STE", "1234567890 12/45", "",
     ""},
    {"NumberOfSeventeenCharactersIsNoUnit", "102 MAIN ST STE 12345678901234567", "", "", "", ""},
    {"NumberAndFractionOfSeventeenCharactersIsNoUnit", "102 MAIN ST STE 1234567890 123/45", "", "", "", ""},
    {"HashWithNumberOnNextLineIsNoUnit", "123 MAIN ST #::5", "", "", "", ""},
    // Unit forms as lists write them. A '#' joined to its number keeps the
    // token's whole text as the number; NO and NUM are number signs.
    {"HashJoined", "50 W 34TH ST #12", "#", "#12", "", ""},
    {"HashJoinedAfterDesignator", "50 W 34TH ST APT #12", "APT", "#12", "", ""},
    {"NumberMarkerNo", "50 W 34TH ST NO 12", "#", "12", "", ""},
    {"NumberMarkerNum", "50 W 34TH ST NUM 12", "#", "12", "", ""},
    {"OrdinalBeforeFloor", "50 W 34TH ST 3RD FL", "FL", "3", "", ""},
    {"OrdinalBeforeFloorWord", "50 W 34TH ST 2ND FLOOR", "FL", "2", "", ""},
    {"FloorLineOfItsOwn", "3RD FL::50 W 34TH ST", "FL", "3", "", ""},
    {"EleventhFloorIsFloorEleven", "350 W 34TH ST 11TH FL", "FL", "11", "", ""},
    {"LetterAfterAptNumberLeftOver", "50 W 34TH ST APT 20 C", "APT", "20", "", ""},
    {"DesignatorAloneAfterSuffix", "50 W 34TH ST UNIT", "UNIT", "", "", ""},
    {"LowerCaseNumberMarker", "50 w 34th st no 12", "#", "12", "", ""},
    {"PeriodsAndCommasNumberMarker", "50 W. 34th St., No. 12", "#", "12", "", ""},
    {"PeriodsAndCommasFloor", "50 W. 34th St., 2nd Floor", "FL", "2", "", ""},
    {"PeriodsAndCommasDesignatorAlone", "50 W. 34th St., Unit", "UNIT", "", "", ""},
    {"DesignatorAloneAfterANameIsNoUnit", "50 MAIN UNIT", "", "", "", ""},
    {"RouteNumberIsNoUnit", "3000 COUNTY ROAD 12", "", "", "", ""},
    {"NumberAfterNameIsNoUnit", "MAIN ST 123", "", "", "", ""},
};

// An empty designator0 stands for no unit at all, so a unit without a designator cannot be written
// as a row here. BareTrailingNumberIsAnImplicitSecondary covers that form.
TEST(UnitParse, Readings) {
  for (const UnitCase& c : kUnits) {
    SCOPED_TRACE(c.name);
    const thread_record& r = matchtest::match(std::string(c.line) + "::ANYTOWN NY 12345");
    if (c.designator0[0] == '\0') {
      EXPECT_EQ(r.parse.unit_count, 0);
      continue;
    }
    // A failed ASSERT_EQ leaves the whole test body, so the rows after it are not run.
    ASSERT_EQ(r.parse.unit_count, 1);
    const unit_reading& u = r.parse.unit_readings[0];
    EXPECT_STREQ(u.designator_text[0], c.designator0);
    EXPECT_STREQ(u.number[0], c.number0);
    EXPECT_STREQ(u.designator_text[1], c.designator1);
    EXPECT_STREQ(u.number[1], c.number1);
  }
}

// A bare number after the suffix: a secondary number without a designator,
// the street intact before it.
TEST(UnitParse, BareTrailingNumberIsAnImplicitSecondary) {
  // The second spelling adds lower case, periods and a comma. It must give the same token
  // positions, so punctuation may not become tokens of its own.
  for (const char* line : {"50 W 34TH ST 12", "50 w. 34th st., 12"}) {
    SCOPED_TRACE(line);
    const thread_record& r = matchtest::match(std::string(line) + "::NEW YORK NY 10001");
    ASSERT_EQ(r.parse.unit_count, 1);
    const unit_reading& u = r.parse.unit_readings[0];
    // The number takes a full slot although no designator token exists. Code that reads slots must
    // therefore accept a designator of -1 with an empty text.
    EXPECT_EQ(u.slots, 1);
    EXPECT_EQ(u.designator[0], -1);
    EXPECT_STREQ(u.designator_text[0], "");
    // Counting from 0, the tokens are 50, W, 34TH, ST and 12, which puts the secondary number at
    // token 4.
    EXPECT_EQ(u.number_first[0], 4);
    EXPECT_STREQ(u.number[0], "12");
    // A value of 0 shows that the street was read with the unit set aside;
    // UnitGivenUpWhenTheRestIsNoStreet shows the opposite case.
    EXPECT_EQ(only_street(r).unit_dropped, 0);
  }
}

// APT at token 3 is the designator and the sign at token 4 gets no slot of its own, only a mark.
// The flags are masked before the comparison so that other bits on the token do not matter.
TEST(UnitParse, HashAfterDesignatorIsMarked) {
  const thread_record& r = matchtest::match("123 MAIN ST APT # 5::ANYTOWN NY 12345");
  EXPECT_EQ(r.parse.unit_readings[0].designator[0], 3);
  EXPECT_EQ(r.tokens[4].mark_flags & MARK_CITY_PREFIX, MARK_CITY_PREFIX);
}

// The unit stands on the line above the street. It does not count as a second street reading, so
// single_reading stays 1 and the unit still reaches unit_saved.
TEST(UnitParse, UnitLineOfItsOwn) {
  const thread_record& r = matchtest::match("STE 200::1500 E MAIN AVE::ANYTOWN NY 12345");
  EXPECT_EQ(r.lines.lines[0].role, ROLE_UNIT);
  EXPECT_EQ(r.lines.lines[0].reading, 1);
  EXPECT_EQ(r.lines.lines[1].role, ROLE_STREET);
  EXPECT_EQ(r.parse.single_reading, 1);
  EXPECT_STREQ(r.parse.unit_saved[0].designator_text[0], "STE");
}

// Taking APT 5 as a unit would leave MAIN without a number, which is no street. The unit is given
// back and the whole line is read again: 5 becomes the number after the name, and APT stays in the
// name.
TEST(UnitParse, UnitGivenUpWhenTheRestIsNoStreet) {
  const thread_record& r = matchtest::match("MAIN APT 5::ANYTOWN NY 12345");
  EXPECT_EQ(r.parse.unit_count, 0);
  const street_reading& s = only_street(r);
  EXPECT_EQ(s.unit_dropped, 1);
  EXPECT_STREQ(s.name, "MAIN APT");
  EXPECT_STREQ(s.number, "5");
}

// With two street lines neither is preferred. chosen_street keeps its cleared state, an empty name
// and token index -1, so a reader has to check single_reading before using it.
TEST(SingleReading, TwoStreetLinesGiveNoSingleReading) {
  const thread_record& r = matchtest::match("123 MAIN ST::456 ELM ST::ANYTOWN NY 12345");
  EXPECT_EQ(r.parse.street_count, 2);
  EXPECT_EQ(r.parse.single_reading, 0);
  EXPECT_EQ(r.parse.alt_reason, ALT_NONE);
  EXPECT_STREQ(r.parse.chosen_street.name, "");
  EXPECT_EQ(r.parse.chosen_street.number_first, -1);
}

// The single reading is held twice, in chosen_street and chosen_saved. The unit check looks at the
// second saved copy, as UnitLineOfItsOwn looks at the first.
TEST(SingleReading, OneStreetLineIsChosenAndSaved) {
  const thread_record& r = matchtest::match("123 MAIN ST APT 4::ANYTOWN NY 12345");
  EXPECT_EQ(r.parse.single_reading, 1);
  EXPECT_STREQ(r.parse.chosen_street.name, "MAIN");
  EXPECT_STREQ(r.parse.chosen_saved.name, "MAIN");
  EXPECT_STREQ(r.parse.unit_saved[1].number[0], "4");
}

// The columns from number to postdir describe alt_street, not the first reading of the line.
struct AltCase {
  const char* name;
  const char* line;
  int reason;
  const char* number;
  const char* predir;
  const char* street;
  const char* suffix;
  const char* postdir;
};

// A part written out in full may really belong to the name, so the alternate moves it there and
// empties its own field: 123 MAIN STREET becomes the name MAIN STREET without a suffix. Parts in
// standard form stay, as N does in 123 N MAIN STREET. For 12 1/2 ST the alternate splits the
// number instead, giving number 12, name 1/2 and suffix ST. A unit whose number has no digit, as
// in # ABC, goes back into the name.
constexpr AltCase kAlternates[] = {
    {"PredirWrittenOut", "123 NORTH RIDGE RD", ALT_PREDIR, "123", "", "NORTH RIDGE", "RD", ""},
    {"SuffixWrittenOut", "123 MAIN STREET", ALT_SUFFIX, "123", "", "MAIN STREET", "", ""},
    {"PostdirWrittenOut", "123 MAIN ST NORTH", ALT_POSTDIR, "123", "", "MAIN ST NORTH", "", ""},
    {"StandardPartsKeepTheirPlaces", "123 N MAIN STREET", ALT_SUFFIX, "123", "N", "MAIN STREET", "", ""},
    {"SplitNumber", "12 1/2 ST", ALT_SPLIT_NUMBER, "12", "", "1/2", "ST", ""},
    {"UnitNumberIsNoNumber", "123 MAIN ST # ABC", ALT_UNIT_NUMBER, "123", "", "MAIN ST # ABC", "", ""},
};

// single_reading is asserted first because the alternate is built from the single reading; without
// one, alt_street says nothing about the row.
TEST(StreetAlternate, Reasons) {
  for (const AltCase& c : kAlternates) {
    SCOPED_TRACE(c.name);
    const thread_record& r = matchtest::match(std::string(c.line) + "::ANYTOWN NY 12345");
    ASSERT_EQ(r.parse.single_reading, 1);
    EXPECT_EQ(r.parse.alt_reason, c.reason);
    const street_reading& a = r.parse.alt_street;
    EXPECT_STREQ(a.number, c.number);
    EXPECT_STREQ(a.predir, c.predir);
    EXPECT_STREQ(a.name, c.street);
    EXPECT_STREQ(a.suffix, c.suffix);
    EXPECT_STREQ(a.postdir, c.postdir);
  }
  // Every part is already in its short form here, so there is no reason for a second reading.
  EXPECT_EQ(matchtest::match("123 N MAIN ST::ANYTOWN NY 12345").parse.alt_reason, ALT_NONE);
}

TEST(KeyPriorities, ByWordClass) {
  const thread_record& r = matchtest::match("123 NORTH OLD MILL ROAD::ANYTOWN NY 12345");
  // The values follow the tokens 123, NORTH, OLD, MILL and ROAD. MILL gets the 2 of a suffix word
  // although it stands inside the name, so the class goes by the word and not by its place. The
  // primary number gets -1, which also means that it has no key.
  const int expected[] = {-1, 1, 5, 2, 2};
  for (int t = 0; t < 5; ++t) {
    SCOPED_TRACE(r.tokens[t].text);
    EXPECT_EQ(r.tokens[t].key_priority, expected[t]);
    EXPECT_EQ(r.tokens[t].word_key, expected[t] < 0 ? 0 : fcmn_word_key(r.tokens[t].text, FCMN_KEY_BY_SHAPE));
  }
}

// A number inside the name does get a key, unlike the primary number 100. It is the negated value,
// so 61 gives -61.
TEST(KeyPriorities, NumbersAndMixedWords) {
  const thread_record& r = matchtest::match("100 HIGHWAY 61 N::ANYTOWN NY 12345");
  EXPECT_EQ(r.tokens[2].key_priority, 6);
  EXPECT_EQ(r.tokens[2].word_key, -61);
  EXPECT_EQ(r.tokens[1].key_priority, 2);  // HIGHWAY: a suffix written as its full word
}

// Seven name words compete for five keys, and the first two, BARN and CORK, go without: 7 - 5 = 2.
// They keep their priority of 5, so a priority above 0 does not prove that a key is there.
TEST(KeyPriorities, AtMostFiveKeysPerLine) {
  const thread_record& r = matchtest::match("1 BARN CORK DUSK FERN GOLF HUNT JOLT RD::ANYTOWN NY 12345");
  for (int t = 1; t <= 7; ++t) {
    SCOPED_TRACE(r.tokens[t].text);
    EXPECT_EQ(r.tokens[t].key_priority, 5);
    if (t <= 2) {
      EXPECT_EQ(r.tokens[t].word_key, 0);
    } else {
      EXPECT_NE(r.tokens[t].word_key, 0);
    }
  }
}

// A primary-name count that records what it was asked.
std::vector<std::string> asked;
int count_rows = 0;
// Stands in for the reference data. It stores the name it was given and answers with count_rows
// whatever the name is, so a test has to set count_rows before it matches.
int fake_primary_name_count(thread_record&, const char* name) {
  asked.emplace_back(name);
  return count_rows;
}

class LineStatus : public testing::Test {
 protected:
  // The list is global and would otherwise carry names over from the test before. count_rows is
  // not reset here.
  void SetUp() override { asked.clear(); }
  // Replaces one stage and leaves the others at their defaults. The caller must keep the result
  // installed through a scoped_stages object while it matches.
  engine_stages stages_with_count() {
    engine_stages s;
    s.primary_name_count = &fake_primary_name_count;
    return s;
  }
};

// The question is put once, with the full text of the line including its number. Any rows found,
// here 3, become status 1 and not the count itself.
TEST_F(LineStatus, StreetLineWithNumberAfterNameIsAsked) {
  matchtest::scoped_stages stages(stages_with_count());
  count_rows = 3;
  const thread_record& r = matchtest::match("MAIN ST 123::ANYTOWN NY 12345");
  EXPECT_EQ(asked, std::vector<std::string>{"MAIN ST 123"});
  EXPECT_EQ(r.lines.lines[0].status, 1);
}

// The number after the name of a line the data know as no building or
// firm name is the primary number: no name word and no key of its own.
TEST_F(LineStatus, NumberAfterTheNameOfNoKnownNameIsThePrimary) {
  matchtest::scoped_stages stages(stages_with_count());
  struct Case {
    const char* line;
    int rows;  // of the line as a primary name
    int number_token;
    bool primary;
  };
  // The first and last rows have the same text and differ only in the row count, so it is the
  // count that decides whether 1250 is the primary number or part of the name.
  for (const Case& c : {Case{"BROADWAY 1250", 0, 1, true}, Case{"6TH AVE 820", 0, 2, true},
                        Case{"BROADWAY 1250", 3, 1, false}}) {
    SCOPED_TRACE(std::string(c.line) + " rows " + std::to_string(c.rows));
    count_rows = c.rows;
    const thread_record& r = matchtest::match(std::string(c.line) + "::NEW YORK NY 10001");
    const input_token& number = r.tokens[c.number_token];
    // The four checks belong together: the two token flags, the key priority and the name_word
    // list have to agree on whether the number is a name word.
    EXPECT_EQ(number.name_word, c.primary ? 0 : 1);
    EXPECT_EQ(number.name_number, c.primary ? 0 : 1);
    EXPECT_EQ(number.key_priority < 0, c.primary);
    EXPECT_EQ(token_list_has(r.analysis.lists.name_word, c.number_token), !c.primary);
  }
}

// Status -1 means that the data were asked and held no such name, which differs from the 0 of a
// line that was not asked.
TEST_F(LineStatus, FirstLineWithoutRoleIsAsked) {
  matchtest::scoped_stages stages(stages_with_count());
  count_rows = 0;
  const thread_record& r = matchtest::match("JOHN SMITH::123 MAIN ST::ANYTOWN NY 12345");
  EXPECT_EQ(asked, std::vector<std::string>{"JOHN SMITH"});
  EXPECT_EQ(r.lines.lines[0].status, -1);
  EXPECT_EQ(r.lines.lines[1].status, 0);  // a street with its number first is not asked
}

// No stages are installed in this test, so the line that gets status 1 in
// StreetLineWithNumberAfterNameIsAsked stays at 0.
TEST_F(LineStatus, NotAskedWithoutReferenceData) {
  const thread_record& r = matchtest::match("MAIN ST 123::ANYTOWN NY 12345");
  EXPECT_EQ(r.lines.lines[0].status, 0);
}

// A line below the street line that ends with a suffix continues it; a
// firm line there is a recipient line (recipient_lines_test.cc).
TEST(LineRoles, LineAfterStreetLine) {
  // KING BLVD has no number of its own, so it is not counted as a second street line.
  const thread_record& r = matchtest::match("123 MARTIN LUTHER::KING BLVD::ANYTOWN NY 12345");
  EXPECT_EQ(r.lines.lines[0].role, ROLE_STREET);
  EXPECT_EQ(r.lines.lines[1].role, ROLE_AFTER_STREET);
  EXPECT_EQ(r.lines.lines[2].role, ROLE_LAST_LINE);
}

struct TypeCase {
  const char* address;
  char type;
  int has_number;
  const char* box;
  int route_kind;  // 0: no route
  int route_number;
};

// box_number is text, since a box can carry a letter, as 23A does. A route without a box has
// has_number 0, and a military address has a number but leaves box_number empty. A PO box beside a
// street stays P with its box, but beside a route the type becomes a question mark and box_number
// stays empty, because two boxes compete; the route fields are filled all the same.
constexpr TypeCase kTypes[] = {
    {"123 MAIN ST::ANYTOWN NY 12345", 'S', 1, "", 0, 0},
    {"ACME::ANYTOWN NY 12345", ' ', 0, "", 0, 0},  // no delivery line: stopped before the parse
    {"PO BOX 12::ANYTOWN NY 12345", 'P', 1, "12", 0, 0},
    {"RR 2::ANYTOWN NY 12345", 'R', 0, "", ROUTE_RURAL, 2},
    {"RR 2 BOX 7::ANYTOWN NY 12345", 'R', 1, "7", ROUTE_RURAL, 2},
    {"RR 2 BOX 15::ANYTOWN NY 12345", 'R', 1, "15", ROUTE_RURAL, 2},
    {"RR 2 #7::ANYTOWN NY 12345", 'R', 1, "7", ROUTE_RURAL, 2},
    {"HC 68 BOX 23A::ANYTOWN NY 12345", 'R', 1, "23A", ROUTE_HIGHWAY_CONTRACT, 68},
    {"GENERAL DELIVERY::ANYTOWN NY 12345", 'G', 0, "", 0, 0},
    {"PSC 1650 BOX 10::APO AE 09001", 'M', 1, "", 0, 0},
    {"PO BOX 12::123 MAIN ST::ANYTOWN NY 12345", 'P', 1, "12", 0, 0},
    {"PO BOX 12::RR 2 BOX 7::ANYTOWN NY 12345", '?', 1, "", ROUTE_RURAL, 2},
};

// For ACME the expected values are those of a cleared parse, because tokenize_line did not run.
TEST(RecordType, LettersOfTheDeliveryLine) {
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(c.address);
    const thread_record& r = matchtest::match(c.address);
    EXPECT_EQ(r.analysis.record_type, c.type);
    EXPECT_EQ(r.parse.has_number, c.has_number);
    EXPECT_STREQ(r.parse.box_number, c.box);
    EXPECT_EQ(r.analysis.forms.route_kind, c.route_kind);
    EXPECT_EQ(r.analysis.forms.route_number, c.route_number);
  }
}

// The city name is overwritten after the match, because the same tokens URB LAS 500 must pass in
// one city and fail in another. The last two calls still run with CAGUAS, and neither range mixes
// words with a number.
TEST(PrUrbanizationWords, NumbersAllowedByCity) {
  thread_record& r = matchtest::match("URB LAS 500::ARROYO PR 00714");
  std::strcpy(r.work_cz.city_name, "ARROYO");
  EXPECT_EQ(pr_urbanization_words(r, 0, 2), 1);
  std::strcpy(r.work_cz.city_name, "CAGUAS");
  EXPECT_EQ(pr_urbanization_words(r, 0, 2), 0);
  EXPECT_EQ(pr_urbanization_words(r, 0, 0), 1);  // one prefix word
  EXPECT_EQ(pr_urbanization_words(r, 2, 2), 0);  // a number cannot begin the name
}

// The place of the number matters: 3 passes as the last token of the range and fails between URB
// and VILLA. The city is left as the match set it.
TEST(PrUrbanizationWords, SmallNumberEndingTheLinePasses) {
  thread_record& r = matchtest::match("URB VILLA 3::SAN JUAN PR 00926");
  EXPECT_EQ(pr_urbanization_words(r, 0, 2), 1);
  thread_record& s = matchtest::match("URB 3 VILLA::SAN JUAN PR 00926");
  EXPECT_EQ(pr_urbanization_words(s, 0, 2), 0);  // a number inside the name
}

// APT 5 also is a word followed by a small final number, like VILLA 3, so the unit word itself has
// to rule it out.
TEST(PrUrbanizationWords, UnitsAreNoUrbanization) {
  thread_record& r = matchtest::match("APT 5::SAN JUAN PR 00926");
  EXPECT_EQ(pr_urbanization_words(r, 0, 1), 0);
}

}  // namespace
