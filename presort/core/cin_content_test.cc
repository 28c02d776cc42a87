// The content identifier table: every row against a golden listing, the
// extra-text rules, the news rows and CINs outside the table.
#include "presort/core/cin_content.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

// One line per CIN: "CIN:content:last" for no extra, for the route extra
// "C001" and for the extra "S".
std::string listing() {
  // Each line carries three content and last pairs. The one for 243 reads "243:FCM LTR BC
  // SCHEME:AUTO:FCM LTR BC SCHEME C001:C001:FCM LTR BC SCHEME:S".
  std::string text;
  for (const cin_row& row : cin_content()) {
    text += std::to_string(row.cin);
    for (const char* extra : {"", "C001", "S"}) {
      // Line of travel is off throughout, so the alternate text of 557 does not show up in the
      // listing; a rule case covers it.
      const cin_label_text label = cin_label(row, extra, false);
      text += ":" + label.content + ":" + label.last;
    }
    text += "\n";
  }
  return text;
}

// The row count is checked on its own, so an added or dropped row is reported as a number beside
// the long text difference. A change to the table needs both the count and the golden file
// updated.
TEST(CinContent, EveryRowMatchesTheGoldenListing) {
  EXPECT_EQ(cin_content().size(), 101u);
  EXPECT_EQ(listing(), nuvtest::read_file(nuvtest::source_dir() + "/presort/core/testdata/cin_content.golden"));
}

struct rule_case {
  const char* name;
  int cin;
  const char* extra;
  bool line_of_travel;
  const char* content;
  const char* last;
};

// The first field becomes part of the test's name, so it must be unique and may hold only letters,
// digits and underscores.
constexpr rule_case kRuleCases[] = {
    {"route_appends_the_route", 370, "C012", false, "PER LTRS WSH C012", "C012"},
    {"route_without_extra_is_auto", 370, "", false, "PER LTRS WSH", "AUTO"},
    {"route_scheme_marker_not_appended", 243, "S", false, "FCM LTR BC SCHEME", "S"},
    {"standard_walk_sequence", 557, "R004", false, "STD LTR BC WSH R004", "R004"},
    {"standard_line_of_travel", 557, "R004", true, "STD LTR BC LOT R004", "R004"},
    {"line_of_travel_only_where_a_row_has_it", 588, "C001", true, "STD FLTS ECRWSH C001", "C001"},
    {"scheme_row_takes_its_second_line", 372, "S", false, "PER FLTS 5D SCH BC", "AUTO"},
    {"scheme_row_without_extra", 372, "", false, "PER FLTS 5D BC", "AUTO"},
    {"scheme_row_other_extra", 372, "N", false, "PER FLTS 5D BC", "AUTO"},
    {"scheme_row_uncoded", 478, "S", false, "NEWS FLT 5D SCH NON BC", ""},
    {"walk_row_with_extra_is_empty", 381, "N", false, "PER FLTS WKG W FCM", ""},
    {"walk_row_without_extra_is_auto", 481, "", false, "NEWS FLTS WKG W FCM", "AUTO"},
    {"plain_row_ignores_extra", 242, "C001", false, "FCM LTR 5D BC", "AUTO"},
    {"plain_uncoded_row", 260, "", false, "FCM LTR MACH WKG", ""},
};

class CinRule : public testing::TestWithParam<rule_case> {};

TEST_P(CinRule, ContentAndLastField) {
  const rule_case& c = GetParam();
  const cin_row* row = find_cin(c.cin);
  // Has to be an ASSERT: the row is dereferenced next, and an EXPECT would carry on with a null
  // pointer.
  ASSERT_NE(row, nullptr);
  const cin_label_text label = cin_label(*row, c.extra, c.line_of_travel);
  EXPECT_EQ(label.content, c.content);
  EXPECT_EQ(label.last, c.last);
}

INSTANTIATE_TEST_SUITE_P(Rules, CinRule, testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CinContent, NewsRowsAreThePeriodicalsRowsWithNews) {
  int pairs = 0;
  for (const cin_row& row : cin_content()) {
    if (row.cin < 341 || row.cin > 388) continue;
    const cin_row* news = find_cin(row.cin + 100);
    ASSERT_NE(news, nullptr) << row.cin;
    // Skips the three letters of "PER" and puts "NEWS" in front, so "PER LTRS CR" becomes "NEWS
    // LTRS CR". A missing alternate maps to an empty string, which matches a missing one on the
    // news side.
    const auto news_text = [](const char* text) {
      return text == nullptr ? std::string() : "NEWS" + std::string(text + 3);
    };
    EXPECT_EQ(news->content, news_text(row.content)) << row.cin;
    EXPECT_EQ(news->alternate == nullptr ? std::string() : std::string(news->alternate), news_text(row.alternate));
    EXPECT_EQ(news->barcoded, row.barcoded) << row.cin;
    EXPECT_EQ(news->rule, row.rule) << row.cin;
    ++pairs;
  }
  // Guards against a loop that passes because it compared too few rows.
  EXPECT_EQ(pairs, 30);
}

TEST(CinContent, CinsOutsideTheTableHaveNoRow) {
  // The numbers lie below the first row, in gaps such as 247, and above the last row.
  for (int cin : {0, -1, 240, 243 + 1000, 247, 340, 490, 530, 590, 999}) EXPECT_EQ(find_cin(cin), nullptr) << cin;
  // Compares addresses, so the lookup must return the table's own row and not an equal copy.
  for (const cin_row& row : cin_content()) EXPECT_EQ(find_cin(row.cin), &row);
}

}  // namespace
