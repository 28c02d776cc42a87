// The cost of the delivery tokens a candidate leaves untaken, one case per
// kind of token, per abort and per exemption.
#include "matching/usage_cost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "matching/thread_record.h"

namespace {

// A delivery token: a name word (with its marks), a number or another word.
struct Token {
  bool name_word;
  std::uint8_t marks;
  std::int8_t kind;
  std::uint8_t taken;
  bool suffix_word = false;
};

constexpr Token kName = {true, 0, KIND_NONE, 0};
constexpr Token kMarker = {true, MARK_NUMBER, KIND_NONE, 0};
constexpr Token kCityPrefix = {true, MARK_CITY_PREFIX, KIND_NONE, 0};
constexpr Token kNumber = {false, 0, KIND_DIGITS, 0};
constexpr Token kShortWord = {false, 0, KIND_SHORT_WORD, 0};
constexpr Token kUsed = {true, 0, KIND_NONE, 1};
constexpr Token kUsedTwice = {false, 0, KIND_DIGITS, 2};
constexpr Token kDualExempt = {false, 0, KIND_DIGITS, 166};
constexpr Token kSuffixWord = {false, 0, KIND_NONE, 0, true};

struct CostCase {
  const char* name;
  std::vector<Token> tokens;
  int dual_token;
  int cost;
  bool allow = true;  // the exemptions allowed
  const char* candidate_suffix = "";
  int last_name_token = -1;
  int substitution = -1;  // the suffix substitution position that must result
};

const CostCase kCases[] = {
    {"AllTakenCostNothing", {kUsed, kUsed}, -1, 0},
    {"UnusedNameWordCosts10", {kUsed, kName}, -1, 10},
    {"NumberMarkerIsNoise", {kUsed, kMarker}, -1, 0},
    {"CityPrefixIsNoise", {kUsed, kCityPrefix}, -1, 0},
    {"UnusedNumberAborts", {kUsed, kNumber}, -1, USAGE_COST_ABORT_UNUSED},
    {"OtherTokenCosts4", {kUsed, kShortWord, kShortWord}, -1, 8},
    {"TwoNamesPast15Abort", {kName, kName}, -1, USAGE_COST_ABORT_UNUSED},
    {"NameAndOtherStay14", {kName, kShortWord}, -1, 14},
    {"TokenTakenTwiceIsOverlap", {kUsedTwice, kUsed}, -1, USAGE_COST_ABORT_OVERLAP},
    {"DualExemptionIsNoOverlap", {kDualExempt, kUsed}, -1, 0},
    {"UntakenDualTokenCostsNothing", {kUsed, kNumber}, 1, 0},
    {"DualTokenCostsWithoutExemptions", {kUsed, kNumber}, 1, USAGE_COST_ABORT_UNUSED, false},
    // A suffix word right after the name stands for the candidate's suffix.
    {"SuffixAfterNameIsSubstituted", {kUsed, kUsed, kSuffixWord}, -1, 0, true, "AVE", 1, 2},
    {"SuffixNotAfterNameCosts", {kUsed, kSuffixWord, kUsed}, -1, 4, true, "AVE", 2, -1},
    {"NoSubstitutionWithoutCandidateSuffix", {kUsed, kUsed, kSuffixWord}, -1, 4, true, "", 1, -1},
    {"NoSubstitutionWithoutExemptions", {kUsed, kUsed, kSuffixWord}, -1, 4, false, "AVE", 1, -1},
};

class DualExemptions : public testing::TestWithParam<CostCase> {};

TEST_P(DualExemptions, OfTheDeliveryTokens) {
  const CostCase& c = GetParam();
  thread_record& r = *current_record();
  reset_address(r);
  const int count = static_cast<int>(c.tokens.size());
  for (int t = 0; t < count; ++t) {
    r.tokens[t] = input_token{};
    r.tokens[t].name_word = c.tokens[t].name_word;
    r.tokens[t].mark_flags = c.tokens[t].marks;
    r.tokens[t].kind = c.tokens[t].kind;
    r.search.positions.taken[t] = c.tokens[t].taken;
    if (c.tokens[t].suffix_word) r.tokens[t].word_flags = WORD_SUFFIX;
  }
  // A last-line token after the delivery part never counts.
  r.tokens[count] = input_token{};
  r.tokens[count].kind = KIND_DIGITS;
  r.analysis.delivery_last = static_cast<std::int8_t>(count - 1);
  r.search.positions.dual_token = static_cast<std::int8_t>(c.dual_token);
  phy_candidate candidate{};
  candidate.urb_entry = -1;
  candidate.last_name_token = static_cast<std::int8_t>(c.last_name_token);
  std::snprintf(candidate.a.suffix, sizeof candidate.a.suffix, "%s", c.candidate_suffix);
  EXPECT_EQ(dual_exemptions(r, candidate, c.allow), c.cost);
  EXPECT_EQ(r.search.positions.suffix_substitution, c.substitution);
  if (c.substitution >= 0) {
    EXPECT_EQ(r.search.positions.taken[c.substitution], 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Tokens, DualExemptions, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The usage summary of a delivery part with two kinds names the tokens of
// the kind span that the dual exemption took (counted from 1).
struct SummaryCase {
  const char* name;
  std::uint8_t kinds;
  int span_first, span_last;  // -1: no span
  const char* summary;        // the last item of the note text
};

const SummaryCase kSummaries[] = {
    {"NoKinds", 0, -1, -1, " NEVER(0) ONCE(1) MULTIPLE(0)"},
    {"OneSpanToken", KINDS_POBOX | KINDS_STREET, 1, 1, " NEVER(0) ONCE(1) MULTIPLE(0) DUAL-EXEMPTION(1 @ 2)"},
    {"SpanOfThree", KINDS_POBOX | KINDS_STREET, 1, 3, " NEVER(0) ONCE(1) MULTIPLE(0) DUAL-EXEMPTIONS(3 @ 2-4)"},
    // A street with a box word beside it has no second kind.
    {"StreetWithBoxWord", KINDS_STREET | KINDS_STREET_BOX, 1, 3, " NEVER(0) ONCE(1) MULTIPLE(0)"},
};

class DualExemptionSummary : public testing::TestWithParam<SummaryCase> {};

TEST_P(DualExemptionSummary, NamesTheSpan) {
  const SummaryCase& c = GetParam();
  thread_record& r = *current_record();
  reset_address(r);
  const int last = c.span_last >= 0 ? c.span_last : 0;
  for (int t = 0; t <= last + 1; ++t) {
    r.tokens[t] = input_token{};
    r.search.positions.taken[t] = t == 0 ? 1 : (t <= last ? TAKEN_DUAL_EXEMPTION : 0);
  }
  r.analysis.delivery_last = static_cast<std::int8_t>(last);
  r.analysis.forms.form_bits = c.kinds;
  r.analysis.kind_span_first = static_cast<std::int8_t>(c.span_first);
  r.analysis.kind_span_last = static_cast<std::int8_t>(c.span_last);
  phy_candidate candidate{};
  candidate.urb_entry = -1;
  candidate.first_name_token = candidate.last_name_token = -1;
  char note[512] = {};
  candidate.a.note_text = note;
  candidate.a.note_end = note;
  candidate.a.note_text_size = sizeof note;
  EXPECT_EQ(dual_exemptions(r, candidate, true), 0);
  const std::string text(note);
  const std::size_t item = text.rfind("\x1E\x1D");
  ASSERT_NE(item, std::string::npos) << text;
  EXPECT_EQ(text.substr(item + 2), c.summary);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DualExemptionSummary, testing::ValuesIn(kSummaries),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
