// The address lines: split, stored, tokenized, PMB, and the bounds of the
// line and token tables.
#include "matching/address_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matching/match_testing.h"

namespace {

// Takes text by value because the split edits its input in place. The returned strings are copied
// from pointers into that buffer, so they must be built before it goes out of scope.
std::vector<std::string> split(std::string text, char separator = '\n', bool drop_cr = true) {
  // Starts as nulls because the split leaves unfilled entries untouched. Only the first n are read
  // below.
  char* lines[SLOT_ADDRESS_LINES] = {};
  const int n = split_address_lines(text.data(), separator, drop_cr, lines);
  return std::vector<std::string>(lines, lines + n);
}

using strings = std::vector<std::string>;

TEST(SplitAddressLines, Lines) {
  EXPECT_EQ(split("123 MAIN ST\nANYTOWN NY 12345"), (strings{"123 MAIN ST", "ANYTOWN NY 12345"}));
  EXPECT_EQ(split("123 MAIN ST\r\nANYTOWN NY 12345\r\n"), (strings{"123 MAIN ST", "ANYTOWN NY 12345"}));
  // The second and third pieces are empty or blank only, so they are skipped and C becomes the
  // second line rather than the fourth.
  EXPECT_EQ(split("  A   B \n\n \t \nC"), (strings{"A B", "C"}));
  EXPECT_EQ(split(""), strings{});
  EXPECT_EQ(split("\n \n"), strings{});
}

TEST(SplitAddressLines, SixLinesJoinTheLastThree) {
  EXPECT_EQ(split("L1\nL2\nL3\nL4\n  L5  \nL6"), (strings{"L1", "L2", "L3", "L4 L5 L6"}));
}

TEST(SplitAddressLines, CommasOfOneLine) {
  EXPECT_EQ(split("123 MAIN ST, ANYTOWN NY 12345", ','), (strings{"123 MAIN ST", "ANYTOWN NY 12345"}));
  // Empty pieces are dropped before the four-line limit counts them: C is therefore third and D
  // fourth, and E and F are appended to D, with the blank after E squeezed away.
  EXPECT_EQ(split("A,,B,C,D,E ,F", ','), (strings{"A", "B", "C", "D E F"}));
}

TEST(MatchAddressLines, OneLineWithCommaSplitsInTwo) {
  const thread_record& r = matchtest::match("123 MAIN ST, ANYTOWN NY 12345");
  EXPECT_EQ(r.lines.text_count, 2);
  EXPECT_STREQ(r.lines.texts[0], "123 MAIN ST");
  EXPECT_STREQ(r.slot->address_lines[1], "ANYTOWN NY 12345");
  EXPECT_EQ(r.words.last_line_index, 1);
}

TEST(MatchAddressLines, SixLinesKeepThreeAndJoinTheRest) {
  const thread_record& r = matchtest::match("ACME::DEPT 5::123 MAIN ST::STE 4::ROOM 9::ANYTOWN NY 12345");
  EXPECT_STREQ(r.slot->address_lines[3], "STE 4 ROOM 9 ANYTOWN NY 12345");
  EXPECT_EQ(r.lines.text_count, 4);
  // The index is zero-based, so 3 means the joined fourth line is taken as the last line, even
  // though it also holds unit text.
  EXPECT_EQ(r.words.last_line_index, 3);
}

TEST(MatchAddressLines, FirstLineWithSlashesGivesNoTokens) {
  const thread_record& r = matchtest::match("//COMMENT 12::123 MAIN ST::ANYTOWN NY 12345");
  EXPECT_STREQ(r.tokens[0].text, "123");
  // line_count covers only lines that gave tokens, so the comment line is not in it and the first
  // token comes from the second line.
  EXPECT_EQ(r.lines.line_count, 2);
}

TEST(MatchAddressLines, TokensCarryLineMarksAndShape) {
  const thread_record& r = matchtest::match("12 1/2 MAIN::ANYTOWN NY 12345");
  // Three tokens come from each line: 12, 1/2, MAIN and then ANYTOWN, NY, 12345. Token 2 therefore
  // closes the first line and token 3 opens the second.
  EXPECT_EQ(r.analysis.token_count, 6);
  EXPECT_EQ(r.tokens[0].line_first, 1);
  EXPECT_EQ(r.tokens[2].line_last, 1);
  EXPECT_EQ(r.tokens[3].line_first, 1);
  EXPECT_EQ(r.tokens[1].shape, 4);
  EXPECT_EQ(r.lines.lines[0].first, 0);
  EXPECT_EQ(r.lines.lines[0].last, 2);
  EXPECT_EQ(r.common.input_token_count, 6);
}

TEST(MatchAddressLines, StoredTextIsSqueezedNotEdited) {
  const thread_record& r = matchtest::match("123 main st., apt 4::anytown ny 12345");
  // The stored text is upper-cased but keeps its punctuation, while the token made from "st.," is
  // plain ST.
  EXPECT_STREQ(r.lines.texts[0], "123 MAIN ST., APT 4");
  EXPECT_STREQ(r.tokens[2].text, "ST");
}

struct PmbCase {
  const char* name;
  const char* line;
  const char* pmb;
  const char* first_token;
  int tokens_on_line;
};

// In the first case PMB and 234 give no tokens, which leaves 10, MAIN, ST, STE and 11. In the last
// case the first pair is taken as the number, so the second PMB and its 6 stay as ordinary tokens.
constexpr PmbCase kPmb[] = {
    {"PmbInsideLine", "10 MAIN ST PMB 234 STE 11", "234", "10", 5},
    {"PmbLastWordStays", "10 MAIN ST PMB", "", "10", 4},
    {"OnlyFirstPmbLooked", "PMB 5 PMB 6", "5", "PMB", 2},
};

TEST(Pmb, FirstPmbWithAWordAfterIt) {
  for (const PmbCase& c : kPmb) {
    SCOPED_TRACE(c.name);
    const thread_record& r = matchtest::match(std::string(c.line) + "::ANYTOWN NY 12345");
    EXPECT_STREQ(r.words.pmb, c.pmb);
    EXPECT_STREQ(r.tokens[0].text, c.first_token);
    // first and last are both inclusive token indexes, hence the added one.
    EXPECT_EQ(r.lines.lines[0].last - r.lines.lines[0].first + 1, c.tokens_on_line);
  }
}

TEST(Pmb, LineOfOnlyPmbGivesNoTokenLineButKeepsItsText) {
  const thread_record& r = matchtest::match("PMB 77::10 MAIN ST::ANYTOWN NY 12345");
  EXPECT_STREQ(r.words.pmb, "77");
  // The two counts differ because a line whose words are all taken by the PMB number still has its
  // text stored, but opens no entry in the token line table.
  EXPECT_EQ(r.lines.line_count, 2);
  EXPECT_EQ(r.lines.text_count, 3);
  EXPECT_STREQ(r.lines.texts[0], "PMB 77");
  EXPECT_STREQ(r.tokens[0].text, "10");
}

TEST(Pmb, LongPmbNumberIsCutAndNoted) {
  const std::string number(40, '7');
  const thread_record& r = matchtest::match("10 MAIN ST PMB " + number + "::ANYTOWN NY 12345");
  // Of the 40 digits the first 32 are kept, and the cut is recorded once rather than per lost
  // digit.
  EXPECT_EQ(std::string(r.words.pmb), number.substr(0, 32));
  EXPECT_EQ(r.analysis.cuts.pmb, 1);
}

TEST(TableBounds, WordsBeyondThirtyTwoTokensAreCutAndCounted) {
  std::string line;
  for (int i = 0; i < 40; ++i) line += "W" + std::to_string(i) + " ";
  const thread_record& r = matchtest::match("12 " + line + "::ANYTOWN NY 12345");
  EXPECT_EQ(r.analysis.token_count, MAX_TOKENS);
  // This comes to 12 cut words: 9 from the first line and all 3 of the last.
  EXPECT_EQ(r.analysis.cuts.words, 41 + 3 - MAX_TOKENS);  // 41 words on the first line, 3 on the last
  // The last token that fits still gets the end-of-line mark, although further words of its line
  // were cut.
  EXPECT_EQ(r.tokens[MAX_TOKENS - 1].line_last, 1);
  EXPECT_EQ(r.lines.line_count, 1);  // the last line found no room
}

TEST(TableBounds, LongLineTextIsCutTo255) {
  std::string line = "12 MAIN ST";
  while (line.size() < 300) line += " ABCDEFGH";
  const thread_record& r = matchtest::match(line + "::ANYTOWN NY 12345");
  // The loop ends at 307 characters (10 plus 33 times 9), so the stored text must lose its tail.
  EXPECT_EQ(std::string(r.lines.texts[0]).size(), 255u);
  EXPECT_EQ(r.analysis.cuts.line_texts, 1);
}

TEST(TableBounds, LongWordIsSplitIntoTokens) {
  const std::string word(200, 'A');
  const thread_record& r = matchtest::match("12 " + word + "::ANYTOWN NY 12345");
  // The 200 letters are divided as 127 and 73, so a long word loses no characters but takes up
  // more than one token.
  EXPECT_EQ(std::string(r.tokens[1].text).size(), 127u);
  EXPECT_EQ(std::string(r.tokens[2].text).size(), 73u);
}

TEST(LoadAddressLines, NoTokensGivesNoAddress) {
  // Covers four ways to end up without tokens: no text, blank lines, commas alone, and a single
  // line that begins with slashes.
  for (const char* address : {"", " \n \n", ",,,", "//ONLY A COMMENT"}) {
    SCOPED_TRACE(address);
    const thread_record& r = matchtest::match(address);
    EXPECT_EQ(r.analysis.token_count, 0);
    EXPECT_EQ(r.words.observation, OBS_NO_ADDRESS);
    EXPECT_EQ(r.words.chosen, CHOSEN_STOPPED);
  }
}

}  // namespace
