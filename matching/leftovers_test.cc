// Leftover words after a PO box or route form, on hand-built delivery
// parts: the flag that starts them, the words taken, the runs collected.
#include "matching/leftovers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "matching/thread_record.h"

namespace {

// A delivery token: its text, whether it may be part of a name, whether a
// search took it, whether it ends its line.
struct tok {
  const char* text;
  bool name;
  bool used;
  bool ends_line = false;
};

// Builds the delivery part (the last line follows as one more token).
void build(thread_record& r, const std::vector<tok>& tokens, std::uint8_t form_bits = 0) {
  reset_address(r);
  const int n = static_cast<int>(tokens.size());
  for (int t = 0; t <= n; ++t) {
    input_token& in = r.tokens[t];
    in = input_token{};
    const tok& c = t < n ? tokens[t] : tok{"NY", false, false, true};
    std::snprintf(in.text, sizeof in.text, "%s", c.text);
    in.name_word = c.name ? 1 : 0;
    in.line_first = t == 0 || (t > 0 && tokens[t - 1].ends_line) || t == n ? 1 : 0;
    in.line_last = c.ends_line || t == n - 1 || t == n ? 1 : 0;
    r.search.positions.taken[t] = c.used ? 1 : 0;
  }
  r.analysis.token_count = static_cast<std::uint8_t>(n + 1);
  r.analysis.delivery_last = static_cast<std::int8_t>(n - 1);
  r.analysis.forms.form_bits = form_bits;
  r.search.record_type.leftover_text[0] = '\0';
}

struct flag_case {
  const char* name;
  std::vector<tok> tokens;
  int form_last;
  std::uint8_t form_bits;
  int flag;
};

const tok kPo{"PO", false, true}, kBox{"BOX", false, true}, kNumber{"77", false, true};
const tok kSte{"STE", false, false}, kFive{"5", false, false};

const flag_case kFlags[] = {
    {"WordsAfterTheBox", {kPo, kBox, kNumber, kSte, kFive}, 2, 0, 1},
    {"BoxEndsItsLine", {kPo, kBox, {"77", false, true, true}, kSte, kFive}, 2, 0, 0},
    // The one word after it is the last delivery token.
    {"OnlyTheLastTokenFollows", {kPo, kBox, kNumber, kFive}, 2, 0, 0},
    // Beside a second form the words are that form's.
    {"DualAddress", {kPo, kBox, kNumber, kSte, kFive}, 2, KINDS_POBOX | KINDS_STREET, 0},
};

class LeftoverFlag : public testing::TestWithParam<flag_case> {};

TEST_P(LeftoverFlag, WhenWordsFollowTheFormAlone) {
  const flag_case& c = GetParam();
  thread_record& r = *current_record();
  build(r, c.tokens, c.form_bits);
  EXPECT_EQ(leftover_flag(r, c.form_last), c.flag);
  EXPECT_EQ(r.search.record_type.leftover_flag, c.flag);
}

INSTANTIATE_TEST_SUITE_P(Forms, LeftoverFlag, testing::ValuesIn(kFlags),
                         [](const auto& i) { return std::string(i.param.name); });

struct words_case {
  const char* name;
  std::vector<tok> tokens;
  int k;
  bool puerto_rico;
  const char* text;         // the leftover text after
  std::vector<int> taken;   // taken counts of the tokens after
};

const words_case kWords[] = {
    {"UnitAfterBox", {kPo, kBox, kNumber, kSte, kFive}, 3, false, "STE 5", {1, 1, 1, 1, 1}},
    {"NameWordIsNoLeftover", {kPo, kBox, kNumber, {"SMITH", true, false}, kFive}, 3, false, "", {1, 1, 1, 0, 0}},
    {"UsedWordKeepsTheRun", {kPo, kBox, kNumber, kSte, {"5", false, true}}, 3, false, "", {1, 1, 1, 0, 1}},
    {"LastDeliveryTokenIsNoStart", {kPo, kBox, kNumber, kSte, kFive}, 4, false, "", {1, 1, 1, 0, 0}},
    // In Puerto Rico the runs are collected too: here the only run
    // without a used token after a name word.
    {"PuertoRicoCollectsTheOnlyFreeRun", {kPo, kBox, kNumber, {"LAS", true, false}, kSte, kFive}, 3, true,
     "STE 5", {1, 1, 1, 0, 1, 1}},
};

class LeftoverWords : public testing::TestWithParam<words_case> {};

TEST_P(LeftoverWords, TakesTheRunAfterTheForm) {
  const words_case& c = GetParam();
  thread_record& r = *current_record();
  build(r, c.tokens);
  r.common.puerto_rico = c.puerto_rico ? 1 : 0;
  leftover_words(r, c.k);
  r.common.puerto_rico = 0;
  EXPECT_STREQ(r.search.record_type.leftover_text, c.text);
  for (std::size_t t = 0; t < c.taken.size(); ++t) EXPECT_EQ(r.search.positions.taken[t], c.taken[t]) << t;
}

INSTANTIATE_TEST_SUITE_P(Forms, LeftoverWords, testing::ValuesIn(kWords),
                         [](const auto& i) { return std::string(i.param.name); });

// Two free runs are collected only when the second ends the delivery part
// with a word that is no name word; three never.
struct collect_case {
  const char* name;
  std::vector<tok> tokens;
  const char* text;
};
const tok kName{"LAS", true, false};
const collect_case kCollect[] = {
    {"SecondRunEndsThePart", {kSte, kFive, kName, {"B", false, false}}, "STE 5"},
    {"SecondRunEndsBeforeAName", {kSte, kName, {"B", false, false}, kName}, ""},
    {"ThreeRunsNothing", {kSte, kName, kFive, kName, {"B", false, false}}, ""},
};

class CollectLeftovers : public testing::TestWithParam<collect_case> {};

TEST_P(CollectLeftovers, TheFirstFreeRun) {
  const collect_case& c = GetParam();
  thread_record& r = *current_record();
  build(r, c.tokens);
  collect_leftovers(r);
  EXPECT_STREQ(r.search.record_type.leftover_text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Runs, CollectLeftovers, testing::ValuesIn(kCollect),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
