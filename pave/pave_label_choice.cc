/*
 * Picks the CIN, destination line and extra text of a container label from constant tables, one
 * table per kind of container. The three public functions choose a table and the routine name for
 * its error text, and choose() finds the row by LEVEL and the CIN by class column. Nothing is
 * stored between calls, and an unknown LEVEL comes back as error text in the result.
 */
#include "pave/pave_label_choice.h"

#include <iterator>
#include <string>

namespace pave {

namespace {

using D = label_destination;
using X = label_extra;

// One level: CINs by class column (First-Class, Standard, Periodicals,
// news), the line-of-travel CINs where they differ (0: the same),
// destination line and extra.
struct pave_row {
  int level;
  int cin[4];
  // Rows that leave this as {} get zeros, so line of travel has no effect on them.
  int lot_cin[4];
  D destination;
  X extra;
};

// Only LEVEL 0 has line-of-travel CINs. There a Periodicals tray goes from 370 to 366, while a
// Standard one keeps 557 because its entry is 0.
constexpr pave_row kLetterTrays[] = {
    {0, {470, 557, 370, 470}, {466, 0, 366, 466}, D::five_digit_line1, X::route},
    {1, {468, 565, 368, 468}, {}, D::three_digit, X::none},
    {2, {467, 564, 367, 467}, {}, D::five_digit_line1, X::none},
    {3, {242, 542, 342, 442}, {}, D::five_digit_line1, X::none},
    {4, {241, 541, 341, 441}, {}, D::five_digit_line1, X::none},
    {5, {244, 544, 344, 444}, {}, D::three_digit, X::none},
    {6, {243, 543, 343, 443}, {}, D::three_digit_scheme_label, X::scheme_marker},
    {7, {245, 545, 345, 445}, {}, D::aadc, X::none},
    {10, {246, 546, 346, 446}, {}, D::origin_mixed, X::none},
    {14, {255, 555, 255, 255}, {}, D::three_digit, X::none},
    {16, {258, 558, 258, 258}, {}, D::aadc, X::none},
    {19, {260, 560, 260, 260}, {}, D::origin_mixed, X::none},
};

// First-Class flat trays: every class column alike.
constexpr pave_row kFlatTrays[] = {
    {3, {272, 272, 272, 272}, {}, D::flats_five_digit_line1, X::none},
    {5, {273, 273, 273, 273}, {}, D::three_digit, X::none},
    {8, {274, 274, 274, 274}, {}, D::adc, X::none},
    {11, {275, 275, 275, 275}, {}, D::origin_mixed, X::none},
    {12, {278, 278, 278, 278}, {}, D::flats_five_digit_line1, X::none},
    {14, {279, 279, 279, 279}, {}, D::three_digit, X::none},
    {17, {280, 280, 280, 280}, {}, D::adc, X::none},
    {20, {282, 282, 282, 282}, {}, D::origin_mixed, X::none},
};

// The First-Class column repeats the Standard one in every row. Unlike LEVEL 4, which prints the
// scheme line and the letter S, its non-automation counterpart 13 has the same row contents as 12;
// likewise 15 matches 14.
constexpr pave_row kFlatSacks[] = {
    {0, {588, 588, 388, 488}, {589, 589, 385, 485}, D::five_digit_line1, X::route},
    {1, {451, 451, 351, 451}, {}, D::three_digit, X::none},
    {2, {586, 586, 386, 486}, {}, D::five_digit_line1, X::none},
    {3, {572, 572, 372, 472}, {}, D::five_digit_line1, X::none},
    {4, {572, 572, 372, 472}, {}, D::flats_scheme_line1, X::letter_s},
    {5, {573, 573, 373, 473}, {}, D::three_digit, X::none},
    {6, {573, 573, 373, 473}, {}, D::sack_scf, X::none},
    {8, {574, 574, 374, 474}, {}, D::adc, X::none},
    {9, {481, 481, 381, 481}, {}, D::origin_l201a, X::none},
    {11, {575, 575, 375, 475}, {}, D::origin_mixed, X::none},
    {12, {578, 578, 278, 278}, {}, D::five_digit_line1, X::none},
    {13, {578, 578, 278, 278}, {}, D::five_digit_line1, X::none},
    {14, {579, 579, 279, 279}, {}, D::three_digit, X::none},
    {15, {579, 579, 279, 279}, {}, D::three_digit, X::none},
    {17, {580, 580, 280, 280}, {}, D::adc, X::none},
    {18, {481, 481, 381, 481}, {}, D::origin_l201a, X::none},
    {20, {582, 582, 282, 282}, {}, D::origin_mixed, X::none},
};

template <std::size_t N>
label_choice choose(const pave_row (&rows)[N], const char* routine, mail_class cls, int level, bool line_of_travel) {
  label_choice choice;
  for (const pave_row& row : rows) {
    // Each LEVEL occurs once per table, so the order of the rows does not matter; a second row for
    // a LEVEL would never be reached.
    if (row.level != level) continue;
    // This indexes both CIN arrays, so their columns must keep the order that label_class_column
    // uses.
    const int column = label_class_column(cls);
    choice.cin = line_of_travel && row.lot_cin[column] != 0 ? row.lot_cin[column] : row.cin[column];
    choice.destination = row.destination;
    choice.extra = row.extra;
    return choice;
  }
  // The other fields keep their defaults here, so callers must look at error before using the
  // choice.
  choice.error = "ERROR: " + std::string(routine) + "(" + std::to_string(level) + ") bad level";
  return choice;
}

}  // namespace

label_choice pave_letter_tray_label(mail_class cls, int level, bool line_of_travel) {
  return choose(kLetterTrays, "Tray_LTR_TLBL", cls, level, line_of_travel);
}

label_choice pave_flat_tray_label(int level) {
  // The class is fixed because the four columns of this table are equal, and no row has
  // line-of-travel CINs, so false loses nothing.
  return choose(kFlatTrays, "Tray_FLT_TLBL", kClassFirstClass, level, false);
}

label_choice pave_flat_sack_label(mail_class cls, int level, bool line_of_travel) {
  return choose(kFlatSacks, "Sack_FLT_SLBL", cls, level, line_of_travel);
}

}  // namespace pave
