/*
 * Feeds short description texts to the parser and compares the return code, the line at fault, the
 * notes and the filled record with fixed expectations. Two case tables drive parameterized tests,
 * one for codes and notes, one for the raw recipe and the suitability. The single tests after them
 * cover behavior that needs several parses in a row or a look at particular record fields. The
 * cases parse into the descriptions held by lists(), so the record and the note must be read
 * before the next parse changes them.
 */
#include "lists/description_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "lists/description_codes.h"
#include "lists/lists_test_support.h"

namespace {

// One text and its expected outcome. bad_line is 0 on success, but also for an error that belongs
// to the whole text and not to one line, as in InvalidFormat and TextTooLong. A failing case
// expects type 0.
struct ParseCase {
  const char* name;
  std::string text;
  int code;
  int bad_line;
  int type;
  const char* note_holds;  // "" for no check
};

// The format must hold exactly two %d, both of which receive the 1-based line number: "39 %d 0
// F%d\n" gives "39 1 0 F1", then "39 2 0 F2". Position and comment thus differ on each line, so
// the verbose check for duplicate comments doesn't stop the text before the tested limit. A line
// is cut at 63 characters.
std::string repeat_lines(int count, const char* format) {
  std::string text;
  char line[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, format, i + 1, i + 1);
    text += line;
  }
  return text;
}

const ParseCase kParseCases[] = {
    {"EndAtLastByte", "9 1 30 DL\n15 31 40 LL\n0 70 1 END\n", 0, 0, 1, "Fixed-field length=(70)"},
    {"EndOneByteShort", "9 1 30 DL\n15 31 40 LL\n0 69 1 END\n", -3, 3, 0, "bad fixed-field record length"},
    {"EndOneBytePast", "9 1 30 DL\n15 31 40 LL\n0 71 1 END\n", -3, 3, 0, "bad fixed-field record length"},
    {"EndMissing", "9 1 30 DL\n15 31 40 LL\n", -2, 2, 0, "End-of-Record Missing"},
    {"CrLfLines", "9 1 30 DL\r\n15 31 40 LL\r\n0 70 1 END\r\n", 0, 0, 1, ""},
    {"SkippedColumn", "9 1 0 DL\n15 2 0 LL\n1 4 0 KEY\n", -4, 2, 0, "skipped field not declared after - LL"},
    {"DelimitedColumns", "9 1 0 DL\n15 2 0 LL\n1 3 0 KEY\n", 0, 0, 3, "Delimited-field field_count=(3)"},
    {"OverlayDeliveryByCass", "9 1 30 DL\n22 1 30 CDL\n15 31 40 LL\n0 70 1 END\n", 0, 0, 1, "Export Overlays"},
    {"OverlayDeliveryByCity", "9 1 30 DL\n23 1 30 CCITY\n15 31 40 LL\n0 70 1 END\n", -7, 2, 0,
     "Invalid Overlay - CCITY overlays DL - Input/CASS Overlay Must Be Same Field Type"},
    {"OverlayDimensions", "9 1 30 DL\n22 1 20 CDL\n15 31 40 LL\n0 70 1 END\n", -7, 2, 0,
     "Overlay Field Dimensions Invalid"},
    {"MixedDelivery", "4 1 0 NUM\n9 2 0 DL\n15 3 0 LL\n", -29, 2, 0,
     "Delivery Line - mixed import composite/components - DL"},
    {"MixedLastLine", "9 1 0 DL\n10 2 0 CITY\n15 3 0 LL\n", -27, 3, 0, "Primary Last Line - mixed"},
    {"UnknownType", "9 1 0 DL\n77 2 0 ODD\n", -6, 2, 0, "Unknown Field Type - ODD"},
    {"NotAnInteger", "9 1 0 DL\n15 x 0 LL\n", -1, 2, 0, "Bad file description line (2) -- not an integer"},
    {"NotEnoughFields", "9 1 0 DL\n15 2\n", -1, 2, 0, "Bad file description line (2) -- not enough fields"},
    {"DuplicateComment", "9 1 0 SAME\n15 2 0 SAME\n", -1, 2, 0, "Column Comment Duplicate - SAME"},
    {"DuplicateInput", "9 1 0 DL\n9 2 0 DL2\n15 3 0 LL\n", -15, 2, 0,
     "Field type INPUT Delivery Line previously referenced by DL"},
    {"EndInDelimited", "9 1 0 DL\n0 2 0 END\n", -18, 2, 0, "End-of-Record - valid only for fixed-field"},
    {"SkipInFixed", "9 1 30 DL\n-1000 31 1 S\n0 31 1 END\n", -19, 2, 0, "Skip Record - valid only for delimited-field"},
    {"StateLength", "9 1 30 DL\n11 31 3 ST\n0 33 1 END\n", -20, 2, 0, "State-code - length must be 2 - ST"},
    {"ZipLength", "9 1 30 DL\n12 31 6 ZIP\n0 36 1 END\n", -21, 2, 0, "ZIP-code - length must be either 5, 9 or 10"},
    {"InvalidFormat", "9 1 30 DL\n15 2 0 LL\n", -5, 0, 0, "Invalid Format."},
    // Descriptions the record has no room for.
    {"TextTooLong", std::string(4100, ' '), -31, 0, 0, "Description too long"},
    {"TooManyLines", repeat_lines(257, "1000 %d 0 U%d\n"), -32, 257, 0, "more than 256 lines"},
    {"TooManyFlags", repeat_lines(33, "39 %d 0 F%d\n"), -33, 33, 0, "User Flags - more than 32 - F33"},
    {"TooManyUdfs", repeat_lines(65, "1000 %d 0 U%d\n"), -34, 65, 0, "User Defined Fields - more than 64 - U65"},
    {"PaveBelowRange", "9 1 0 DL\n301 2 0 PV\n", -35, 2, 0, "PAVE field id 301 outside 326-357"},
    {"FieldBeyondRecord", "9 1 4097 DL\n0 4097 1 END\n", -36, 1, 0, "Field ends beyond byte 4096"},
};

class DescriptionParse : public ListsTest, public testing::WithParamInterface<ParseCase> {};

// bad_line starts at -1, a value no case expects, so a parse that leaves it unwritten fails the
// test. The parse has to be verbose, because a quiet one writes no note and accepts duplicate
// comments. An empty note_holds passes since find("") returns 0, not npos.
TEST_P(DescriptionParse, GivesCodeLineAndNote) {
  const ParseCase& c = GetParam();
  imp_def& def = lists().file_desc;
  int bad_line = -1;
  EXPECT_EQ(parse_description(def, c.text.c_str(), &bad_line, true), c.code) << note();
  EXPECT_EQ(bad_line, c.bad_line) << note();
  EXPECT_EQ(def.type, c.type);
  EXPECT_NE(note().find(c.note_holds), std::string::npos) << note();
}

// The case name becomes part of the test name, so it must be unique within its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, DescriptionParse, testing::ValuesIn(kParseCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The first parse succeeds and leaves its notes in the buffer. The whole note is compared, not
// searched, so any remnant of them ahead of the error text would fail here.
TEST_F(ListsTest, ErrorEmptiesTheNoteFirst) {
  imp_def& def = lists().file_desc;
  int bad = 0;
  ASSERT_EQ(parse_description(def, "9 1 0 DL\n15 2 0 LL\n", &bad, true), 0);
  ASSERT_EQ(parse_description(def, "9 1 0 DL\n77 2 0 ODD\n", &bad, true), -6);
  EXPECT_EQ(note(), "Unknown Field Type - ODD");
}

struct RecipeCase {
  const char* name;
  const char* text;
  const char* recipe;
  int address_lines;
  bool usable;
};

// The expected recipes hold a backslash and the letter n after each line, not a line feed. A slash
// joins the ids that share a line: CITY (10) and ZIP (12) give 10/12. In OverlaidFixed the recipe
// names the input ids 9 and 15, not the ids 22 and 28 that overlay them. NoDeliveryLine parses
// with code 0 and still isn't usable, so success alone doesn't mean that the description is
// suitable.
const RecipeCase kRecipeCases[] = {
    {"GeneralLinesOnly", "-1 1 0 G1\n-2 2 0 G2\n-3 3 0 G3\n-4 4 0 G4\n", "-1\\n-2\\n-3\\n-4\\n", 3, true},
    {"CityZipWithoutState", "9 1 0 DL\n10 2 0 CITY\n12 3 0 ZIP\n", "9\\n10/12\\n", 2, true},
    {"ComponentsAndLastLine", "4 1 0 NUM\n5 2 0 NAME\n8 3 0 UNIT\n15 4 0 LL\n", "4/5/8\\n15\\n", 2, true},
    {"OverlaidFixed", "9 1 30 DL\n22 1 30 CDL\n15 31 40 LL\n28 31 40 CLL\n0 70 1 END\n", "9\\n15\\n", 2, true},
    {"NoDeliveryLine", "15 1 0 LL\n", "15\\n", 0, false},
};

class RawRecipe : public ListsTest, public testing::WithParamInterface<RecipeCase> {};

// Stops at a failed parse, because the record must not be read after one.
TEST_P(RawRecipe, ComposesTheRawAddress) {
  const RecipeCase& c = GetParam();
  imp_def& def = lists().file_desc;
  int bad = 0;
  ASSERT_EQ(parse_description(def, c.text, &bad, true), 0) << note();
  EXPECT_STREQ(def.raw_recipe, c.recipe);
  EXPECT_EQ(def.address_lines, c.address_lines);
  EXPECT_EQ(def.usable != 0, c.usable) << note();
}

INSTANTIATE_TEST_SUITE_P(Texts, RawRecipe, testing::ValuesIn(kRecipeCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The text declares no state field (id 11), which is what turns the join on. The export reads this
// flag to write city and state together into the city field.
TEST_F(ListsTest, CityWithoutStateJoinsCityAndState) {
  imp_def& def = lists().file_desc;
  int bad = 0;
  ASSERT_EQ(parse_description(def, "9 1 0 DL\n10 2 0 CITY\n12 3 0 ZIP\n", &bad, true), 0);
  EXPECT_EQ(def.city_state_joined, 1);
}

// Field 38 is declared without any general line to pair with. It must not raise the address line
// count, which stays at 2 for DL and LL.
TEST_F(ListsTest, DeliveryLineTwoWithoutGeneralLine) {
  imp_def& def = lists().file_desc;
  int bad = 0;
  ASSERT_EQ(parse_description(def, "9 1 0 DL\n15 2 0 LL\n38 3 0 DL2\n", &bad, true), 0);
  EXPECT_NE(note().find("Delivery Line 2: (-none) <---> Composite"), std::string::npos) << note();
  EXPECT_EQ(def.address_lines, 2);
}

// The comment has 20 letters, A to T; the 16 kept end at P. Comments are stored by id - 1, hence
// the index for id 9.
TEST_F(ListsTest, LongCommentKeepsSixteenCharacters) {
  imp_def& def = lists().file_desc;
  int bad = 0;
  ASSERT_EQ(parse_description(def, "9 1 0 ABCDEFGHIJKLMNOPQRST\n15 2 0 LL\n", &bad, true), 0);
  EXPECT_STREQ(def.field_comment[9 - 1], "ABCDEFGHIJKLMNOP");
}

// The value 99 serves as a marker, since a real parse of this text sets field_count to 2. It
// survives the quiet reload, which shows that the parse was skipped, and the verbose call then
// brings back 2, which shows that verbose parses even an unchanged text.
TEST_F(ListsTest, QuietReloadSkipsOnlyAGoodParse) {
  imp_def& def = lists().list_desc;
  int bad = 0;
  const char* text = "9 1 0 DL\n15 2 0 LL\n";
  ASSERT_EQ(parse_description(def, text, &bad, false), 0);
  def.field_count = 99;  // a reload of the same text must not parse again
  EXPECT_EQ(parse_description(def, text, &bad, false), 0);
  EXPECT_EQ(def.field_count, 99);
  EXPECT_EQ(parse_description(def, text, &bad, true), 0);
  EXPECT_EQ(def.field_count, 2);
  // The verbose parse above wrote notes, and quiet parses neither add to the buffer nor empty it.
  // It has to start empty again, or the last check would see the old notes.
  set_nuv_buffer(lists().note, sizeof note_, note_);
  // A text that failed is parsed (and fails) again, quietly too.
  ASSERT_EQ(parse_description(def, "9 1 0 DL\n77 2 0 X\n", &bad, false), -6);
  EXPECT_EQ(parse_description(def, "9 1 0 DL\n77 2 0 X\n", &bad, false), -6);
  EXPECT_EQ(note(), "");  // quiet parses write nothing
}

// Ids 9 and 22 both name column 1, so four lines make three columns. The overlaying id 22 is
// stored as the column's id and the input id 9 as its overlay. The skipped column keeps its place
// with id -1000.
TEST_F(ListsTest, DelimitedOverlayFeedsTwoIds) {
  imp_def& def = lists().file_desc;
  int bad = 0;
  ASSERT_EQ(parse_description(def, "9 1 0 DL\n22 1 0 CDL\n15 2 0 LL\n-1000 3 0 S\n", &bad, true), 0) << note();
  EXPECT_EQ(def.field_count, 3);
  EXPECT_EQ(def.column_id[0], 22);
  EXPECT_EQ(def.column_overlay_id[0], 9);
  EXPECT_EQ(def.column_id[1], 15);
  EXPECT_EQ(def.column_id[2], -1000);
}

}  // namespace
