/*
 * Checks the text routines against small tables of input and expected output. The cases sit on the
 * edges: a century change, line ends in the wrong order, values exactly as long as the maximum,
 * and bytes above 127.
 */
#include "lists/field_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(FieldText, TodayIsMonthDayTwoDigitYear) {
  // The routine formats local time, so the zone is pinned; in another zone the two readings around
  // midnight would give other dates.
  setenv("TZ", "UTC", 1);
  tzset();
  char buffer[9];
  EXPECT_STREQ(fcmn_today(buffer, 1708000000), "02/15/24");  // 2024-02-15 12:26 UTC
  EXPECT_STREQ(fcmn_today(buffer, 946684799), "12/31/99");   // the last second of 1999
  EXPECT_STREQ(fcmn_today(buffer, 946684800), "01/01/00");
}

struct StripCase {
  const char* text;
  const char* left;
};

TEST(FieldText, StripCrLfRemovesOneLfThenOneCr) {
  const StripCase cases[] = {
      {"ABC\r\n", "ABC"}, {"ABC\n", "ABC"},     {"ABC\r", "ABC"}, {"ABC\n\n", "ABC\n"},
      {"ABC\r\r\n", "ABC\r"}, {"ABC\n\r", "ABC\n"}, {"", ""},       {"\r\n", ""},
  };
  for (const StripCase& c : cases) {
    std::string text = c.text;
    const int n = fcmn_strip_crlf(text.data());
    EXPECT_STREQ(text.c_str(), c.left) << '"' << c.text << '"';
    EXPECT_EQ(n, int(std::string(c.left).size()));
  }
}

struct CopyCase {
  std::string source;
  int maximum;
  std::string copied;
};

TEST(FieldText, CopyFieldDropsTrailingWhiteSpaceThenCutsAtTheMaximum) {
  const CopyCase cases[] = {
      {"MAIN ST   ", 20, "MAIN ST"},
      {"MAIN ST \t\r\n\v\f", 20, "MAIN ST"},
      {"  LEADING", 20, "  LEADING"},  // only the end is trimmed
      {"ABCDEFGH", 5, "ABCDE"},
      {"ABC      ", 3, "ABC"},
      {"     ", 3, ""},
      {"", 3, ""},
      {"PE\xD1" "A \xA0", 10, "PE\xD1" "A \xA0"},  // Latin-1 bytes, no-break space included, are kept
      {std::string("A\0B  ", 5), 10, std::string("A\0B", 3)},
  };
  for (const CopyCase& c : cases) {
    char destination[32];
    // The fill leaves no zero byte in the buffer, so a terminator found at destination[n] was
    // written by the call.
    std::memset(destination, 'x', sizeof destination);
    const int n = fcmn_copy_field(destination, c.source.data(), int(c.source.size()), c.maximum);
    // Built from the returned count, not up to the first NUL, so the "A\0B" case compares all
    // three bytes.
    EXPECT_EQ(std::string(destination, std::size_t(n)), c.copied) << c.source;
    EXPECT_EQ(destination[n], '\0');
  }
}

TEST(FieldText, UpperTouchesOnlyAsciiLetters) {
  std::string text = "o'brien 12-b \xe9\xf1 z";
  fcmn_upper(text.data());
  EXPECT_EQ(text, "O'BRIEN 12-B \xe9\xf1 Z");
}

}  // namespace
