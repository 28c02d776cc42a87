// The q_rprt.txt lines of Standard Mail and Periodicals placements against
// their printf layouts.
#include "pave/pave_lines.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Declared apart from its definition because GCC takes a trailing format attribute only on a
// declaration; with it the compiler checks the arguments of each call against the format.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
  // vsnprintf cuts the text at 255 characters without an error, so a longer layout would need a
  // larger buffer.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// level and small are the input of automation_line, cls and shape that of placement_text; expected
// is the complete line with its LF.
struct LineCase {
  mail_class cls;
  mail_shape shape;
  int level;
  bool small;
  std::string expected;
};

// Runs automation_line and placement_text together. Number, pieces and running total are the same
// in every case, so the expected lines differ only through class, shape, level, small and the
// texts.
TEST(PaveLines, AutomationPlacementsOfEveryLevel) {
  // The number of TABs before the 40 fixes its column. For Standard Mail letters at level 5, five
  // TABs follow the destination: second text, large route, small route, 5-digit, 3-digit. With
  // small set there are six, which moves the 40 to the AADC column and leaves one TAB fewer before
  // the 900.
  const LineCase cases[] = {
      // Standard Mail letters: tray 7, kind '2', 40 pieces, running total 900, SCF flag.
      {kClassStandard, kShapeLetter, 3, false, printed("%d\t%c\t5DG\t%s\t\t\t\t%d\t\t\t\t%d\t%c\n", 7, '2', "A", 40, 900, 'S')},
      {kClassStandard, kShapeLetter, 4, false,
       printed("%d\t%c\t5DGS\t%s\t%s\t\t\t%d\t\t\t\t%d\t%c\n", 7, '2', "A", "B", 40, 900, 'S')},
      {kClassStandard, kShapeLetter, 5, false, printed("%d\t%c\t3DG\t%.3s\t\t\t\t\t%d\t\t\t%d\t%c\n", 7, '2', "A", 40, 900, 'S')},
      {kClassStandard, kShapeLetter, 5, true, printed("%d\t%c\t3DG\t%.3s\t\t\t\t\t\t%d\t\t%d\t%c\n", 7, '2', "A", 40, 900, 'S')},
      {kClassStandard, kShapeLetter, 6, true,
       printed("%d\t%c\t3DGS\t%s\t%.3s\t\t\t\t\t%d\t\t%d\t%c\n", 7, '2', "A", "B", 40, 900, 'S')},
      {kClassStandard, kShapeLetter, 7, false,
       printed("%d\t%c\tAADC\t%s\t%s\t\t\t\t\t%d\t\t%d\t%c\n", 7, '2', "A", "B", 40, 900, 'S')},
      {kClassStandard, kShapeLetter, 10, false,
       printed("%d\t%c\tMAAD\t%s\t%s\t\t\t\t\t\t%d\t%d\t%c\n", 7, '2', "A", "B", 40, 900, 'S')},
      // Periodicals letters: zone "3", no SCF flag.
      {kClassPeriodicals, kShapeLetter, 3, false,
       printed("%d\t%c\t5DG\t%s\t\t%s\t\t\t%d\t\t\t\t%d\n", 7, '2', "A", "3", 40, 900)},
      {kClassPeriodicalsNews, kShapeLetter, 5, true,
       printed("%d\t%c\t3DG\t%.3s\t\t%s\t\t\t\t\t%d\t\t%d\n", 7, '2', "A", "3", 40, 900)},
      {kClassPeriodicals, kShapeLetter, 10, false,
       printed("%d\t%c\tMAAD\t%s\t%s\t%s\t\t\t\t\t\t%d\t%d\n", 7, '2', "A", "B", "3", 40, 900)},
      // Standard Mail flats: sack 7, sack word "SW".
      {kClassStandard, kShapeFlat, 3, false,
       printed("%d\t%s\t5DG\t%s\t%s\t\t\t\t%d\t\t\t\t%d\t%c\n", 7, "SW", "A", "B", 40, 900, 'S')},
      {kClassStandard, kShapeFlat, 4, false,
       printed("%d\t%s\t5DGS\t%s\t%s\t%s\t\t\t%d\t\t\t\t%d\t%c\n", 7, "SW", "A", "B", "C", 40, 900, 'S')},
      {kClassStandard, kShapeFlat, 5, false,
       printed("%d\t%s\t3DG\t%s\t%.3s\t\t\t\t\t%d\t\t\t%d\t%c\n", 7, "SW", "A", "B", 40, 900, 'S')},
      {kClassStandard, kShapeFlat, 8, false,
       printed("%d\t%s\tADC\t%s\t%s\t%s\t\t\t\t\t%d\t\t%d\t%c\n", 7, "SW", "A", "B", "C", 40, 900, 'S')},
      {kClassStandard, kShapeFlat, 11, false,
       printed("%d\t%s\tMADC\t%s\t%s\t%s\t\t\t\t\t\t%d\t%d\t%c\n", 7, "SW", "A", "B", "C", 40, 900, 'S')},
      // First-Class: no route columns, three texts for letters too.
      {kClassFirstClass, kShapeLetter, 4, false,
       printed("%d\t%c\t5DGS\t%s\t%s\t\t%d\t\t\t\t%d\t%c\n", 7, '2', "A", "B", 40, 900, 'S')},
      {kClassFirstClass, kShapeLetter, 6, true,
       printed("%d\t%c\t3DGS\t%s\t%.3s\t\t\t\t%d\t\t%d\t%c\n", 7, '2', "A", "B", 40, 900, 'S')},
      {kClassFirstClass, kShapeFlat, 8, false,
       printed("%d\t%s\tADC\t%s\t%s\t%s\t\t\t%d\t\t%d\t%c\n", 7, "SW", "A", "B", "C", 40, 900, 'S')},
      {kClassFirstClass, kShapeFlat, 11, false,
       printed("%d\t%s\tMADC\t%s\t%s\t%s\t\t\t\t%d\t%d\t%c\n", 7, "SW", "A", "B", "C", 40, 900, 'S')},
      // Periodicals flats.
      {kClassPeriodicals, kShapeFlat, 6, false,
       printed("%d\t%s\t3DGS\t%s\t%s\t%.3s\t%s\t\t\t\t%d\t\t\t%d\n", 7, "SW", "A", "B", "C", "3", 40, 900)},
      {kClassPeriodicals, kShapeFlat, 9, false,
       printed("%d\t%s\tOMX\t%s\t%s\t\t%s\t\t\t\t\t\t%d\t%d\n", 7, "SW", "A", "B", "3", 40, 900)},
      {kClassPeriodicals, kShapeFlat, 11, false,
       printed("%d\t%s\tMADC\t%s\t%s\t%s\t%s\t\t\t\t\t\t%d\t%d\n", 7, "SW", "A", "B", "C", "3", 40, 900)},
  };
  for (const LineCase& c : cases) {
    const std::optional<pave::level_line> level = pave::automation_line(c.level, c.small);
    // ASSERT rather than EXPECT, since level is dereferenced below and an empty optional must end
    // the test here.
    ASSERT_TRUE(level.has_value()) << c.level;
    pave::placement p;
    p.number = 7;
    p.container = c.shape == kShapeFlat ? "SW" : "2";
    p.word = level->word;
    // The fields the layout leaves empty stay empty here too.
    const std::string expected_texts = c.expected;
    std::size_t field = 0;
    std::size_t begin = 0;
    // Must follow the same rule as the text count in placement_text; otherwise a count column
    // would be read as a text, or a text left out.
    const std::size_t texts = c.shape == kShapeFlat || c.cls == kClassFirstClass ? 3u : 2u;
    // Walks the expected line TAB by TAB. Fields 0 to 2 are number, container and word and are
    // skipped; the following ones become the texts. In the Standard Mail letters case of level 4,
    // field 3 gives "A" and field 4 gives "B". As the texts are taken from the expected line, the
    // comparison proves their place and number.
    for (std::size_t tab = 0; field < 3 + texts; ++field, begin = tab + 1) {
      tab = c.expected.find('\t', begin);
      if (field >= 3) p.texts[field - 3] = c.expected.substr(begin, tab - begin);
    }
    // Set for every class, although only Periodicals print it; a zone that slipped into another
    // class's line would break the comparison.
    p.zone = "3";
    p.column = level->column;
    p.pieces = 40;
    p.running_total = 900;
    // Also set for Periodicals, whose expected lines end with the running total and so show that
    // the flag is left out.
    p.scf = true;
    EXPECT_EQ(pave::placement_text(c.cls, c.shape, p), c.expected) << c.cls << " " << c.shape << " " << c.level;
  }
  // 12 lies just above the mapped levels 3 to 11, and 2 just below them.
  EXPECT_FALSE(pave::automation_line(12, false).has_value());  // non-automation packages have no line
  EXPECT_FALSE(pave::automation_line(2, false).has_value());
}

// Fills the placement by hand, because automation_line yields no route column. scf keeps its
// default of false.
TEST(PaveLines, StandardMailBlankFlagAndEmptyColumns) {
  pave::placement p;
  p.number = 1;
  p.container = "1";
  p.word = "CRD";
  p.texts[0] = "12208";
  p.texts[1] = "C001";
  p.column = pave::kColumnSmallRoute;
  p.pieces = 124;
  p.running_total = 124;
  // After the two texts the large route field is empty and 124 stands in the small route field;
  // four empty fields follow before the running total. The flag field is a blank, not missing, so
  // the line keeps its 13 fields.
  EXPECT_EQ(pave::placement_text(kClassStandard, kShapeLetter, p),
            printed("%d\t%c\tCRD\t%s\t%s\t\t%d\t\t\t\t\t%d\t%c\n", 1, '1', "12208", "C001", 124, 124, ' '));
}

}  // namespace
