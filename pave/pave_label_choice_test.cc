// PAVE's own label rows where they differ from the presort program's.
#include "pave/pave_label_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using D = label_destination;
using X = label_extra;

// Selects which of the three public functions a case calls.
enum class container : uint8_t { letter_tray, flat_tray, flat_sack };

// One lookup and its expected result. When cin is 0, destination and extra are just fillers and
// are not compared.
struct RowCase {
  const char* name;
  container kind;
  mail_class cls;
  int level;
  bool line_of_travel;
  int cin;  // 0: no label
  D destination;
  X extra;
};

// Sends a case through the public function for its container, so the tables are tested only from
// outside.
label_choice choose(const RowCase& c) {
  switch (c.kind) {
    case container::letter_tray:
      return pave::pave_letter_tray_label(c.cls, c.level, c.line_of_travel);
    case container::flat_tray:
      // This function takes neither class nor line of travel, so those two fields of a flat tray
      // case have no effect.
      return pave::pave_flat_tray_label(c.level);
    case container::flat_sack:
      return pave::pave_flat_sack_label(c.cls, c.level, c.line_of_travel);
  }
  // Reached only if kind holds a value outside the enumerators; it gives the function a result on
  // every path.
  return {};
}

// Covers route labels with and without line of travel, automation and non-automation LEVELs, and
// LEVELs that a container kind does not have. The checks are EXPECTs, so one bad row does not hide
// the rows after it, and the case name in each message tells which row failed.
TEST(PaveLabelRows, CinDestinationAndExtraByLevelAndClass) {
  const RowCase cases[] = {
      {"5-digit scheme tray names its ZIP5", container::letter_tray, kClassStandard, 4, false, 541, D::five_digit_line1,
       X::none},
      {"First-Class route tray", container::letter_tray, kClassFirstClass, 0, false, 470, D::five_digit_line1,
       X::route},
      {"First-Class route tray, line of travel", container::letter_tray, kClassFirstClass, 0, true, 466,
       D::five_digit_line1, X::route},
      {"First-Class 3-digit route tray", container::letter_tray, kClassFirstClass, 1, false, 468, D::three_digit,
       X::none},
      {"Periodicals non-automation 3-digit tray", container::letter_tray, kClassPeriodicals, 14, false, 255,
       D::three_digit, X::none},
      {"news non-automation AADC tray", container::letter_tray, kClassPeriodicalsNews, 16, false, 258, D::aadc,
       X::none},
      {"Periodicals non-automation mixed AADC tray", container::letter_tray, kClassPeriodicals, 19, false, 260,
       D::origin_mixed, X::none},
      {"no letter tray at 17", container::letter_tray, kClassPeriodicals, 17, false, 0, D::five_digit_line1, X::none},
      {"no letter tray at 12", container::letter_tray, kClassPeriodicals, 12, false, 0, D::five_digit_line1, X::none},
      {"no flat tray at 4", container::flat_tray, kClassFirstClass, 4, false, 0, D::five_digit_line1, X::none},
      {"First-Class flat tray", container::flat_tray, kClassFirstClass, 14, false, 279, D::three_digit, X::none},
      {"small route sack", container::flat_sack, kClassStandard, 0, true, 589, D::five_digit_line1, X::route},
      {"large route sack", container::flat_sack, kClassPeriodicals, 0, false, 388, D::five_digit_line1, X::route},
      {"5-digit scheme sack", container::flat_sack, kClassPeriodicals, 4, false, 372, D::flats_scheme_line1,
       X::letter_s},
      {"origin mixed sack", container::flat_sack, kClassPeriodicalsNews, 9, false, 481, D::origin_l201a, X::none},
      {"Periodicals non-automation 5-digit scheme sack", container::flat_sack, kClassPeriodicals, 13, false, 278,
       D::five_digit_line1, X::none},
      {"news non-automation ADC sack", container::flat_sack, kClassPeriodicalsNews, 17, false, 280, D::adc, X::none},
      {"Standard Mail non-automation origin mixed sack", container::flat_sack, kClassStandard, 18, false, 481,
       D::origin_l201a, X::none},
      {"Periodicals non-automation origin mixed sack", container::flat_sack, kClassPeriodicals, 18, false, 381,
       D::origin_l201a, X::none},
      {"no sack at 7", container::flat_sack, kClassStandard, 7, false, 0, D::five_digit_line1, X::none},
  };
  for (const RowCase& c : cases) {
    const label_choice choice = choose(c);
    // Runs for the rejected LEVELs too, where it checks that the CIN stays 0.
    EXPECT_EQ(choice.cin, c.cin) << c.name;
    // A bad LEVEL is reported through error alone, so foul must be false in both kinds of case.
    EXPECT_FALSE(choice.foul) << c.name;
    if (c.cin == 0) {
      // Each container kind has its own routine name in the error text, which also shows that the
      // right table was searched.
      const char* routine = c.kind == container::letter_tray ? "Tray_LTR_TLBL"
                            : c.kind == container::flat_tray ? "Tray_FLT_TLBL"
                                                             : "Sack_FLT_SLBL";
      // The whole text is compared: a letter tray at 17 must give "ERROR: Tray_LTR_TLBL(17) bad
      // level".
      EXPECT_EQ(choice.error, "ERROR: " + std::string(routine) + "(" + std::to_string(c.level) + ") bad level")
          << c.name;
      // Skips the destination and extra checks, which mean nothing without a row.
      continue;
    }
    EXPECT_EQ(choice.destination, c.destination) << c.name;
    EXPECT_EQ(choice.extra, c.extra) << c.name;
  }
}

}  // namespace
