// The tag labels' texts through the hand-made labeling tables.
#include "presort/core/label_texts.h"

#include <gtest/gtest.h>

#include "common/bounded_text.h"
#include "presort/core/labeling_tables.h"
#include "tests/support/test_support.h"

namespace {

PIECE piece(const char* zip5) {
  PIECE p{};
  bounded_text(p.zip5, sizeof p.zip5).append(zip5);
  return p;
}

TEST(LabelTexts, EachDestinationKind) {
  labeling_tables tables;
  ASSERT_EQ(load_labeling_tables(nuvtest::source_dir() + "/presort/core/testdata/labeling", tables), 0);
  const label_lookups lookups = labeling_label_lookups(tables, labeling_columns_for_class(0), "12001", false);
  const struct {
    label_destination kind;
    const char* zip5;
    const char* text;
  } cases[] = {
      {label_destination::three_digit, "12101", "ALBANY NY 121"},
      {label_destination::adc, "07001", "ADC DV DANIELS NJ 07099"},
      {label_destination::adc, "12101", "ADC ALBANY NY 120"},
      {label_destination::origin_l201a, "10001", "ADC DV DANIELS NJ 07099"},
      {label_destination::origin_mixed, "10001", "MXD DV DANIELS NJ 07099"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lookups.destination(c.kind, piece(c.zip5)), c.text) << int(c.kind) << " " << c.zip5;
  }
  EXPECT_EQ(lookups.scheme_marker(piece("10001")), "S");
  EXPECT_EQ(lookups.scheme_marker(piece("12101")), "");
}

// An entry prefix without an L201A line has no origin line, never another
// origin's; its mixed containers go to the entry ZIP's mixed ADC of the
// run's shape instead of being labelled without a destination.
TEST(LabelTexts, OriginWithoutL201aLineTakesTheMixedAdc) {
  labeling_tables tables;
  ASSERT_EQ(load_labeling_tables(nuvtest::source_dir() + "/presort/core/testdata/labeling", tables), 0);
  const struct {
    bool flats;
    const char* mixed;
  } cases[] = {{false, "MXD NEW YORK NY 100"}, {true, "MXD ALBANY NY 120"}};
  for (const auto& c : cases) {
    const label_lookups lookups = labeling_label_lookups(tables, labeling_columns_for_class(0), "10101", c.flats);
    EXPECT_EQ(lookups.destination(label_destination::origin_l201a, piece("10001")), "");
    EXPECT_EQ(lookups.destination(label_destination::origin_mixed, piece("10001")), c.mixed) << c.flats;
  }
}

}  // namespace
