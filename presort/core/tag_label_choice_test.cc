// The CIN, destination line and extra of a container by level and class,
// with the texts of the levels that have no label.
#include "presort/core/tag_label_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "presort/core/cin_content.h"

namespace {

using D = label_destination;
using X = label_extra;

// Runs the functions that pick a container's label from its class and level, and compares their
// CIN, destination, extra and error text with hand-written tables. Letter trays and flat sacks are
// checked per class through a column index, so the class arrays and the CIN columns must keep the
// same order. Flat trays depend on the level alone. Where the expected CIN is 0, the destination
// and extra are not compared, and the error text and foul flag tell the kinds of refusal apart.
constexpr mail_class kClasses[] = {kClassFirstClass, kClassStandard, kClassPeriodicals, kClassPeriodicalsNews};

// Expected CIN by class (FCM, STD, PER, NEWS) for every level 0 to 20; 0:
// no label. Destination and extra of the level.
struct letter_case {
  int level;
  // Column k belongs to kClasses[k]: in the level 3 row, 542 is the Standard CIN and 342 the
  // Periodicals one.
  int cin[4];
  // One value serves all four classes. In a row whose CINs are all 0 it is only a filler that no
  // check reads.
  D destination;
  X extra;
};

// Levels such as 8 or 18 that have no label for any class keep a row of zeros, so the loop still
// runs them and demands an error.
constexpr letter_case kLetterTrays[] = {
    {0, {0, 557, 370, 470}, D::five_digit_line1, X::route},
    {1, {0, 565, 368, 468}, D::three_digit, X::none},
    {2, {0, 564, 367, 467}, D::five_digit_line1, X::none},
    {3, {242, 542, 342, 442}, D::five_digit_line1, X::none},
    {4, {241, 541, 341, 441}, D::letters_scheme_line1, X::none},
    {5, {244, 544, 344, 444}, D::three_digit, X::none},
    {6, {243, 543, 343, 443}, D::three_digit_scheme_label, X::scheme_marker},
    {7, {245, 545, 345, 445}, D::aadc, X::none},
    {8, {0, 0, 0, 0}, D::five_digit_line1, X::none},
    {9, {0, 0, 0, 0}, D::five_digit_line1, X::none},
    {10, {246, 546, 346, 446}, D::origin_mixed, X::none},
    {11, {0, 0, 0, 0}, D::five_digit_line1, X::none},
    {12, {0, 0, 350, 450}, D::five_digit_line1, X::none},
    {13, {0, 0, 0, 0}, D::five_digit_line1, X::none},
    {14, {255, 555, 353, 453}, D::three_digit, X::none},
    {15, {0, 0, 0, 0}, D::five_digit_line1, X::none},
    {16, {258, 558, 0, 0}, D::aadc, X::none},
    {17, {0, 0, 356, 456}, D::adc, X::none},
    {18, {0, 0, 0, 0}, D::five_digit_line1, X::none},
    {19, {260, 560, 0, 0}, D::origin_mixed, X::none},
    {20, {0, 0, 359, 459}, D::origin_mixed, X::none},
};

TEST(LetterTrayLabel, EveryLevelAndClass) {
  for (const letter_case& c : kLetterTrays) {
    for (int k = 0; k < 4; ++k) {
      const label_choice choice = letter_tray_label(kClasses[k], c.level, false);
      // The class shown is the column index 0 to 3, not the mail_class value; without the trace a
      // failure would not tell which of the 84 combinations broke.
      SCOPED_TRACE("level " + std::to_string(c.level) + " class " + std::to_string(k));
      EXPECT_EQ(choice.cin, c.cin[k]);
      // Checked before the CIN 0 branch on purpose: a letter tray without a label is a plain
      // error, never a foul.
      EXPECT_FALSE(choice.foul);
      if (c.cin[k] == 0) {
        // Only the presence of a text is required here; the exact wording is compared through
        // kLetterErrors.
        EXPECT_FALSE(choice.error.empty());
        continue;
      }
      // The chosen number must also be known to the CIN content lookup, so the choice and the
      // content table cannot drift apart unnoticed.
      EXPECT_NE(find_cin(choice.cin), nullptr);
      EXPECT_EQ(choice.destination, c.destination);
      EXPECT_EQ(choice.extra, c.extra);
    }
  }
}

// Compared with the table above, level 0 moves from 370 to 366 and from 470 to 466, while Standard
// keeps 557 and level 3 keeps 342.
TEST(LetterTrayLabel, LineOfTravelChangesOnlyPeriodicalsCarrierRoutes) {
  EXPECT_EQ(letter_tray_label(kClassPeriodicals, 0, true).cin, 366);
  EXPECT_EQ(letter_tray_label(kClassPeriodicalsNews, 0, true).cin, 466);
  EXPECT_EQ(letter_tray_label(kClassStandard, 0, true).cin, 557);  // its content line tells
  EXPECT_EQ(letter_tray_label(kClassPeriodicals, 3, true).cin, 342);
}

struct error_case {
  mail_class cls;
  int level;
  const char* text;
};

// Two kinds of refusal: a level that exists for other classes names the class group and level,
// while a level with no label at all gives its number and "bad level". The values 21 and -1 lie
// just outside the range 0 to 20.
constexpr error_case kLetterErrors[] = {
    {kClassFirstClass, 0, "ERROR: Tray_LTR_TLBL(FCM-LEVEL_CRD)"},
    {kClassFirstClass, 1, "ERROR: Tray_LTR_TLBL(FCM-LEVEL_CR3)"},
    {kClassFirstClass, 2, "ERROR: Tray_LTR_TLBL(FCM-LEVEL_CR5)"},
    {kClassFirstClass, 12, "ERROR: Tray_LTR_TLBL(FCM/STD-LEVEL_PRS_5DG)"},
    {kClassStandard, 12, "ERROR: Tray_LTR_TLBL(FCM/STD-LEVEL_PRS_5DG)"},
    {kClassPeriodicals, 13, "ERROR: Tray_LTR_TLBL(FCM/STD/PER-LEVEL_PRS_5DGS)"},
    {kClassStandard, 15, "ERROR: Tray_LTR_TLBL(FCM/STD/PER-LEVEL_PRS_3DGS)"},
    {kClassPeriodicalsNews, 16, "ERROR: Tray_LTR_TLBL(PER-LEVEL_PRS_AADC)"},
    {kClassFirstClass, 17, "ERROR: Tray_LTR_TLBL(FCM/STD-LEVEL_PRS_ADC)"},
    {kClassPeriodicals, 19, "ERROR: Tray_LTR_TLBL(PER-LEVEL_PRS_MAAD)"},
    {kClassStandard, 20, "ERROR: Tray_LTR_TLBL(FCM/STD-LEVEL_PRS_MADC)"},
    {kClassFirstClass, 8, "ERROR: Tray_LTR_TLBL(8) bad level"},
    {kClassPeriodicals, 18, "ERROR: Tray_LTR_TLBL(18) bad level"},
    {kClassStandard, 21, "ERROR: Tray_LTR_TLBL(21) bad level"},
    {kClassStandard, -1, "ERROR: Tray_LTR_TLBL(-1) bad level"},
};

TEST(LetterTrayLabel, LevelsWithoutALabelSayWhy) {
  for (const error_case& c : kLetterErrors) {
    const label_choice choice = letter_tray_label(c.cls, c.level, false);
    EXPECT_EQ(choice.cin, 0) << c.text;
    EXPECT_EQ(choice.error, c.text);
  }
}

TEST(FlatTrayLabel, EveryLevel) {
  struct flat_case {
    int level;
    int cin;
    D destination;
  };
  // Levels missing here are expected to fail, so a newly supported level needs a row and a higher
  // count at the end of the test.
  constexpr flat_case kCases[] = {
      {3, 272, D::flats_five_digit_line1},
      {4, 272, D::flats_scheme_line1},
      {5, 273, D::three_digit},
      {8, 274, D::adc},
      {11, 275, D::origin_mixed},
      {12, 278, D::flats_five_digit_line1},
      {14, 279, D::three_digit},
      {17, 280, D::adc},
      {20, 282, D::origin_mixed},
  };
  int labelled = 0;
  for (int level = 0; level <= 20; ++level) {
    const label_choice choice = flat_tray_label(level);
    // Stays null when no row has this level, which selects the error branch below.
    const flat_case* expected = nullptr;
    for (const flat_case& c : kCases) {
      if (c.level == level) expected = &c;
    }
    if (expected == nullptr) {
      EXPECT_EQ(choice.cin, 0);
      EXPECT_EQ(choice.error, "ERROR: Tray_FLT_TLBL(" + std::to_string(level) + ") bad level");
      continue;
    }
    ++labelled;
    EXPECT_EQ(choice.cin, expected->cin) << level;
    EXPECT_EQ(choice.destination, expected->destination) << level;
    EXPECT_EQ(choice.extra, X::none) << level;
  }
  // Guards the table itself: if two of the nine rows had the same level, or one lay outside 0 to
  // 20, fewer than nine would be matched.
  EXPECT_EQ(labelled, 9);
}

// Expected CIN by class (STD, PER, NEWS), destination and extra per class.
struct sack_case {
  int level;
  // There is no First-Class column, so k indexes kSackClasses and not kClasses.
  int cin[3];
  D destination;
  // Kept per class because levels 13 and 18 differ: Standard has no extra there while both
  // Periodicals classes have a letter. An empty list sets all three to the enum's zero value.
  X extra[3];
};

// A CIN alone does not identify a level: 3 and 4 share 572, 372 and 472 and differ in destination
// and extra.
constexpr sack_case kSacks[] = {
    {0, {588, 388, 488}, D::five_digit_line1, {X::route, X::route, X::route}},
    {1, {451, 351, 451}, D::three_digit, {}},
    {2, {586, 386, 486}, D::five_digit_line1, {}},
    {3, {572, 372, 472}, D::five_digit_line1, {}},
    {4, {572, 372, 472}, D::flats_scheme_line1, {X::letter_s, X::letter_s, X::letter_s}},
    {5, {573, 373, 473}, D::three_digit, {}},
    {6, {573, 373, 473}, D::sack_scf, {}},
    {8, {574, 374, 474}, D::adc, {}},
    {9, {481, 381, 481}, D::origin_l201a, {}},
    {11, {575, 375, 475}, D::origin_mixed, {}},
    {12, {578, 378, 478}, D::five_digit_line1, {}},
    {13, {578, 378, 478}, D::five_digit_line1, {X::none, X::letter_s, X::letter_s}},
    {14, {579, 379, 479}, D::three_digit, {}},
    {15, {579, 379, 479}, D::sack_scf, {}},
    {17, {580, 380, 480}, D::adc, {}},
    {18, {0, 381, 481}, D::origin_l201a, {X::none, X::letter_n, X::letter_n}},
    {20, {582, 382, 482}, D::origin_mixed, {}},
};

TEST(FlatSackLabel, EveryLevelAndClass) {
  constexpr mail_class kSackClasses[] = {kClassStandard, kClassPeriodicals, kClassPeriodicalsNews};
  for (const sack_case& c : kSacks) {
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE("level " + std::to_string(c.level) + " class " + std::to_string(k));
      const label_choice choice = flat_sack_label(kSackClasses[k], c.level, false);
      EXPECT_EQ(choice.cin, c.cin[k]);
      // Only Standard at level 18 gets here; its foul flag and text are checked in the foul sack
      // test.
      if (c.cin[k] == 0) continue;
      EXPECT_EQ(choice.destination, c.destination);
      EXPECT_EQ(choice.extra, c.extra[k]);
    }
  }
  // Line of travel changes all three classes for sacks: 588 becomes 589, 388 becomes 385 and 488
  // becomes 485.
  EXPECT_EQ(flat_sack_label(kClassStandard, 0, true).cin, 589);
  EXPECT_EQ(flat_sack_label(kClassPeriodicals, 0, true).cin, 385);
  EXPECT_EQ(flat_sack_label(kClassPeriodicalsNews, 0, true).cin, 485);
  // The four levels inside the range that kSacks leaves out, and one past its end.
  for (int level : {7, 10, 16, 19, 21}) {
    const label_choice choice = flat_sack_label(kClassStandard, level, false);
    EXPECT_EQ(choice.cin, 0);
    EXPECT_FALSE(choice.foul);
    EXPECT_EQ(choice.error, "ERROR: Sack_FLT_SLBL(" + std::to_string(level) + ") bad level");
  }
}

TEST(FlatSackLabel, FoulSacksGoOnWithoutACin) {
  // First-Class levels 12 and 13 share one text, and Standard at level 18 gives the same text as
  // First-Class.
  const struct {
    mail_class cls;
    int level;
    const char* text;
  } kFoul[] = {
      {kClassStandard, 18, "FOUL Sack_FLT_SLBL(LEVEL_PRS_OMX-FCM)"},
      {kClassFirstClass, 12, "FOUL Sack_FLT_SLBL(LEVEL_PRS_5DG-FCM)"},
      {kClassFirstClass, 13, "FOUL Sack_FLT_SLBL(LEVEL_PRS_5DG-FCM)"},
      {kClassFirstClass, 15, "FOUL Sack_FLT_SLBL(LEVEL_PRS_3DG-FCM)"},
      {kClassFirstClass, 17, "FOUL Sack_FLT_SLBL(LEVEL_PRS_ADC-FCM)"},
      {kClassFirstClass, 18, "FOUL Sack_FLT_SLBL(LEVEL_PRS_OMX-FCM)"},
      {kClassFirstClass, 20, "FOUL Sack_FLT_SLBL(LEVEL_PRS_MADC-FCM)"},
  };
  for (const auto& c : kFoul) {
    const label_choice choice = flat_sack_label(c.cls, c.level, false);
    EXPECT_EQ(choice.cin, 0) << c.text;
    // The flag is what separates these from a bad level, which also has CIN 0 and an error text.
    EXPECT_TRUE(choice.foul) << c.text;
    EXPECT_EQ(choice.error, c.text);
  }
  // First-Class below the non-automation levels: the Standard column.
  EXPECT_EQ(flat_sack_label(kClassFirstClass, 3, false).cin, 572);
}

}  // namespace
