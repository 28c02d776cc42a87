// The Publication 28 forms of the delivery part.
#include "matching/pub28_forms.h"

#include <gtest/gtest.h>

#include <string>

#include "common/word_shape.h"
#include "matching/match_testing.h"

namespace {

// The forms of one address; -1 where a form is absent.
struct FormsCase {
  // Becomes part of the gtest test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  const char* address;  // "::" between lines
  // Token indexes count from 0 across the lines. The fraction is a count, so its absent value is
  // 0, not N. pobox_last stays on the number: PO BOX 12 1/2 gives last 2 and fraction 1, although
  // the fraction is token 3.
  int pobox_first, pobox_last, pobox_number, pobox_fraction;
  // route_number is the value read from the text and route_kind a code, so both are 0 without a
  // route. route_last includes the box: in RR 2 BOX 15 it is 3, the same as route_box.
  int route_first, route_last, route_box, route_number, route_kind;
  int gd_first, gd_last;
  // Without a box marker military_number stays N and the form takes the first two tokens, so PSC
  // 1650 ends at 1.
  int military_first, military_last, military_number;
  // street_box is the token of the box word, not of its number: 3 in 123 MAIN ST BOX 5.
  int street_first, street_last, street_box;
  // Non-zero only where exactly two forms are present, so a lone PO box or a lone street gives 0.
  int form_bits;
};

// Zero cannot mean absent, because token 0 is a real position and many forms begin there.
constexpr int N = -1;  // absent

// The values are matched to the fields by position and are nearly all ints, so two swapped columns
// still compile. Rows often come in pairs that fix a limit. HC-7 is a route, but HC-0 is refused
// because a joined number must not have the value 0. PO BOX 12 is a box, but with 12 on the next
// line it is not, since the recogniser gets only the count of words left on its own line.
constexpr FormsCase kForms[] = {
    {"PoBoxWithFraction", "PO BOX 12 1/2::ANYTOWN NY 12345", 0, 2, 2, 1, N, N, N, 0, 0, N, N, N, N, N, N, N, N, 0},
    {"BoxAtLineStart", "BOX 12::ANYTOWN NY 12345", 0, 1, 1, 0, N, N, N, 0, 0, N, N, N, N, N, N, N, N, 0},
    {"SpelledPoBox", "P O BOX 12::ANYTOWN NY 12345", 0, 3, 3, 0, N, N, N, 0, 0, N, N, N, N, N, N, N, N, 0},
    {"OneWordPoBox", "POB 12::ANYTOWN NY 12345", 0, 1, 1, 0, N, N, N, 0, 0, N, N, N, N, N, N, N, N, 0},
    {"FirmCaller", "FIRM CALLER 5::ANYTOWN NY 12345", 0, 2, 2, 0, N, N, N, 0, 0, N, N, N, N, N, N, N, N, 0},
    {"CallerInsideLineIsNoBox", "123 MAIN ST CALLER 5::ANYTOWN NY 12345", N, N, N, 0, N, N, N, 0, 0, N, N, N, N,
     N, 0, 4, N, 0},
    {"BoxAfterStreetIsStreetBox", "123 MAIN ST BOX 5::ANYTOWN NY 12345", N, N, N, 0, N, N, N, 0, 0, N, N, N, N, N,
     0, 4, 3, 0x12},
    {"PoBoxBesideStreet", "PO BOX 5::123 MAIN ST::ANYTOWN NY 12345", 0, 2, 2, 0, N, N, N, 0, 0, N, N, N, N, N, 3,
     5, N, 0x03},
    {"PoBoxNumberNeverFromNextLine", "PO BOX::12::ANYTOWN NY 12345", N, N, N, 0, N, N, N, 0, 0, N, N, N, N, N, 0,
     2, N, 0},
    {"RuralRouteWithBox", "RR 2 BOX 15::ANYTOWN NY 12345", N, N, N, 0, 0, 3, 3, 2, 2, N, N, N, N, N, N, N, N, 0},
    {"HighwayContractJoined", "HC12::ANYTOWN NY 12345", N, N, N, 0, 0, 0, N, 12, 1, N, N, N, N, N, N, N, N, 0},
    {"HighwayContractZeroIsNoRoute", "HC-0::ANYTOWN NY 12345", N, N, N, 0, N, N, N, 0, 0, N, N, N, N, N, N, N, N, 0},
    {"HighwayContractDashJoined", "HC-7 BOX 9::ANYTOWN NY 12345", N, N, N, 0, 0, 2, 2, 7, 1, N, N, N, N, N, N, N,
     N, 0},
    {"RuralRouteWords", "RURAL ROUTE 2 BOX 5::ANYTOWN NY 12345", N, N, N, 0, 0, 4, 4, 2, 2, N, N, N, N, N, N, N,
     N, 0},
    {"RouteBoxJoinedHash", "RR 3 #12::ANYTOWN NY 12345", N, N, N, 0, 0, 2, 2, 3, 2, N, N, N, N, N, N, N, N, 0},
    // A number sign before a box or route number.
    {"PoBoxNumberSign", "PO BOX # 12::ANYTOWN NY 12345", 0, 3, 3, 0, N, N, N, 0, 0, N, N, N, N, N, N, N, N, 0},
    {"PoBoxNumberSignLast", "PO BOX #::ANYTOWN NY 12345", N, N, N, 0, N, N, N, 0, 0, N, N, N, N, N, 0, 2, N, 0},
    {"RouteNumberSign", "RR # 5 BOX 12::ANYTOWN NY 12345", N, N, N, 0, 0, 4, 4, 5, 2, N, N, N, N, N, N, N, N, 0},
    {"RouteBoxNumberSign", "HC 2 BOX # 40::ANYTOWN NY 12345", N, N, N, 0, 0, 4, 4, 2, 1, N, N, N, N, N, N, N, N,
     0},
    {"RfdRoute", "RFD ROUTE 5 BOX 12::ANYTOWN NY 12345", N, N, N, 0, 0, 4, 4, 5, 2, N, N, N, N, N, N, N, N, 0},
    {"HighwayContractRoute", "HIGHWAY CONTRACT ROUTE 2 BOX 40::ANYTOWN NY 12345", N, N, N, 0, 0, 5, 5, 2, 1, N, N,
     N, N, N, N, N, N, 0},
    {"RouteMidLineIsNoRoute", "123 RR 2::ANYTOWN NY 12345", N, N, N, 0, N, N, N, 0, 0, N, N, N, N, N, 0, 2, N, 0},
    {"GeneralDelivery", "GENERAL DELIVERY::ANYTOWN NY 12345", N, N, N, 0, N, N, N, 0, 0, 0, 1, N, N, N, N, N, N, 0},
    {"GeneralDeliveryAnywhere", "123 MAIN ST GENERAL DELIVERY::ANYTOWN NY 12345", N, N, N, 0, N, N, N, 0, 0, 3, 4,
     N, N, N, 0, 2, N, 0x0A},
    {"AbbreviatedGdAtLineStart", "GEN DEL::ANYTOWN NY 12345", N, N, N, 0, N, N, N, 0, 0, 0, 1, N, N, N, N, N, N, 0},
    {"AbbreviatedGdInsideLineIsNone", "123 MAIN ST GEN DEL::ANYTOWN NY 12345", N, N, N, 0, N, N, N, 0, 0, N, N, N,
     N, N, 0, 4, N, 0},
    {"OneWordGd", "GD::ANYTOWN NY 12345", N, N, N, 0, N, N, N, 0, 0, 0, 0, N, N, N, N, N, N, 0},
    {"MilitaryWithBox", "PSC 1650 BOX 10::APO AE 09001", N, N, N, 0, N, N, N, 0, 0, N, N, 0, 3, 3, N, N, N, 0},
    {"MilitaryWithoutBox", "PSC 1650::APO AE 09001", N, N, N, 0, N, N, N, 0, 0, N, N, 0, 1, N, N, N, N, 0},
    {"MilitaryJoinedHash", "UNIT 2050 #4190::APO AP 96326", N, N, N, 0, N, N, N, 0, 0, N, N, 0, 2, 2, N, N, N, 0},
    // 1650 follows a name word on its line: a name number, so no street span holds a number.
    {"MilitaryOnlyForMilitaryStates", "PSC 1650 BOX 10::ANYTOWN NY 12345", N, N, N, 0, N, N, N, 0, 0, N, N, N, N,
     N, N, N, N, 0},
};

class Pub28Forms : public testing::TestWithParam<FormsCase> {};

// Each row goes through the whole match, so a failure can also come from steps before the
// recognisers. EXPECT rather than ASSERT lets one run report every wrong field of a row.
TEST_P(Pub28Forms, RecognisesTheForms) {
  const FormsCase& c = GetParam();
  const delivery_forms& f = matchtest::match(c.address).analysis.forms;
  EXPECT_EQ(f.pobox_first, c.pobox_first);
  EXPECT_EQ(f.pobox_last, c.pobox_last);
  EXPECT_EQ(f.pobox_number, c.pobox_number);
  EXPECT_EQ(f.pobox_fraction, c.pobox_fraction);
  EXPECT_EQ(f.route_first, c.route_first);
  EXPECT_EQ(f.route_last, c.route_last);
  EXPECT_EQ(f.route_box_number, c.route_box);
  EXPECT_EQ(f.route_number, c.route_number);
  EXPECT_EQ(f.route_kind, c.route_kind);
  EXPECT_EQ(f.gd_first, c.gd_first);
  EXPECT_EQ(f.gd_last, c.gd_last);
  EXPECT_EQ(f.military_first, c.military_first);
  EXPECT_EQ(f.military_last, c.military_last);
  EXPECT_EQ(f.military_number, c.military_number);
  EXPECT_EQ(f.street_first, c.street_first);
  EXPECT_EQ(f.street_last, c.street_last);
  // The column street_box is checked against street_box_first.
  EXPECT_EQ(f.street_box_first, c.street_box);
  EXPECT_EQ(f.form_bits, c.form_bits);
}

// The generator replaces gtest's numeric suffixes with the row's name, so a failing address can be
// found and filtered by name.
INSTANTIATE_TEST_SUITE_P(Addresses, Pub28Forms, testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// Token data the recognisers leave on the tokens of a form.
TEST(Pub28FormTokens, PoBoxFractionJoinsTheForm) {
  const thread_record& r = matchtest::match("PO BOX 12 1/2::ANYTOWN NY 12345");
  // PO BOX with a number is the standard spelling and gets both PO box bits. Token 3, the
  // fraction, is marked in a separate step with the same bits, which is why the loop runs to 4.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(r.tokens[t].form_flags, 0x22) << t;
  EXPECT_EQ(r.tokens[2].kind, 1);  // the box number's class
  EXPECT_EQ(r.tokens[3].kind, KIND_FRACTION);
  EXPECT_EQ(r.tokens[0].name_word, 0);
}

TEST(Pub28FormTokens, BoxNumberClassBecomesItsKind) {
  // A class of -1 is still a valid box number; only class 0 makes the recogniser refuse the token.
  // G is letters only, 12A mixes digits and letters.
  EXPECT_EQ(matchtest::match("PO BOX G::ANYTOWN NY 12345").tokens[2].kind, -1);
  EXPECT_EQ(matchtest::match("PO BOX 12A::ANYTOWN NY 12345").tokens[2].kind, 2);
}

TEST(Pub28FormTokens, RouteFlagsMarkEveryTokenOfTheForm) {
  const thread_record& r = matchtest::match("RR 2 BOX 15::ANYTOWN NY 12345");
  // The box words get the route's own bits, so tokens 2 and 3 carry the same value as RR 2.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(r.tokens[t].form_flags, 0x44) << t;
  // A number joined to the route word takes another branch than HC 12 in two tokens, which would
  // give 0x4c.
  EXPECT_EQ(matchtest::match("HC12::ANYTOWN NY 12345").tokens[0].form_flags, 0x8c);
  EXPECT_EQ(matchtest::match("GENERAL DELIVERY::ANYTOWN NY 12345").tokens[1].form_flags, 0x11);
  // GEN DEL is found through the word lists and lacks the standard bit 0x10 that the exact words
  // GENERAL DELIVERY get above.
  EXPECT_EQ(matchtest::match("GEN DEL::ANYTOWN NY 12345").tokens[1].form_flags, 0x01);
}

TEST(Pub28FormTokens, StreetBoxWordJoinsTheBoxList) {
  const thread_record& r = matchtest::match("123 MAIN ST BOX 5::ANYTOWN NY 12345");
  // ASSERT, because the next line reads entry 0, which means nothing when the list is empty.
  ASSERT_EQ(r.analysis.lists.box_word.count, 1);
  EXPECT_EQ(r.analysis.lists.box_word.tokens[0], 3);
  // The mask checks that both bits are set and leaves the other mark bits free.
  EXPECT_EQ(r.tokens[3].mark_flags & 0x11, 0x11);
}

TEST(Pub28FormTokens, FurtherNumberGetsOrdinalFormAndStaysAName) {
  // Token 0 is the house number. The later 500 stays a name word and gains the form 500TH, so it
  // can stand for the street name.
  const thread_record& r = matchtest::match("1300 E 500 S::SALT LAKE CITY UT 84102");
  EXPECT_EQ(r.tokens[0].name_word, 0);
  EXPECT_EQ(r.tokens[2].name_word, 1);
  ASSERT_EQ(r.tokens[2].form_count, 1);
  EXPECT_STREQ(r.tokens[2].form_text[0], "500TH");
  EXPECT_STREQ(matchtest::match("1 111 MAIN::A NY 12345").tokens[1].form_text[0], "111ST");
  EXPECT_STREQ(matchtest::match("1 112 MAIN::A NY 12345").tokens[1].form_text[0], "112ND");
  EXPECT_STREQ(matchtest::match("1 13 MAIN::A NY 12345").tokens[1].form_text[0], "13TH");
  EXPECT_STREQ(matchtest::match("1 23 MAIN::A NY 12345").tokens[1].form_text[0], "23RD");
}

TEST(Pub28FormTokens, NumberAfterSuffixBelongsToTheName) {
  // Here 61 follows HIGHWAY and belongs to the name, unlike 500 after the directional E in the
  // test before.
  const thread_record& r = matchtest::match("100 HIGHWAY 61::ANYTOWN NY 12345");
  EXPECT_EQ(r.tokens[2].name_number, 1);
  EXPECT_EQ(r.tokens[2].name_word, 1);
  EXPECT_EQ(r.tokens[2].form_count, 0);  // no ordinal form for a name number
}

// A numbered street after a directional, written as its letter or its
// word, is read alike; after a name word the number belongs to the name.
TEST(Pub28FormTokens, NumberAfterADirectionalIsANumberedStreet) {
  struct Case {
    // Holds only the delivery line; the loop adds the city line. The number under test must be
    // token 2 in each row.
    const char* line;
    int name_number;
    const char* form;  // the ordinal form of token 2; "" none
  };
  for (const Case& c : {Case{"150 E 14 ST", 0, "14TH"}, Case{"150 EAST 14 ST", 0, "14TH"},
                        Case{"150 MAIN 14 ST", 1, ""}}) {
    SCOPED_TRACE(c.line);
    const thread_record& r = matchtest::match(std::string(c.line) + "::NEW YORK NY 10002");
    EXPECT_EQ(r.tokens[2].name_number, c.name_number);
    EXPECT_EQ(r.tokens[2].name_word, 1);
    // The form text is read only when a form exists; otherwise the empty string stands in, which
    // is what the MAIN row expects.
    EXPECT_STREQ(r.tokens[2].form_count > 0 ? r.tokens[2].form_text[0] : "", c.form);
  }
}

TEST(Pub28FormTokens, WordAfterUnitDesignatorIsNoNumber) {
  // Token 4 is the word after the designator in all three addresses. After APT both B and REAR
  // become short words, while REAR after a plain # gets a different kind.
  const thread_record& r = matchtest::match("12 MAIN ST APT B::ANYTOWN NY 12345");
  EXPECT_EQ(r.tokens[4].kind, KIND_SHORT_WORD);
  const thread_record& s = matchtest::match("12 MAIN ST APT REAR::ANYTOWN NY 12345");
  EXPECT_EQ(s.tokens[4].kind, KIND_SHORT_WORD);
  const thread_record& h = matchtest::match("12 MAIN ST # REAR::ANYTOWN NY 12345");
  EXPECT_EQ(h.tokens[4].kind, KIND_NOT_NUMBER);
}

TEST(Pub28FormTokens, SaintGetsItsEquivalentForm) {
  const thread_record& r = matchtest::match("12 ST JAMES PL::ANYTOWN NY 12345");
  bool saint = false;
  // Searches all forms of ST, so the test does not depend on their order or number. Kind and text
  // must match on the same entry.
  for (int i = 0; i < r.tokens[1].form_count; ++i) {
    if (r.tokens[1].form_kind[i] == 'A' && std::string(r.tokens[1].form_text[i]) == "SAINT") saint = true;
  }
  EXPECT_TRUE(saint);
}

TEST(Pub28FormTokens, OneIsNoNumber) {
  EXPECT_EQ(matchtest::match("ONE SHELL SQ::ANYTOWN NY 12345").tokens[0].kind, KIND_MIXED);  // the landmark start
  // The same word gets another kind at token 1, so its place in the address matters as well as its
  // spelling.
  EXPECT_EQ(matchtest::match("12 ONE WAY::ANYTOWN NY 12345").tokens[1].kind, KIND_NOT_NUMBER);
}

struct HintCase {
  const char* name;
  const char* address;
  int hint;
};

// The first two rows differ only in APT 5, which turns 3 into 2. The last row has a unit but a
// plain number and gives 0, so a designator alone is no hint.
constexpr HintCase kHints[] = {
    {"HyphenatedNumberWithoutUnit", "12-14 MAIN ST::ANYTOWN NY 12345", 3},
    {"HyphenatedNumberWithUnit", "12-14 MAIN ST APT 5::ANYTOWN NY 12345", 2},
    {"LetteredNumberWithoutUnit", "12B MAIN ST::ANYTOWN NY 12345", 3},
    {"TwoHashTokens", "123 MAIN ST #4 #5::ANYTOWN NY 12345", 1},
    {"HashThenTwoNumbers", "# 12 34 MAIN ST::ANYTOWN NY 12345", 4},
    {"PlainStreet", "123 MAIN ST APT 5::ANYTOWN NY 12345", 0},
};

TEST(SecondaryHint, ShapesOfTheSecondaryNumber) {
  for (const HintCase& c : kHints) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matchtest::match(c.address).analysis.forms.secondary_hint, c.hint);
  }
}

struct KindCase {
  const char* text;
  bool puerto_rico;
  int result;
  int kind;
};

// Ten digits are the longest number accepted: #1234567890 passes, and eleven digits fail with or
// without the #. BO and LA appear twice because the Puerto Rico flag changes their kind from -1 to
// 0 while the result stays 0.
constexpr KindCase kKinds[] = {
    {"123", false, 1, 1},          {"#12", false, 1, 1},        {"#", false, 0, 0},
    {"#1234567890", false, 1, 1},  {"#12345678901", false, 0, 0}, {"12345678901", false, 0, 0},
    {"1/2", false, 1, 4},          {"21ST", false, 1, 3},       {"123A", false, 1, 5},
    {"A12", false, 1, 2},          {"12-B", false, 1, 2},       {"1.5", false, 1, 2},
    {"N-S", false, 0, -2},         {"ST", false, 0, 0},         {"AB", false, 0, -1},
    {"BO", false, 0, -1},          {"BO", true, 0, 0},          {"LA", true, 0, 0},
    {"LA", false, 0, -1},          {"ADM", false, 0, -2},       {"ONE", false, 0, -2},
    {"MAIN", false, 0, 0},         {"(12)", false, 0, 0},
};

TEST(TokenKind, PrimaryNumberWordTest) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(std::string(c.text) + (c.puerto_rico ? " in Puerto Rico" : ""));
    // No row expects 99, so the test fails if token_kind returns without setting the kind.
    std::int8_t kind = 99;
    // The shape must come from the same text, as token_kind expects the caller to have classified
    // the word already.
    EXPECT_EQ(token_kind(c.text, fcmn_word_class(c.text), c.puerto_rico, &kind), c.result);
    EXPECT_EQ(kind, c.kind);
  }
}

TEST(BoxNumberClass, Classes) {
  EXPECT_EQ(box_number_class("123"), 1);
  EXPECT_EQ(box_number_class("12.5"), 1);
  EXPECT_EQ(box_number_class("12A"), 2);
  EXPECT_EQ(box_number_class("19-1A"), 2);
  // A hyphen is enough to leave class 1, even with no letter in the text; class 1 allows only
  // digits and periods.
  EXPECT_EQ(box_number_class("-0145"), 2);
  // Two hyphens are one too many, while 19-1A above has a single one.
  EXPECT_EQ(box_number_class("A-1-2"), 0);
  EXPECT_EQ(box_number_class("G"), -1);
  EXPECT_EQ(box_number_class("ABCDEFGHIJ"), -1);
  // Eleven letters, one more than the longest letters-only box number; the ten letters above still
  // give -1.
  EXPECT_EQ(box_number_class("ABCDEFGHIJK"), 0);
  EXPECT_EQ(box_number_class("12#"), 0);
  // Class 0 for empty text means that a blank token is refused as a box number.
  EXPECT_EQ(box_number_class(""), 0);
}

TEST(GeneralDeliveryWords, PuertoRicoWordsOnlyInPuertoRico) {
  EXPECT_EQ(gd_first_word("GEN.", false), 1);
  EXPECT_EQ(gd_first_word("CORREO", false), 0);
  EXPECT_EQ(gd_first_word("CORREO", true), 1);
  EXPECT_EQ(gd_second_word("DLVRY", false), 1);
  // GENERAL is a first word everywhere but a second word only in Puerto Rico, where CORREO GENERAL
  // is the form.
  EXPECT_EQ(gd_second_word("GENERAL", false), 0);
  EXPECT_EQ(gd_second_word("GENERAL", true), 1);
  EXPECT_EQ(gd_single_word("GENDEL"), 1);
  // GEN needs a second word such as DEL, so it is no form by itself.
  EXPECT_EQ(gd_single_word("GEN"), 0);
}

}  // namespace

namespace {

TEST(TokenListBounds, ListsKeepSixteenEntriesAndCountTheRest) {
  std::string numbers;
  // Gives tokens 0 to 19 the numbers 1 to 20; the trailing space separates 20 from MAIN.
  for (int i = 1; i <= 20; ++i) numbers += std::to_string(i) + " ";
  const thread_record& r = matchtest::match(numbers + "MAIN::ANYTOWN NY 12345");
  const delivery_token_lists& lists = r.analysis.lists;
  EXPECT_EQ(lists.number.count, TOKEN_LIST_SIZE);
  // Token i is the i-th number counted from 0, so the last entry equals its own index. This shows
  // that a full list keeps the first tokens and drops the later ones.
  EXPECT_EQ(lists.number.tokens[TOKEN_LIST_SIZE - 1], TOKEN_LIST_SIZE - 1);
  // Numbers after the first are name words (with ordinal forms), and so are
  // MAIN and the city ANYTOWN: 21 name words.
  EXPECT_EQ(lists.name_word.count, TOKEN_LIST_SIZE);
  // One counter serves both lists. With a size of 16, the numbers lose 20 - 16 = 4 and the name
  // words 21 - 16 = 5, so 9 in all. The 21 are 19 later numbers, MAIN and ANYTOWN.
  EXPECT_EQ(lists.dropped, (20 - TOKEN_LIST_SIZE) + (21 - TOKEN_LIST_SIZE));
}

}  // namespace
