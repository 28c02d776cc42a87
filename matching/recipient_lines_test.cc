// Recipient lines beside the delivery line, on hand-built token lines:
// which lines are recipients, which becomes the firm line, and that their
// tokens are taken for the searches.
#include "matching/recipient_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "matching/thread_record.h"
#include "matching/usage_cost.h"

namespace {

// One word: its text, its number kind and its word flags.
struct word {
  const char* text;
  std::int8_t kind = KIND_NONE;
  std::uint8_t flags = 0;
};

using line = std::vector<word>;

const word kNumber{"350", KIND_DIGITS};

// Builds the lines before the last line, then the last line "NY".
void build(thread_record& r, const std::vector<line>& lines) {
  reset_address(r);
  r.firm_line[0] = '\0';
  int t = 0;
  line_table& table = r.lines;
  table.line_count = 0;
  for (const line& l : lines) {
    token_line& tl = table.lines[table.line_count++];
    tl = token_line{};
    tl.first = static_cast<std::int8_t>(t);
    for (const word& w : l) {
      r.tokens[t] = input_token{};
      std::snprintf(r.tokens[t].text, sizeof r.tokens[t].text, "%s", w.text);
      r.tokens[t].kind = w.kind;
      r.tokens[t].word_flags = w.flags;
      ++t;
    }
    tl.last = static_cast<std::int8_t>(t - 1);
  }
  r.analysis.delivery_last = static_cast<std::int8_t>(t - 1);
  token_line& last = table.lines[table.line_count];
  last = token_line{};
  last.first = last.last = static_cast<std::int8_t>(t);
  last.role = ROLE_LAST_LINE;
  table.lastline_line = static_cast<std::int8_t>(table.line_count++);
  std::snprintf(r.tokens[t].text, sizeof r.tokens[t].text, "NY");
  r.analysis.token_count = static_cast<std::uint8_t>(t + 1);
}

struct recipient_case {
  const char* name;
  std::vector<line> lines;
  bool puerto_rico;
  std::vector<std::uint8_t> roles;  // of the lines before the last line
  const char* firm_line;
};

const line kStreet{kNumber, {"W"}, {"34TH", KIND_ORDINAL}, {"ST"}};
const line kFirm{{"SMITH"}, {"ACCOUNTING"}, {"INC"}};
const line kAttention{{"ATTN"}, {"JOHN"}, {"DOE"}};
const line kUnit{{"STE", KIND_NONE, WORD_UNIT}, {"4502", KIND_DIGITS}};
const line kBuilding{{"BLDG", KIND_NONE, WORD_UNIT}, {"A", KIND_SHORT_WORD}};

const recipient_case kCases[] = {
    {"FirmAbove", {kFirm, kStreet}, false, {ROLE_RECIPIENT, ROLE_NONE}, "SMITH ACCOUNTING INC"},
    {"FirmBelow", {kStreet, kFirm}, false, {ROLE_NONE, ROLE_RECIPIENT}, "SMITH ACCOUNTING INC"},
    // An attention line names a person: no firm, but no delivery line either.
    {"AttentionAbove", {kAttention, kStreet}, false, {ROLE_RECIPIENT, ROLE_NONE}, ""},
    {"FirmAfterAttention", {kAttention, kFirm, kStreet}, false, {ROLE_RECIPIENT, ROLE_RECIPIENT, ROLE_NONE},
     "SMITH ACCOUNTING INC"},
    // A unit line is the delivery line's secondary, with or without a number.
    {"UnitAbove", {kUnit, kStreet}, false, {ROLE_NONE, ROLE_NONE}, ""},
    {"BuildingLetterAbove", {kBuilding, kStreet}, false, {ROLE_NONE, ROLE_NONE}, ""},
    // A line ending with a suffix below a line with a number continues
    // that street.
    {"StreetContinued", {{kNumber, {"MARTIN"}, {"LUTHER"}}, {{"KING"}, {"BLVD", KIND_NONE, WORD_SUFFIX}}}, false,
     {ROLE_NONE, ROLE_NONE}, ""},
    {"SuffixEndedFirmAbove", {{{"CIVIC"}, {"PLAZA", KIND_NONE, WORD_SUFFIX}}, kStreet}, false,
     {ROLE_RECIPIENT, ROLE_NONE}, "CIVIC PLAZA"},
    // Without any delivery form the words may be the street itself.
    {"NoDeliveryLine", {kFirm}, false, {ROLE_NONE}, ""},
    // In Puerto Rico such a line names an urbanization.
    {"PuertoRico", {kFirm, kStreet}, true, {ROLE_NONE, ROLE_NONE}, ""},
};

class RecipientLines : public testing::TestWithParam<recipient_case> {};

TEST_P(RecipientLines, BesideTheDeliveryLine) {
  const recipient_case& c = GetParam();
  thread_record& r = *current_record();
  build(r, c.lines);
  r.common.puerto_rico = c.puerto_rico ? 1 : 0;
  int count = 0;
  for (std::uint8_t role : c.roles) count += role == ROLE_RECIPIENT ? 1 : 0;
  EXPECT_EQ(mark_recipient_lines(r), count);
  r.common.puerto_rico = 0;
  for (std::size_t i = 0; i < c.roles.size(); ++i) EXPECT_EQ(r.lines.lines[i].role, c.roles[i]) << i;
  EXPECT_STREQ(r.firm_line, c.firm_line);
}

INSTANTIATE_TEST_SUITE_P(Lines, RecipientLines, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The searches take the recipient tokens once; a token that the kind span
// of a dual address exempts keeps its exemption (no overlap).
TEST(RecipientLines, TakenOnceForTheSearches) {
  thread_record& r = *current_record();
  build(r, {kFirm, kStreet});
  ASSERT_EQ(mark_recipient_lines(r), 1);
  r.search.positions = usage_positions{};
  r.search.positions.taken[1] = TAKEN_DUAL_EXEMPTION;
  take_recipient_lines(r);
  EXPECT_EQ(r.search.positions.taken[0], 1);
  EXPECT_EQ(r.search.positions.taken[1], TAKEN_DUAL_EXEMPTION);
  EXPECT_EQ(r.search.positions.taken[2], 1);
  for (int t = 3; t <= 6; ++t) EXPECT_EQ(r.search.positions.taken[t], 0) << t;
}

}  // namespace
