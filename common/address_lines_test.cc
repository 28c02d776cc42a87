/*
 * Checks the address-line builders against tables of literal input and expected text. Each table
 * has a parameterised test that copies one row into a builder call and compares the finished line,
 * plus the returned number or code where the builder gives one. Plain tests beside the tables
 * cover the option store and lines longer than their buffer. The builders that depend on the line
 * options read one process-wide value, so their tests set it before the call and share a fixture
 * that resets it afterwards. A new rule is normally tested by adding a row, not a new test body.
 */
#include "common/address_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every test that sets the line options puts the default back.
class LineOptionsTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test and each table row, so this runs after
  // every one of them, also after a failed expectation. Without it a row's options would stay set
  // for later tests, and DefaultIs27AndControlReturnsZero could fail when tests run in shuffled
  // order or are repeated.
  ~LineOptionsTest() override { ams_aux_ctrl(kLineOptionsDefault); }
};

// Turns a row's name field into the last part of the test name, as in
// Cases/LastLine.FormatsCityStateZip/WithZip4. The parameter is generic so that one lambda serves
// every case struct that has a name. GoogleTest needs these names to be unique within a table and
// free of blanks and punctuation.
auto case_name = [](const auto& info) { return std::string(info.param.name); };

// Reads the value before setting anything, so it holds only while no earlier test has left other
// options behind.
TEST(LineOptions, DefaultIs27AndControlReturnsZero) {
  EXPECT_EQ(ams_line_options(), 27);
  // 5 is 4 + 1: aux mode 1 with the extra-line bit. It differs from the default in several bits,
  // so a store that did nothing would show on the next line.
  EXPECT_EQ(ams_aux_ctrl(5), 0);
  EXPECT_EQ(ams_line_options(), 5);
  // This test has no fixture to reset the options, so the last step does it. EXPECT rather than
  // ASSERT lets the test reach this line even when a check above fails.
  EXPECT_EQ(ams_aux_ctrl(kLineOptionsDefault), 0);
}

// 'M' gives 1 although the delivery line treats it like 'R', so bit 8 governs only 'R'. The '\0'
// row stands for an empty type text, whose first character is the terminator.
TEST(LineOptions, TypeFlagNamesTheOptionBit) {
  const struct {
    char type;
    int flag;
  } cases[] = {{'G', 16}, {'P', 16}, {'R', 8}, {'S', 1}, {'M', 1}, {'F', 1}, {'H', 1}, {'\0', 1}};
  for (const auto& c : cases) {
    // Names the failing row by its type letter, since all rows share one expectation line.
    SCOPED_TRACE(std::string(1, c.type));
    EXPECT_EQ(pmb_type_flag(c.type), c.flag);
  }
}

struct LastLineCase {
  const char* name;
  const char* city;
  const char* state;
  const char* zip;
  const char* zip4;
  const char* expected;
};

class LastLine : public testing::TestWithParam<LastLineCase> {};

// Runs both last-line functions on the same row, so they cannot drift apart. The first is checked
// through its returned pointer, the second through its buffer because it returns nothing.
TEST_P(LastLine, FormatsCityStateZip) {
  const LastLineCase& c = GetParam();
  char out[kAddressLineSize];
  EXPECT_STREQ(ams_line_lst(out, sizeof out, c.city, c.state, c.zip, c.zip4), c.expected);
  char same[kAddressLineSize];
  addr_last_line(same, sizeof same, c.city, c.state, c.zip, c.zip4);
  EXPECT_STREQ(same, c.expected);
}

// An empty and a null ZIP+4 must give the same line, with no hyphen left at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, LastLine,
    testing::Values(LastLineCase{"WithZip4", "SPRINGFIELD", "IL", "62701", "1234",
                                 "SPRINGFIELD IL 62701-1234"},
                    LastLineCase{"WithoutZip4", "SPRINGFIELD", "IL", "62701", "", "SPRINGFIELD IL 62701"},
                    LastLineCase{"NullZip4", "SPRINGFIELD", "IL", "62701", nullptr, "SPRINGFIELD IL 62701"}),
    case_name);

// The city alone overfills the 128-byte buffer: 127 letters and the NUL remain, and the state and
// ZIP are lost. As a plain test it is listed under LastLine, while the table rows are listed under
// Cases/LastLine, so a name filter has to cover both.
TEST(LastLine, LongCityIsCutAtTheBuffer) {
  const std::string city(200, 'A');
  char out[kAddressLineSize];
  ams_line_lst(out, sizeof out, city.c_str(), "IL", "62701", "1234");
  EXPECT_EQ(std::string(out), std::string(127, 'A'));
}

// The four parts are passed in order as first to fourth; a null pointer is a legal part and counts
// as empty.
struct JoinCase {
  const char* name;
  const char* parts[4];
  const char* expected;
};

class Join : public testing::TestWithParam<JoinCase> {};

TEST_P(Join, JoinsNonEmptyTexts) {
  const JoinCase& c = GetParam();
  char out[kAddressLineSize];
  EXPECT_STREQ(addr_join(out, sizeof out, c.parts[0], c.parts[1], c.parts[2], c.parts[3]), c.expected);
}

// The rows put the gap at the start, in the middle and at the end, because a blank belongs only
// between two texts that are both present. "N", "", "ST", "" must give "N ST" with one blank, and
// "N" alone must not end in one.
INSTANTIATE_TEST_SUITE_P(Cases, Join,
                         testing::Values(JoinCase{"AllFour", {"N", "MAIN", "ST", "W"}, "N MAIN ST W"},
                                         JoinCase{"NoFirst", {"", "MAIN", "AVE", "E"}, "MAIN AVE E"},
                                         JoinCase{"NoSecondNoTrailingBlank", {"N", "", "", ""}, "N"},
                                         JoinCase{"OnlyThirdNoLeadingBlank", {"", "", "ST", ""}, "ST"},
                                         JoinCase{"GapInside", {"N", "", "ST", ""}, "N ST"},
                                         JoinCase{"Nulls", {nullptr, "MAIN", nullptr, nullptr}, "MAIN"},
                                         JoinCase{"Nothing", {"", "", "", ""}, ""}),
                         case_name);

// The fields from type to secondary stand in the parameter order of ams_line_del. They are all
// plain texts, so two swapped values in a row would still compile.
struct DeliveryCase {
  const char* name;
  const char* type;
  const char* primary;
  const char* predir;
  const char* street;
  const char* suffix;
  const char* postdir;
  const char* designator;
  const char* unit;
  const char* secondary;
  const char* expected;
};

class DeliveryLine : public testing::TestWithParam<DeliveryCase> {};

TEST_P(DeliveryLine, BuildsByRecordType) {
  const DeliveryCase& c = GetParam();
  char out[kAddressLineSize];
  EXPECT_STREQ(ams_line_del(out, sizeof out, c.type, c.primary, c.predir, c.street, c.suffix, c.postdir,
                            c.designator, c.unit, c.secondary),
               c.expected);
}

// The general delivery row passes a unit, "APT" and "4", to show that this form drops it. The two
// lower-case rows show that the street name decides and the letter does not: "r" with the name
// "OAK" gives a street line, with the primary in front and no "BOX". On an empty line the
// secondary text starts with "#", without the blank that otherwise precedes it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeliveryLine,
    testing::Values(
        DeliveryCase{"UnitWithoutDesignator", "S", "123", "", "MAIN", "ST", "", "", "4", "",
                     "123 MAIN ST # 4"},
        DeliveryCase{"AllParts", "S", "123", "N", "MAIN", "ST", "SW", "APT", "4", "",
                     "123 N MAIN ST SW APT 4"},
        DeliveryCase{"DesignatorWithoutNumber", "H", "123", "", "MAIN", "ST", "", "REAR", "", "",
                     "123 MAIN ST REAR"},
        DeliveryCase{"SecondaryText", "S", "123", "", "MAIN", "ST", "", "", "", "12B", "123 MAIN ST # 12B"},
        DeliveryCase{"SecondaryWithHash", "S", "123", "", "MAIN", "ST", "", "", "", "#5", "123 MAIN ST #5"},
        DeliveryCase{"SecondaryOnEmptyLine", "S", "", "", "", "", "", "", "", "5", "# 5"},
        DeliveryCase{"FirmIsStreetForm", "F", "1", "", "ELM", "AVE", "", "STE", "100", "",
                     "1 ELM AVE STE 100"},
        DeliveryCase{"GeneralDelivery", "G", "", "", "GENERAL DELIVERY", "", "", "APT", "4", "",
                     "GENERAL DELIVERY"},
        DeliveryCase{"RuralRouteBox", "R", "15", "", "RR 2", "", "", "", "", "", "RR 2 BOX 15"},
        DeliveryCase{"RuralRouteWithoutBox", "R", "", "", "RR 2", "", "", "", "", "", "RR 2"},
        DeliveryCase{"MilitaryBox", "M", "1234", "", "PSC 3", "", "", "", "", "", "PSC 3 BOX 1234"},
        DeliveryCase{"PoBox", "P", "42", "", "PO BOX", "", "", "", "", "", "PO BOX 42"},
        DeliveryCase{"PoBoxWithoutNumberPrintsName", "P", "", "", "PO BOX", "", "", "", "", "", "PO BOX"},
        DeliveryCase{"LowerTypeByPoBoxName", "p", "7", "", "PO BOX", "", "", "", "", "", "PO BOX 7"},
        DeliveryCase{"LowerTypeOtherwiseStreet", "r", "7", "", "OAK", "LN", "", "", "", "", "7 OAK LN"},
        DeliveryCase{"NullTexts", "S", "9", nullptr, "OAK", nullptr, nullptr, nullptr, nullptr, nullptr,
                     "9 OAK"}),
    case_name);

// Has no directionals; the test passes empty texts for both.
struct BoxLineCase {
  const char* name;
  const char* type;
  const char* primary;
  const char* street;
  const char* suffix;
  const char* designator;
  const char* unit;
  const char* secondary;
  int double_space;
  const char* expected;
  // Expected return value: the length of the line before the designator or unit part, not counting
  // the blanks that separate them. It is 0 when there is no such part, even if a secondary text
  // follows.
  int split;
};

class BoxLine : public testing::TestWithParam<BoxLineCase> {};

TEST_P(BoxLine, BuildsLineAndSplit) {
  const BoxLineCase& c = GetParam();
  char out[kAddressLineSize];
  const int split = addr_box_line(out, sizeof out, c.type, c.primary, "", c.street, c.suffix, "",
                                  c.designator, c.unit, c.secondary, c.double_space);
  EXPECT_STREQ(out, c.expected);
  EXPECT_EQ(split, c.split);
}

// The street part used here is 3 + 1 + 4 + 1 + 2 = 11 characters long, hence the split of 11, and
// double spacing leaves it at 11 because the extra blank comes after that point. UnitOnEmptyLine
// also returns 0, as nothing stands before the unit, so a 0 alone does not tell a caller that
// there is no unit. With both a unit and a secondary text, the split marks the unit.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxLine,
    testing::Values(
        BoxLineCase{"Designator", "H", "123", "MAIN", "ST", "APT", "4", "", 0, "123 MAIN ST APT 4", 11},
        BoxLineCase{"DesignatorDoubleSpace", "H", "123", "MAIN", "ST", "APT", "4", "", 1,
                    "123 MAIN ST  APT 4", 11},
        BoxLineCase{"UnitWithoutDesignator", "S", "123", "MAIN", "ST", "", "4", "", 0, "123 MAIN ST # 4", 11},
        BoxLineCase{"UnitDoubleSpace", "S", "123", "MAIN", "ST", "", "4", "", 1, "123 MAIN ST  # 4", 11},
        BoxLineCase{"UnitOnEmptyLine", "S", "", "", "", "", "4", "", 0, "# 4", 0},
        BoxLineCase{"HashSecondary", "S", "123", "MAIN", "ST", "", "", "#5", 0, "123 MAIN ST #5", 0},
        BoxLineCase{"HashSecondaryDoubleSpace", "S", "123", "MAIN", "ST", "", "", "#5", 1, "123 MAIN ST  #5",
                    0},
        BoxLineCase{"OtherSecondary", "S", "123", "MAIN", "ST", "", "", "5", 0, "123 MAIN ST # 5", 0},
        BoxLineCase{"OtherSecondaryDoubleSpace", "S", "123", "MAIN", "ST", "", "", "5", 1, "123 MAIN ST  # 5",
                    0},
        BoxLineCase{"DesignatorAndSecondary", "H", "123", "MAIN", "ST", "APT", "4", "B", 0,
                    "123 MAIN ST APT 4 # B", 11},
        BoxLineCase{"PoBoxNameMakesTypeP", "S", "9", "PO BOX", "", "", "", "", 0, "PO BOX 9", 0},
        BoxLineCase{"RouteBox", "R", "15", "RR 2", "", "", "", "", 0, "RR 2 BOX 15", 0}),
    case_name);

// The defaults describe a plain street record and its expected result, so a row names only what
// differs from that. Designated initialisers must follow the declaration order, so moving a field
// here can stop the rows from compiling, and changing a default alters the meaning of every row
// that leaves it out.
struct SetCase {
  const char* name;
  int options = kLineOptionsDefault;
  const char* type = "S";
  const char* urbanization = "";
  const char* alternate = "";
  const char* firm = "";
  const char* primary = "123";
  const char* predir = "";
  const char* street = "MAIN";
  const char* suffix = "ST";
  const char* postdir = "";
  const char* designator = "";
  const char* unit = "";
  const char* secondary = "";
  const char* pmb = "";
  const char* state = "IL";
  // With the default aux mode 3, two input lines are too many for the PMB to join the delivery
  // line, so it gets its own. In "PR" with an urbanization or alternate line the limit is one
  // higher, and the same 2 puts it on the delivery line.
  int input_lines = 2;
  int spacing = 0;
  const char* one = "123 MAIN ST";
  const char* two = "";
  const char* three = "";
  // "0" covers both no auxiliary line and a chosen urbanization, so rows with an urbanization keep
  // this default although line two is filled. A firm line printed because of a "Y" in the type
  // also leaves it at "0".
  const char* code = "0";
};

// Takes the parameter through WithParamInterface because LineOptionsTest already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class LineSet : public LineOptionsTest, public testing::WithParamInterface<SetCase> {};

TEST_P(LineSet, BuildsLinesAndCode) {
  const SetCase& c = GetParam();
  ams_aux_ctrl(c.options);
  // Left uninitialised, so rows that expect an empty line two or three also check that the builder
  // writes an empty text there.
  address_line_area area;
  // A marker in the one line the builder must not touch; it is compared again at the end.
  std::snprintf(area.last, sizeof area.last, "%s", "KEPT");
  const char* code =
      ams_line_set(area, c.type, c.urbanization, c.alternate, c.firm, c.primary, c.predir, c.street, c.suffix,
                   c.postdir, c.designator, c.unit, c.secondary, c.pmb, c.state, c.input_lines, c.spacing);
  EXPECT_STREQ(area.one, c.one);
  EXPECT_STREQ(area.two, c.two);
  EXPECT_STREQ(area.three, c.three);
  EXPECT_STREQ(code, c.code);
  EXPECT_STREQ(area.last, "KEPT");
}

// Each value is 8 + 16 plus the aux mode, so kMode3 equals the default. Bit 4 is clear in all
// four; rows that want the firm line as a Puerto Rico extra line use 31, which is 27 + 4. Rows
// written as sums leave out one bit on purpose: 3 + 8 lacks 16, so a PO Box record may not take
// the alternate line. In the spacing rows, four blanks in a run mark an empty part that kept its
// place between two double-blank separators.
constexpr int kMode0 = 24, kMode1 = 25, kMode2 = 26, kMode3 = 27;  // bits 8 and 16 set

// clang-format off
const SetCase kSetCases[] = {
    {.name = "Plain"},
    {.name = "Mode0PmbOwnLine", .options = kMode0, .pmb = "12", .two = "PMB 12"},
    {.name = "PrUrbanizationMode1PmbOnDelivery", .options = kMode1, .urbanization = "URB LAS GLADIOLAS",
     .street = "CALLE 1", .suffix = "", .pmb = "5", .state = "PR", .one = "123 CALLE 1 PMB 5",
     .two = "URB LAS GLADIOLAS"},
    {.name = "MinusPrimaryAsZero", .primary = "-5", .one = "05 MAIN ST"},
    {.name = "MinusUnitAsZero", .unit = "-3", .one = "123 MAIN ST # 03"},
    {.name = "FirmRecord", .type = "F", .firm = "ACME INC", .two = "ACME INC", .code = "32768"},
    {.name = "FirmRecordWithG", .type = "FG", .firm = "ACME INC", .two = "ACME INC", .code = "16711680"},
    {.name = "FirmTypeWithoutFirmLine", .type = "F"},
    {.name = "PrAlternate", .alternate = "COND LAS TORRES", .state = "PR", .two = "COND LAS TORRES",
     .code = "255"},
    {.name = "AlternateOnlyInPr", .alternate = "COND LAS TORRES"},
    {.name = "PrUrbanizationBeforeAlternate", .urbanization = "URB X", .alternate = "COND Y", .state = "PR",
     .two = "URB X"},
    {.name = "PrBoxAlternateNeedsBit16", .options = 3 + 8, .type = "P", .alternate = "COND Y", .primary = "9",
     .street = "PO BOX", .suffix = "", .state = "PR", .one = "PO BOX 9"},
    {.name = "PrBoxAlternateWithBit16", .type = "P", .alternate = "COND Y", .primary = "9",
     .street = "PO BOX", .suffix = "", .state = "PR", .one = "PO BOX 9", .two = "COND Y", .code = "255"},
    {.name = "PrRouteAlternateNeedsBit8", .options = 3 + 16, .type = "R", .alternate = "COND Y",
     .primary = "9", .street = "RR 1", .suffix = "", .state = "PR", .one = "RR 1 BOX 9"},
    {.name = "PrFirmLineWithBit4", .options = 31, .firm = "EDIF ABC", .state = "PR", .two = "EDIF ABC",
     .code = "16711680"},
    {.name = "PrFirmLineNeedsBit4", .firm = "EDIF ABC", .state = "PR"},
    {.name = "YKeepsFirmOnNextLine", .options = 31, .type = "SY", .firm = "EDIF ABC", .state = "PR",
     .two = "EDIF ABC"},
    {.name = "YFirmWithOwnPmb", .options = kMode0, .type = "SY", .firm = "ACME", .pmb = "7",
     .two = "ACME PMB 7"},
    {.name = "YFirmPmbOnDelivery", .options = kMode2, .type = "SY", .firm = "ACME", .pmb = "7",
     .one = "123 MAIN ST PMB 7", .two = "ACME"},
    {.name = "PmbGoesBelowAuxLine", .options = kMode0, .urbanization = "URB X", .pmb = "7", .state = "PR",
     .two = "URB X", .three = "PMB 7"},
    {.name = "Mode1WithoutAuxOwnLine", .options = kMode1, .pmb = "7", .two = "PMB 7"},
    {.name = "Mode2OnDelivery", .options = kMode2, .pmb = "7", .input_lines = 4, .one = "123 MAIN ST PMB 7"},
    {.name = "Mode3OneLineOnDelivery", .options = kMode3, .pmb = "7", .input_lines = 1,
     .one = "123 MAIN ST PMB 7"},
    {.name = "Mode3TwoLinesOwnLine", .options = kMode3, .pmb = "7", .input_lines = 2, .two = "PMB 7"},
    {.name = "Mode3PrUrbanizationTwoLines", .options = kMode3, .urbanization = "URB X", .pmb = "7",
     .state = "PR", .input_lines = 2, .one = "123 MAIN ST PMB 7", .two = "URB X"},
    {.name = "Mode3PrUrbanizationThreeLines", .options = kMode3, .urbanization = "URB X", .pmb = "7",
     .state = "PR", .input_lines = 3, .two = "URB X", .three = "PMB 7"},
    {.name = "SpacingKeepsEmptyPredir", .spacing = 1, .one = "123    MAIN  ST"},
    {.name = "SpacingEmptySuffixBeforePostdir", .suffix = "", .postdir = "W", .spacing = 1,
     .one = "123    MAIN    W"},
    {.name = "SpacingAllParts", .predir = "N", .postdir = "W", .spacing = 1, .one = "123  N  MAIN  ST  W"},
    {.name = "SpacingBeforeUnit", .predir = "N", .designator = "APT", .unit = "4", .spacing = 1,
     .one = "123  N  MAIN  ST    APT  4"},
    {.name = "SpacingDroppedForLowerStreetType", .type = "s", .spacing = 1},
    {.name = "SpacingKeptForLowerPoBox", .type = "p", .primary = "5", .street = "PO BOX", .suffix = "",
     .spacing = 1, .one = "PO BOX  5"},
    {.name = "PoBoxWithoutNumberPrintsName", .type = "P", .primary = "", .street = "PO BOX", .suffix = "",
     .one = "PO BOX"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, LineSet, testing::ValuesIn(kSetCases), case_name);

// Line one keeps "1 " and 125 letters, 127 characters in all. The "Y" in the type sends the firm
// to line two, where the default options would add " PMB 7" after it; the firm text already fills
// the line, so the PMB is cut off. Both texts are longer than a whole line, so an unchecked copy
// would run into the next line of the area.
TEST(LineSet, LongTextsAreCutAtTheLine) {
  const std::string street(300, 'X');
  const std::string firm(300, 'F');
  address_line_area area;
  ams_line_set(area, "SY", "", "", firm.c_str(), "1", "", street.c_str(), "", "", "", "", "", "7", "IL", 2,
               0);
  EXPECT_EQ(std::string(area.one), "1 " + std::string(125, 'X'));
  EXPECT_EQ(std::string(area.two), std::string(127, 'F'));
}

// The street field matters only for a lower-case type, where it decides between a PO Box and a
// street record.
struct AuxCase {
  const char* name;
  int options;
  const char* type;
  const char* urbanization;
  const char* alternate;
  const char* extra;
  const char* street;
  const char* state;
  const char* expected;
};

class AuxLine : public LineOptionsTest, public testing::WithParamInterface<AuxCase> {};

TEST_P(AuxLine, ChoosesText) {
  const AuxCase& c = GetParam();
  // Must come before the call, since a change of options applies only to builders that start after
  // it.
  ams_aux_ctrl(c.options);
  EXPECT_STREQ(ams_line_aux(c.type, c.urbanization, c.alternate, c.extra, c.street, c.state), c.expected);
}

// 11 is 8 + 3, so route records may take the alternate line and PO Box records may not. The same
// lower-case "p" is refused with the name "PO BOX" and allowed with "MAIN", which makes it a
// street. 7 is 4 + 3: the box record loses its alternate line but falls through to the extra line.
// The first row sets all the bits, to show that no option opens the line outside "PR".
INSTANTIATE_TEST_SUITE_P(
    Cases, AuxLine,
    testing::Values(AuxCase{"OutsidePrEmpty", 31, "S", "URB X", "ALT", "EXTRA", "MAIN", "IL", ""},
                    AuxCase{"Urbanization", 27, "S", "URB X", "ALT", "EXTRA", "MAIN", "PR", "URB X"},
                    AuxCase{"StreetAlternate", 3, "S", "", "ALT", "EXTRA", "MAIN", "PR", "ALT"},
                    AuxCase{"BoxAlternateNeedsBit16", 11, "P", "", "ALT", "", "PO BOX", "PR", ""},
                    AuxCase{"LowerTypeBoxByName", 11, "p", "", "ALT", "", "PO BOX", "PR", ""},
                    AuxCase{"LowerTypeStreetByName", 11, "p", "", "ALT", "", "MAIN", "PR", "ALT"},
                    AuxCase{"RouteAlternateWithBit8", 11, "R", "", "ALT", "", "RR 1", "PR", "ALT"},
                    AuxCase{"ExtraWithBit4", 7, "P", "", "ALT", "EXTRA", "PO BOX", "PR", "EXTRA"},
                    AuxCase{"ExtraNeedsBit4", 27, "S", "", "", "EXTRA", "MAIN", "PR", ""},
                    AuxCase{"Nothing", 31, "S", "", "", "", "MAIN", "PR", ""},
                    AuxCase{"NullTexts", 31, nullptr, nullptr, nullptr, nullptr, nullptr, "PR", ""}),
    case_name);

struct PmbCase {
  const char* name;
  int options;
  const char* type;
  const char* urbanization;
  const char* alternate;
  const char* extra;
  const char* pmb;
  const char* state;
  int lines;
  // Not a yes or no: aux mode 2 is returned as 2, while modes 1 and 3 give 0 or 1.
  int expected;
};

class PmbAlternate : public LineOptionsTest, public testing::WithParamInterface<PmbCase> {};

TEST_P(PmbAlternate, PlacesPmb) {
  const PmbCase& c = GetParam();
  ams_aux_ctrl(c.options);
  // The street name is fixed at "MAIN", which has no effect here because the rows use upper-case
  // types only.
  EXPECT_EQ(ams_pmb_alternate(c.type, c.urbanization, c.alternate, c.extra, "MAIN", c.pmb, c.state, c.lines),
            c.expected);
}

// The mode 3 rows sit on both sides of the limit: 1 line against 2 normally, 2 against 3 in "PR"
// with an urbanization or alternate line. The mode 1 rows in "PR" use 5 lines and the mode 2 row
// 9, to show that the line count plays no part there. 9 is 8 + 1, without bit 16, so the PO Box
// alternate line does not count and the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PmbAlternate,
    testing::Values(PmbCase{"NoPmb", 27, "S", "", "", "", "", "IL", 1, 0},
                    PmbCase{"Mode3OneLine", 27, "S", "", "", "", "7", "IL", 1, 1},
                    PmbCase{"Mode3TwoLines", 27, "S", "", "", "", "7", "IL", 2, 0},
                    PmbCase{"Mode3PrUrbanizationTwoLines", 27, "S", "URB", "", "", "7", "PR", 2, 1},
                    PmbCase{"Mode3PrAlternateTwoLines", 27, "S", "", "ALT", "", "7", "PR", 2, 1},
                    PmbCase{"Mode3PrThreeLines", 27, "S", "URB", "", "", "7", "PR", 3, 0},
                    PmbCase{"Mode3PrPlainTwoLines", 27, "S", "", "", "", "7", "PR", 2, 0},
                    PmbCase{"Mode1OutsidePr", 25, "S", "URB", "ALT", "EXTRA", "7", "IL", 1, 0},
                    PmbCase{"Mode1PrUrbanization", 25, "S", "URB", "", "", "7", "PR", 5, 1},
                    PmbCase{"Mode1PrStreetAlternate", 1, "S", "", "ALT", "", "7", "PR", 5, 1},
                    PmbCase{"Mode1PrBoxAlternateNeedsBit16", 9, "P", "", "ALT", "", "7", "PR", 5, 0},
                    PmbCase{"Mode1PrExtraWithBit4", 5, "S", "", "", "EXTRA", "7", "PR", 5, 1},
                    PmbCase{"Mode1PrExtraNeedsBit4", 25, "S", "", "", "EXTRA", "7", "PR", 5, 0},
                    PmbCase{"Mode0", 24, "S", "", "", "", "7", "IL", 1, 0},
                    PmbCase{"Mode2", 26, "S", "", "", "", "7", "IL", 9, 2}),
    case_name);

// The name field labels the row; name1 and name2 are the names to be printed.
struct ReduceCase {
  const char* name;
  int max_lines;
  const char* name1;
  const char* name2;
  const char* r;
  const char* s;
  const char* d;
  // Expected lines from top to bottom. The delivery line is last and the others are packed down
  // towards it, so empty lines come first.
  const char* out[4];
  int result;
};

class ReduceLines : public testing::TestWithParam<ReduceCase> {};

TEST_P(ReduceLines, FitsLines) {
  const ReduceCase& c = GetParam();
  char lines[4][kAddressLineSize];
  // The builder takes four pointers to separate buffers, not a two-dimensional array. The buffers
  // are not cleared beforehand, so a row expecting "" also checks that the unused lines are
  // written as empty texts.
  char* const out[4] = {lines[0], lines[1], lines[2], lines[3]};
  EXPECT_EQ(ams_reduce_lines(c.max_lines, c.name1, c.name2, c.r, c.s, c.d, out, kAddressLineSize), c.result);
  for (int i = 0; i < 4; ++i) {
    // Reports the line counted from one, while out is indexed from zero.
    SCOPED_TRACE(i + 1);
    EXPECT_STREQ(lines[i], c.out[i]);
  }
}

// In PmbJoinsDeliveryNamesAbove, two names, the PMB and the delivery line make four lines against
// a limit of three, so the PMB joins the delivery line and both names fit. RDroppedStillTooMany
// starts with four lines against two: r is dropped, three remain, and the result is 0 with the
// lines still filled in. TwoNamesShareTopLine allows five lines, but there are only four buffers;
// r, s and the delivery line take three, so the names must share the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReduceLines,
    testing::Values(
        ReduceCase{"PmbJoinsDeliveryNamesAbove",
                   3,
                   "JOHN SMITH",
                   "ACME INC",
                   "",
                   "PMB 12",
                   "123 MAIN ST",
                   {"", "JOHN SMITH", "ACME INC", "123 MAIN ST PMB 12"},
                   -1},
        ReduceCase{"EverythingFits",
                   4,
                   "JOHN SMITH",
                   "ACME INC",
                   "",
                   "PMB 12",
                   "123 MAIN ST",
                   {"JOHN SMITH", "ACME INC", "PMB 12", "123 MAIN ST"},
                   -1},
        ReduceCase{"NoNameGivesRecipient",
                   3,
                   "",
                   "",
                   "",
                   "",
                   "123 MAIN ST",
                   {"", "", "RECIPIENT", "123 MAIN ST"},
                   -1},
        ReduceCase{"SecondNameAlone",
                   3,
                   "",
                   "ACME INC",
                   "",
                   "",
                   "123 MAIN ST",
                   {"", "", "ACME INC", "123 MAIN ST"},
                   -1},
        ReduceCase{"PmbInR", 2, "JOHN", "", "PMB 5", "", "9 OAK LN", {"", "", "JOHN", "9 OAK LN PMB 5"}, -1},
        ReduceCase{"RDroppedStillTooMany",
                   2,
                   "JOHN",
                   "",
                   "BLDG A",
                   "STE 5",
                   "9 OAK LN",
                   {"", "JOHN", "STE 5", "9 OAK LN"},
                   0},
        ReduceCase{"TwoNamesShareALine",
                   3,
                   "JOHN",
                   "ACME",
                   "BLDG A",
                   "",
                   "9 OAK LN",
                   {"", "JOHN ACME", "BLDG A", "9 OAK LN"},
                   -1},
        ReduceCase{"TwoNamesShareTopLine",
                   5,
                   "JOHN",
                   "ACME",
                   "BLDG A",
                   "STE 5",
                   "9 OAK LN",
                   {"JOHN ACME", "BLDG A", "STE 5", "9 OAK LN"},
                   -1},
        ReduceCase{"PmbInSOnlyWhenTooMany",
                   5,
                   "JOHN",
                   "",
                   "",
                   "PMB 5",
                   "9 OAK LN",
                   {"", "JOHN", "PMB 5", "9 OAK LN"},
                   -1}),
    case_name);

// Each buffer holds 7 characters and the NUL. The PMB should join the delivery line but falls
// beyond the cut, and the name is cut as well. The 0 comes from the line count, not from the
// cutting: a name and a delivery line are still two lines against a limit of one.
TEST(ReduceLines, CutsLinesToTheBuffer) {
  char lines[4][8];
  char* const out[4] = {lines[0], lines[1], lines[2], lines[3]};
  EXPECT_EQ(ams_reduce_lines(1, "JOHN SMITH", "", "", "PMB 123456", "123 MAIN ST", out, sizeof lines[0]), 0);
  EXPECT_STREQ(lines[3], "123 MAI");
  EXPECT_STREQ(lines[2], "JOHN SM");
}

}  // namespace
