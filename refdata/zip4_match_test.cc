// One record of a text range against one number: whether it admits the
// number, and the form in which the number comes back.
#include "refdata/zip4_match.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct text_range_case {
  const char* name;
  const char* low;
  const char* high;
  const char* number;
  bool admitted;
  const char* written;  // the entry's text after the match
};

// "N-01".."N-99" is how hyphenated numbers are written: the low with a
// leading '0', the high without; a number takes the form that the range
// writes for it, and DPV knows the point only by that form.
constexpr text_range_case kTextRangeCases[] = {
    {"TwoDigitsKeepTheirForm", "7-01", "7-99", "7-17", true, "7-17"},
    {"OneDigitTakesTheLowsZero", "7-01", "7-99", "7-5", true, "7-05"},
    {"ASurplusZeroIsDropped", "7-01", "7-99", "7-017", true, "7-17"},
    {"ZeroFormWithinItsWidth", "7-01", "7-99", "7-09", true, "7-09"},
    {"BothBoundsWithZero", "37-01", "37-09", "37-5", true, "37-05"},
    {"BothBoundsPlain", "12-1", "12-9", "12-05", true, "12-5"},
    {"OtherSeparator", "7-01", "7-99", "7/17", true, "7-17"},
    {"OtherLeadingSegment", "7-01", "7-99", "8-17", false, "8-17"},
};

class Zip4TextRange : public testing::TestWithParam<text_range_case> {};

TEST_P(Zip4TextRange, AdmitsInTheRangesForm) {
  const text_range_case& c = GetParam();
  zip4_record r;
  r.text = true;
  std::snprintf(r.low, sizeof r.low, "%s", c.low);
  std::snprintf(r.high, sizeof r.high, "%s", c.high);
  std::snprintf(r.route, sizeof r.route, "C001");
  r.addon_low = r.addon_high = 1003;
  zip4_range_forms forms;
  zip4_classify_range(r, &forms);
  zip4_query q;
  q.record_type = 'S';
  zip4_number_entry e;
  zip4_make_entry(c.number, &e);
  const int m = zip4_record_match(q, r, forms, 1, "", &e);
  EXPECT_EQ(m == kZip4CountedMatch, c.admitted);
  EXPECT_STREQ(e.text, c.written);
  if (c.admitted) {
    ASSERT_EQ(e.hit_count, 1);
    EXPECT_STREQ(e.hits[0].addon, "1003");
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, Zip4TextRange, testing::ValuesIn(kTextRangeCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
