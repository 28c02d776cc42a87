// The kind span of a dual address, selected per kind, marked for a kind's
// search and read as the coded form, on hand-built delivery parts.
#include "matching/kind_span.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "matching/thread_record.h"
#include "matching/usage_cost.h"

namespace {

// Two forms of three tokens each: a street and a PO box, on one line or
// on two.
struct dual_part {
  int street_first;
  int pobox_first;
  bool two_lines;
  int delivery_last = 5;
};

void build(thread_record& r, const dual_part& d) {
  reset_address(r);
  for (int t = 0; t < 9; ++t) r.tokens[t] = input_token{};
  delivery_forms& f = r.analysis.forms;
  f.street_first = static_cast<std::int8_t>(d.street_first);
  f.street_last = static_cast<std::int8_t>(d.street_first + 2);
  f.pobox_first = static_cast<std::int8_t>(d.pobox_first);
  f.pobox_last = f.pobox_number = static_cast<std::int8_t>(d.pobox_first + 2);
  f.form_bits = KINDS_POBOX | KINDS_STREET;
  r.analysis.delivery_last = static_cast<std::int8_t>(d.delivery_last);
  r.analysis.token_count = 9;  // three tokens of the last line follow
  line_table& lines = r.lines;
  lines.line_count = 0;
  auto add_line = [&](int first, int last) {
    token_line& line = lines.lines[lines.line_count++];
    line = token_line{};
    line.first = static_cast<std::int8_t>(first);
    line.last = static_cast<std::int8_t>(last);
  };
  if (d.two_lines) {
    add_line(0, 2);
    add_line(3, 5);
  } else {
    add_line(0, 5);
  }
  add_line(6, 8);
  lines.lastline_line = static_cast<std::int8_t>(lines.line_count - 1);
}

struct span_case {
  const char* name;
  dual_part part;
  char letter;
  std::uint8_t mask;     // the kinds mask; 0: the street and the box
  int result;
  int first, last;       // the span after the call
  int failed;            // span_failed after the call (it starts at 1)
};

constexpr std::uint8_t kStreetWithBox = KINDS_STREET | KINDS_STREET_BOX;

const span_case kSpans[] = {
    // The street's span is the box after it, to the end of the delivery part.
    {"StreetBeforeBox", {0, 3, false}, TYPE_STREET, 0, 1, 3, 5, 0},
    // The box's span is the street before it, up to the box.
    {"BoxAfterStreet", {0, 3, false}, TYPE_POBOX, 0, 1, 0, 2, 0},
    {"StreetAfterBox", {3, 0, true}, TYPE_STREET, 0, 1, 0, 2, 0},
    {"BoxBeforeStreet", {3, 0, true}, TYPE_POBOX, 0, 1, 3, 5, 0},
    // A kind the mask does not hold changes nothing.
    {"KindNotInMask", {0, 3, false}, TYPE_ROUTE, 0, 0, -1, -1, 1},
    {"MilitaryHasNoKind", {0, 3, false}, TYPE_MILITARY, 0, 0, -1, -1, 1},
    // A street with a box word beside it has no second form.
    {"NoOtherForm", {0, 3, false}, TYPE_STREET, kStreetWithBox, 0, -1, -1, 1},
    // The other form begins past the delivery part (the city took it).
    {"OtherFormPastDeliveryPart", {0, 3, false, 2}, TYPE_STREET, 0, 0, -1, -1, 1},
};

class SelectKindSpan : public testing::TestWithParam<span_case> {};

TEST_P(SelectKindSpan, SetsTheSpanOfTheOtherForm) {
  const span_case& c = GetParam();
  thread_record& r = *current_record();
  build(r, c.part);
  if (c.mask != 0) r.analysis.forms.form_bits = c.mask;
  r.analysis.span_failed = 1;
  EXPECT_EQ(select_kind_span(r, c.letter), c.result);
  EXPECT_EQ(r.analysis.kind_span_first, c.first);
  EXPECT_EQ(r.analysis.kind_span_last, c.last);
  EXPECT_EQ(r.analysis.span_failed, c.failed);
}

INSTANTIATE_TEST_SUITE_P(DualAddresses, SelectKindSpan, testing::ValuesIn(kSpans),
                         [](const auto& i) { return std::string(i.param.name); });

// A failed span stays failed through a kind the mask does not hold, and a
// span found later clears it.
TEST(SelectKindSpan, FailureLastsUntilASpanIsFound) {
  thread_record& r = *current_record();
  build(r, {0, 3, false, 2});
  EXPECT_EQ(select_kind_span(r, TYPE_STREET), 0);
  EXPECT_EQ(select_kind_span(r, TYPE_GD), 0);
  EXPECT_EQ(r.analysis.span_failed, 1);
  r.analysis.delivery_last = 5;
  EXPECT_EQ(select_kind_span(r, TYPE_STREET), 1);
  EXPECT_EQ(r.analysis.span_failed, 0);
}

// The search of a kind takes the other form's tokens as the dual exemption;
// its own tokens stay for its candidates.
TEST(MarkKindSpan, ExemptsTheOtherForm) {
  thread_record& r = *current_record();
  build(r, {0, 3, false});
  mark_kind_span(r, TYPE_STREET);
  for (int t = 0; t <= 5; ++t) {
    const bool span = t >= 3;
    EXPECT_EQ(r.search.positions.taken[t], span ? TAKEN_DUAL_EXEMPTION : 0) << t;
    EXPECT_EQ(r.tokens[t].rel_score, span ? -90 : 0) << t;
  }
  EXPECT_EQ(r.analysis.kind_letter, TYPE_STREET);
}

TEST(MarkKindSpan, NothingWithoutKinds) {
  thread_record& r = *current_record();
  build(r, {0, 3, false});
  r.analysis.forms.form_bits = kStreetWithBox;
  mark_kind_span(r, TYPE_STREET);
  for (int t = 0; t <= 5; ++t) EXPECT_EQ(r.search.positions.taken[t], 0) << t;
}

TEST(SpanText, JoinsTheSpanTokens) {
  thread_record& r = *current_record();
  build(r, {0, 3, false});
  const char* texts[] = {"101", "MAIN", "ST", "PO", "BOX", "77"};
  for (int t = 0; t < 6; ++t) std::snprintf(r.tokens[t].text, sizeof r.tokens[t].text, "%s", texts[t]);
  char out[64] = "old";
  span_text(r, out, sizeof out);
  EXPECT_STREQ(out, "");
  ASSERT_EQ(select_kind_span(r, TYPE_STREET), 1);
  span_text(r, out, sizeof out);
  EXPECT_STREQ(out, "PO BOX 77");
  ASSERT_EQ(select_kind_span(r, TYPE_POBOX), 1);
  span_text(r, out, sizeof out);
  EXPECT_STREQ(out, "101 MAIN ST");
}

// Of two forms on two lines the lower one is coded; on one line both are
// searched.
struct coded_case {
  const char* name;
  dual_part part;
  bool street, pobox;
};
const coded_case kCoded[] = {
    {"OneLineBoth", {0, 3, false}, true, true},
    {"BoxBelowStreet", {0, 3, true}, false, true},
    {"StreetBelowBox", {3, 0, true}, true, false},
};

class KindIsCoded : public testing::TestWithParam<coded_case> {};

TEST_P(KindIsCoded, OnTheLowerLine) {
  const coded_case& c = GetParam();
  thread_record& r = *current_record();
  build(r, c.part);
  EXPECT_EQ(kind_is_coded(r, TYPE_STREET), c.street);
  EXPECT_EQ(kind_is_coded(r, TYPE_POBOX), c.pobox);
  EXPECT_TRUE(kind_is_coded(r, TYPE_ROUTE));  // no form of that kind
}

INSTANTIATE_TEST_SUITE_P(DualAddresses, KindIsCoded, testing::ValuesIn(kCoded),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
