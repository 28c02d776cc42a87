// The directionals and suffix of candidates of the exact searches against
// the input tokens their token usage took, on hand-set records.
#include "matching/delivery_scorers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/cass_log.h"
#include "matching/score_marks.h"
#include "matching/street_variants.h"
#include "matching/thread_record.h"

namespace {

constexpr int kPub28Exact = 1;  // PUB28_EXACT

// Input tokens: 0 the predirectional, 1 the name, 2 the suffix, 3 the
// postdirectional; each case gives their standard forms and which the
// token usage took.
struct DirectionalCase {
  const char* name;
  int method;
  const char* predir;  // of the candidate
  const char* suffix;
  const char* postdir;
  const char* input_predir;  // standard form of the token taken; null: none taken
  const char* input_suffix;
  const char* input_postdir;
  std::vector<int> penalties;  // the penalties charged, every one
  int points;
  const char* notes;
};

const DirectionalCase kCases[] = {
    {"AllAgree", kPub28Exact, "N", "ST", "W", "N", "ST", "W", {}, 0, ""},
    {"SuffixMissingInInput", kPub28Exact, "", "ST", "", nullptr, nullptr, nullptr, {50}, 5, "E"},
    {"SuffixMovedIntoNameByLeftShift", VARIANT_LEFT_SHIFT, "", "ST", "", nullptr, nullptr, nullptr, {48}, 2, "E"},
    {"SuffixJoinedToName", VARIANT_SUFFIX_JOINED, "", "ST", "", nullptr, nullptr, nullptr, {48}, 2, "E"},
    {"SuffixRespelt", VARIANT_SPELLING, "", "ST", "", nullptr, nullptr, nullptr, {48}, 2, "E"},
    {"OtherSuffix", kPub28Exact, "", "ST", "", nullptr, "AVE", nullptr, {51}, 5, "S"},
    {"InputSuffixTheCandidateLacks", kPub28Exact, "", "", "", nullptr, "ST", nullptr, {47}, 5, "E"},
    {"PredirMissingInInput", kPub28Exact, "N", "", "", nullptr, nullptr, nullptr, {42}, 5, "E"},
    {"PredirJoinedToName", VARIANT_DIRECTIONAL_WORD, "N", "", "", nullptr, nullptr, nullptr, {41}, 2, "E"},
    {"PostdirMissingInInput", kPub28Exact, "", "", "W", nullptr, nullptr, nullptr, {37}, 5, "E"},
    {"GridPostdirMissing", VARIANT_GRID, "", "", "W", nullptr, nullptr, nullptr, {38}, 2, "E"},
    {"InputPredirTheCandidateLacks", kPub28Exact, "", "", "", "N", nullptr, nullptr, {43}, 5, "E"},
    {"InputPostdirTheCandidateLacks", kPub28Exact, "", "", "", nullptr, nullptr, "W", {39}, 5, "E"},
    // One compass step apart: a changed pre-directional, no K5 stop; a
    // post-directional names another street (PARK AVE SW for PARK AVE S).
    {"AdjacentPredir", kPub28Exact, "N", "", "", "NE", nullptr, nullptr, {44}, 5, "P"},
    {"AdjacentPostdir", kPub28Exact, "", "", "S", nullptr, nullptr, "SW", {40}, 5, "PK5"},
    {"OppositePredir", kPub28Exact, "N", "", "", "S", nullptr, nullptr, {44}, 5, "PK5"},
    {"OppositePostdir", kPub28Exact, "", "", "W", nullptr, nullptr, "E", {40}, 5, "PK5"},
    {"BothDirectionalsChanged", kPub28Exact, "N", "", "W", "S", nullptr, "E", {44, 40}, 10, "PK5K5"},
    // The only directional of the input stands on the other side.
    {"PredirWrittenAfter", kPub28Exact, "N", "", "", nullptr, nullptr, "N", {35}, 2, "T"},
    {"PostdirWrittenBefore", kPub28Exact, "", "", "W", "W", nullptr, nullptr, {35}, 2, "T"},
    {"MovedAndChanged", kPub28Exact, "N", "", "", nullptr, nullptr, "NE", {35, 44}, 7, "TP"},
    // A grid word's standard form is empty: no directional comparison.
    {"GridWords", VARIANT_GRID, "N", "", "W", "", nullptr, "", {}, 0, ""},
    // One "E" for every element missing.
    {"TwoMissing", kPub28Exact, "N", "ST", "", nullptr, nullptr, nullptr, {42, 50}, 10, "E"},
};

class DirectionalsSuffix : public testing::TestWithParam<DirectionalCase> {};

// A four-token address with no penalty charged and no role taken yet;
// returns its role positions.
usage_positions& blank_four_token_address(thread_record& r) {
  reset_address(r);
  r.common.cass_log.penalty_total = 0;
  flags_clear();
  penalty_clear();
  r.analysis.token_count = 4;
  for (int t = 0; t < 4; ++t) r.tokens[t] = input_token{};
  r.search.positions = usage_positions{};
  return r.search.positions;
}

// The penalty bits the record has been charged, in ascending order.
std::vector<int> charged_penalties(const thread_record& r) {
  std::vector<int> charged;
  for (int n = 0; n < kCassPenaltyBits; ++n) {
    if ((r.common.cass_log.penalties.bytes[n / 8] & (1 << (n % 8))) != 0) charged.push_back(n);
  }
  return charged;
}

// Sets the input token `t` taken in role `position`, with its standard form.
void take(thread_record& r, std::int8_t& position, int t, const char* std_form) {
  if (std_form == nullptr) return;
  position = static_cast<std::int8_t>(t);
  std::snprintf(r.tokens[t].std_form, sizeof r.tokens[t].std_form, "%s", std_form);
}

TEST_P(DirectionalsSuffix, ChargesWhatDiffers) {
  const DirectionalCase& c = GetParam();
  thread_record& r = *current_record();
  usage_positions& p = blank_four_token_address(r);
  take(r, p.predir, 0, c.input_predir);
  take(r, p.suffix, 2, c.input_suffix);
  take(r, p.postdir, 3, c.input_postdir);
  phy_candidate rec{};
  rec.match_method = static_cast<std::uint8_t>(c.method);
  rec.first_name_token = rec.last_name_token = 1;
  std::strcpy(rec.a.predir, c.predir);
  std::strcpy(rec.a.suffix, c.suffix);
  std::strcpy(rec.a.postdir, c.postdir);

  directionals_suffix(r, rec.a, rec);

  std::vector<int> expected = c.penalties;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(charged_penalties(r), expected);
  EXPECT_EQ(r.common.cass_log.penalty_total, c.points);
  EXPECT_STREQ(rec.a.z4_notes, c.notes);
}

INSTANTIATE_TEST_SUITE_P(Candidates, DirectionalsSuffix, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A directional of the record that the input lacks while the input wrote
// another that no role took (the opposite side of the compass): a stop.
TEST(DirectionalsSuffixStop, UntakenDirectionalStandsAgainstTheRecords) {
  for (const bool written : {false, true}) {
    thread_record& r = *current_record();
    reset_address(r);
    flags_clear();
    penalty_clear();
    r.analysis.token_count = 3;
    r.analysis.delivery_last = 2;
    for (int t = 0; t < 3; ++t) r.tokens[t] = input_token{};
    usage_positions& p = r.search.positions;
    p = usage_positions{};
    p.taken[1] = p.taken[2] = 1;  // the name and the suffix
    if (written) r.tokens[0].word_flags = WORD_DIRECTIONAL;  // "E" before W 34TH ST's name
    phy_candidate rec{};
    rec.match_method = 1;
    rec.first_name_token = rec.last_name_token = 1;
    std::strcpy(rec.a.predir, "W");

    directionals_suffix(r, rec.a, rec);

    EXPECT_STREQ(rec.a.z4_notes, written ? "EK5" : "E") << written;
    EXPECT_EQ(address_flag(r, 50), written) << written;
  }
}

// Candidates of the key search: input token 0 before the name (token 2),
// token 3 after it; each case takes one of them as the directional.
struct AnalysisCase {
  const char* name;
  const char* predir;  // of the candidate
  const char* postdir;
  int input_predir;  // token taken; -1 none
  int input_postdir;
  std::vector<int> penalties;
  const char* notes;
  const char* written = nullptr;  // another directional one step away, taken as a variant
};

const AnalysisCase kAnalysisCases[] = {
    {"PredirBeforeTheName", "N", "", 0, -1, {}, ""},
    {"PostdirAfterTheName", "", "S", -1, 3, {}, ""},
    {"PredirWrittenAfterTheName", "N", "", 3, -1, {45}, "T"},
    {"PostdirWrittenBeforeTheName", "", "S", -1, 0, {36}, "T"},
    {"PostdirMissing", "", "S", -1, -1, {37}, "E"},
    {"PredirOneStepAway", "W", "", 0, -1, {44}, "P", "NW"},
    {"PostdirOneStepAwayIsAnotherStreet", "", "S", -1, 3, {40}, "PK5", "SW"},
};

class DirectionalsAlt : public testing::TestWithParam<AnalysisCase> {};

TEST_P(DirectionalsAlt, ChargesAShiftOnlyForTheOtherSide) {
  const AnalysisCase& c = GetParam();
  thread_record& r = *current_record();
  usage_positions& p = blank_four_token_address(r);
  r.analysis.delivery_last = 3;
  for (int t = 0; t < 4; ++t) p.taken[t] = 1;  // no untaken directional to take
  take(r, p.predir, c.input_predir, c.input_predir >= 0 ? c.predir : nullptr);
  take(r, p.postdir, c.input_postdir, c.input_postdir >= 0 ? c.postdir : nullptr);
  if (c.written != nullptr) {
    // The usage's later rounds store a directional one step away as -2 - token.
    std::int8_t& taken = c.input_predir >= 0 ? p.predir : p.postdir;
    std::snprintf(r.tokens[taken].std_form, sizeof r.tokens[taken].std_form, "%s", c.written);
    taken = static_cast<std::int8_t>(-2 - taken);
  }
  phy_candidate rec{};
  rec.match_method = 15;
  rec.first_name_token = rec.last_name_token = 2;
  std::strcpy(rec.a.predir, c.predir);
  std::strcpy(rec.a.postdir, c.postdir);

  directionals_alt(r, rec.a, rec);

  EXPECT_EQ(charged_penalties(r), c.penalties);
  EXPECT_STREQ(rec.a.z4_notes, c.notes);
}

INSTANTIATE_TEST_SUITE_P(Candidates, DirectionalsAlt, testing::ValuesIn(kAnalysisCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
