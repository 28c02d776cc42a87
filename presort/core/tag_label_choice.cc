#include "presort/core/tag_label_choice.h"

#include <iterator>

namespace {

using D = label_destination;
using X = label_extra;

// Columns of the class tables: First-Class, Standard, Periodicals, news.
constexpr int kClassColumns = 4;

// One level of letter trays. A CIN of 0 is an error whose text is in
// error[column]; lot_cin, where not 0, replaces cin for a line-of-travel
// container.
struct letter_row {
  int level;
  int cin[kClassColumns];
  int lot_cin[kClassColumns];
  D destination;
  X extra;
  const char* error[kClassColumns];
};

constexpr const char* kFcmCrd = "ERROR: Tray_LTR_TLBL(FCM-LEVEL_CRD)";
constexpr const char* kFcmCr3 = "ERROR: Tray_LTR_TLBL(FCM-LEVEL_CR3)";
constexpr const char* kFcmCr5 = "ERROR: Tray_LTR_TLBL(FCM-LEVEL_CR5)";
constexpr const char* kPrs5dg = "ERROR: Tray_LTR_TLBL(FCM/STD-LEVEL_PRS_5DG)";
constexpr const char* kPrs5dgs = "ERROR: Tray_LTR_TLBL(FCM/STD/PER-LEVEL_PRS_5DGS)";
constexpr const char* kPrs3dgs = "ERROR: Tray_LTR_TLBL(FCM/STD/PER-LEVEL_PRS_3DGS)";
constexpr const char* kPrsAadc = "ERROR: Tray_LTR_TLBL(PER-LEVEL_PRS_AADC)";
constexpr const char* kPrsAdc = "ERROR: Tray_LTR_TLBL(FCM/STD-LEVEL_PRS_ADC)";
constexpr const char* kPrsMaad = "ERROR: Tray_LTR_TLBL(PER-LEVEL_PRS_MAAD)";
constexpr const char* kPrsMadc = "ERROR: Tray_LTR_TLBL(FCM/STD-LEVEL_PRS_MADC)";

// Columns: level, CINs (FCM, STD, PER, NEWS), line-of-travel CINs,
// destination line, extra, error texts.
constexpr letter_row kLetterTrays[] = {
    {0, {0, 557, 370, 470}, {0, 0, 366, 466}, D::five_digit_line1, X::route, {kFcmCrd}},
    {1, {0, 565, 368, 468}, {}, D::three_digit, X::none, {kFcmCr3}},
    {2, {0, 564, 367, 467}, {}, D::five_digit_line1, X::none, {kFcmCr5}},
    {3, {242, 542, 342, 442}, {}, D::five_digit_line1, X::none, {}},
    {4, {241, 541, 341, 441}, {}, D::letters_scheme_line1, X::none, {}},
    {5, {244, 544, 344, 444}, {}, D::three_digit, X::none, {}},
    {6, {243, 543, 343, 443}, {}, D::three_digit_scheme_label, X::scheme_marker, {}},
    {7, {245, 545, 345, 445}, {}, D::aadc, X::none, {}},
    {10, {246, 546, 346, 446}, {}, D::origin_mixed, X::none, {}},
    {12, {0, 0, 350, 450}, {}, D::five_digit_line1, X::none, {kPrs5dg, kPrs5dg}},
    {13, {}, {}, D::five_digit_line1, X::none, {kPrs5dgs, kPrs5dgs, kPrs5dgs, kPrs5dgs}},
    {14, {255, 555, 353, 453}, {}, D::three_digit, X::none, {}},
    {15, {}, {}, D::three_digit, X::none, {kPrs3dgs, kPrs3dgs, kPrs3dgs, kPrs3dgs}},
    {16, {258, 558, 0, 0}, {}, D::aadc, X::none, {nullptr, nullptr, kPrsAadc, kPrsAadc}},
    {17, {0, 0, 356, 456}, {}, D::adc, X::none, {kPrsAdc, kPrsAdc}},
    {19, {260, 560, 0, 0}, {}, D::origin_mixed, X::none, {nullptr, nullptr, kPrsMaad, kPrsMaad}},
    {20, {0, 0, 359, 459}, {}, D::origin_mixed, X::none, {kPrsMadc, kPrsMadc}},
};

// One level of flat sacks; columns Standard, Periodicals, news. A foul
// text, where set, replaces the Standard column's label; First-Class runs
// take the Standard column, or their own foul text where set.
struct sack_row {
  int level;
  int cin[3];
  int lot_cin[3];
  D destination;
  X extra;              // for every class
  X periodicals_extra;  // for Periodicals and news, where not none
  const char* standard_foul;
  const char* first_class_foul;
};

constexpr const char* kFoul5dg = "FOUL Sack_FLT_SLBL(LEVEL_PRS_5DG-FCM)";
constexpr const char* kFoul3dg = "FOUL Sack_FLT_SLBL(LEVEL_PRS_3DG-FCM)";
constexpr const char* kFoulAdc = "FOUL Sack_FLT_SLBL(LEVEL_PRS_ADC-FCM)";
constexpr const char* kFoulOmx = "FOUL Sack_FLT_SLBL(LEVEL_PRS_OMX-FCM)";
constexpr const char* kFoulMadc = "FOUL Sack_FLT_SLBL(LEVEL_PRS_MADC-FCM)";

// Columns: level, CINs (STD, PER, NEWS), line-of-travel CINs, destination
// line, extra, Periodicals extra, Standard foul, First-Class foul.
constexpr sack_row kFlatSacks[] = {
    {0, {588, 388, 488}, {589, 385, 485}, D::five_digit_line1, X::route, X::none, nullptr, nullptr},
    {1, {451, 351, 451}, {}, D::three_digit, X::none, X::none, nullptr, nullptr},
    {2, {586, 386, 486}, {}, D::five_digit_line1, X::none, X::none, nullptr, nullptr},
    {3, {572, 372, 472}, {}, D::five_digit_line1, X::none, X::none, nullptr, nullptr},
    {4, {572, 372, 472}, {}, D::flats_scheme_line1, X::letter_s, X::none, nullptr, nullptr},
    {5, {573, 373, 473}, {}, D::three_digit, X::none, X::none, nullptr, nullptr},
    {6, {573, 373, 473}, {}, D::sack_scf, X::none, X::none, nullptr, nullptr},
    {8, {574, 374, 474}, {}, D::adc, X::none, X::none, nullptr, nullptr},
    {9, {481, 381, 481}, {}, D::origin_l201a, X::none, X::none, nullptr, nullptr},
    {11, {575, 375, 475}, {}, D::origin_mixed, X::none, X::none, nullptr, nullptr},
    {12, {578, 378, 478}, {}, D::five_digit_line1, X::none, X::none, nullptr, kFoul5dg},
    {13, {578, 378, 478}, {}, D::five_digit_line1, X::none, X::letter_s, nullptr, kFoul5dg},
    {14, {579, 379, 479}, {}, D::three_digit, X::none, X::none, nullptr, kFoul3dg},
    // Decision: a non-automation 3-digit scheme sack takes its scheme's
    // name (the flats-sack SCF text) as level 6 does: its packages, from
    // every prefix of the scheme, are endorsed for the scheme, not for the
    // prefix of the sack's first piece.
    {15, {579, 379, 479}, {}, D::sack_scf, X::none, X::none, nullptr, kFoul3dg},
    {17, {580, 380, 480}, {}, D::adc, X::none, X::none, nullptr, kFoulAdc},
    {18, {0, 381, 481}, {}, D::origin_l201a, X::none, X::letter_n, kFoulOmx, kFoulOmx},
    {20, {582, 382, 482}, {}, D::origin_mixed, X::none, X::none, nullptr, kFoulMadc},
};

template <typename Row>
const Row* find_level(const Row* begin, const Row* end, int level) {
  for (const Row* row = begin; row != end; ++row) {
    if (row->level == level) return row;
  }
  return nullptr;
}

label_choice bad_level(const char* routine, int level) {
  label_choice choice;
  choice.error = "ERROR: " + std::string(routine) + "(" + std::to_string(level) + ") bad level";
  return choice;
}

}  // namespace

int label_class_column(mail_class cls) {
  switch (cls) {
    case kClassFirstClass: return 0;
    case kClassStandard: return 1;
    case kClassPeriodicals: return 2;
    case kClassPeriodicalsNews: return 3;
  }
  return 0;
}

label_choice letter_tray_label(mail_class cls, int level, bool line_of_travel) {
  const letter_row* row = find_level(std::begin(kLetterTrays), std::end(kLetterTrays), level);
  if (row == nullptr) return bad_level("Tray_LTR_TLBL", level);
  const int column = label_class_column(cls);
  label_choice choice;
  choice.cin = line_of_travel && row->lot_cin[column] != 0 ? row->lot_cin[column] : row->cin[column];
  if (choice.cin == 0) {
    choice.error = row->error[column] != nullptr ? row->error[column] : "";
    return choice;
  }
  choice.destination = row->destination;
  choice.extra = row->extra;
  return choice;
}

label_choice flat_tray_label(int level) {
  // Columns: level, CIN, destination line.
  struct flat_tray_row {
    int level;
    int cin;
    D destination;
  };
  static constexpr flat_tray_row kFlatTrays[] = {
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
  const flat_tray_row* row = find_level(std::begin(kFlatTrays), std::end(kFlatTrays), level);
  if (row == nullptr) return bad_level("Tray_FLT_TLBL", level);
  label_choice choice;
  choice.cin = row->cin;
  choice.destination = row->destination;
  return choice;
}

label_choice flat_sack_label(mail_class cls, int level, bool line_of_travel) {
  const sack_row* row = find_level(std::begin(kFlatSacks), std::end(kFlatSacks), level);
  if (row == nullptr) return bad_level("Sack_FLT_SLBL", level);
  label_choice choice;
  const char* foul = cls == kClassFirstClass ? row->first_class_foul
                     : cls == kClassStandard ? row->standard_foul
                                             : nullptr;
  if (foul != nullptr) {
    choice.error = foul;
    choice.foul = true;
    return choice;
  }
  const bool periodicals = cls == kClassPeriodicals || cls == kClassPeriodicalsNews;
  const int column = cls == kClassPeriodicals ? 1 : cls == kClassPeriodicalsNews ? 2 : 0;
  choice.cin = line_of_travel && row->lot_cin[column] != 0 ? row->lot_cin[column] : row->cin[column];
  choice.destination = row->destination;
  choice.extra = periodicals && row->periodicals_extra != X::none ? row->periodicals_extra : row->extra;
  return choice;
}
