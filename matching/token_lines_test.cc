// Token ranges: the line of a token, its first token, the end of a run.
#include "matching/token_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/match_testing.h"

namespace {

// Lines: 0-2 "123 MAIN ST", 3-4 "APT 5", 5-7 "ANYTOWN NY 12345"; the city
// is taken from the tokens, so the delivery part ends at token 4.
class TokenLines : public testing::Test {
 protected:
  void SetUp() override { r = &matchtest::match("123 MAIN ST::APT 5::ANYTOWN NY 12345"); }
  const thread_record* r = nullptr;
};

TEST_F(TokenLines, LineOfToken) {
  EXPECT_EQ(line_of_token(*r, 0), 0);
  EXPECT_EQ(line_of_token(*r, 2), 0);
  EXPECT_EQ(line_of_token(*r, 3), 1);
  EXPECT_EQ(line_of_token(*r, 7), 2);
  EXPECT_EQ(line_of_token(*r, 31), 0);  // no line holds it
  EXPECT_EQ(line_of_token(*r, -1), 0);
}

TEST_F(TokenLines, LineStart) {
  EXPECT_EQ(line_start(*r, 2), 0);
  EXPECT_EQ(line_start(*r, 4), 3);
  EXPECT_EQ(line_start(*r, 3), 3);
  EXPECT_EQ(line_start(*r, -1), 0);
  EXPECT_EQ(line_start(*r, 8), 0);  // beyond the tokens
}

TEST_F(TokenLines, LineStartOf) {
  EXPECT_EQ(line_start_of(*r, 7), 5);
  EXPECT_EQ(line_start_of(*r, 4), 3);
  EXPECT_EQ(line_start_of(*r, 8), -1);
  EXPECT_EQ(line_start_of(*r, -1), -1);
}

TEST_F(TokenLines, LineEnd) {
  EXPECT_EQ(line_end(*r, 0), 2);
  EXPECT_EQ(line_end(*r, 3), 4);
  EXPECT_EQ(line_end(*r, 6), 7);
}

TEST_F(TokenLines, RunEnd) {
  EXPECT_EQ(r->analysis.delivery_last, 4);
  EXPECT_EQ(run_end(*r, 0), 2);
  EXPECT_EQ(run_end(*r, 3), 4);
  EXPECT_EQ(run_end(*r, 5), 7);
  EXPECT_EQ(run_end(*r, 8), -1);
  EXPECT_EQ(run_end(*r, -1), -1);
}

TEST(RunEndOnTheLastLine, StopsAtTheLastDeliveryToken) {
  // One line: the delivery part ends before the state, inside the line.
  const thread_record& r = matchtest::match("123 MAIN ST SPRINGFIELD IL 62701");
  ASSERT_EQ(r.analysis.delivery_last, 3);
  EXPECT_EQ(run_end(r, 1), 3);
}

TEST(RemoveChar, RemovesEveryOccurrence) {
  std::string text = "1-2-3-";
  remove_char(text.data(), '-');
  EXPECT_STREQ(text.c_str(), "123");
  std::string none = "ABC";
  remove_char(none.data(), '-');
  EXPECT_STREQ(none.c_str(), "ABC");
}

}  // namespace
