/*
 * Checks the day number functions against the standard library's calendar and against tables of
 * fixed dates. Conversions are tested in both directions, first over a whole span of years and
 * then at the edges of the range, with refused input in tables of its own. Version expiry is
 * compared with known day numbers. The tests that read the clock can go wrong when midnight falls
 * between two readings, so two of them make a second attempt before they fail.
 */
#include "common/daynum.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <ostream>
#include <string>

#include "tests/support/test_support.h"

namespace {

using namespace std::chrono;

// Day 0. Subtracting it from a calendar day gives the expected day number without using the code
// under test.
constexpr sys_days kEpoch = sys_days(2000y / January / 1);

// Lets one comparison cover year, month and day, and shows the whole date on failure. The width of
// four is a minimum, so the seven-digit year 5881610 is printed in full.
std::string format_date(int y, int m, int d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

// Every day of four centuries, against the standard library's civil calendar.
TEST(DayNumbers, AgreeWithCivilCalendarBothWays) {
  // Leap years repeat every 400 years, or 146097 days, so this span takes in a full cycle and the
  // leap year 2400 that starts the next one.
  for (sys_days d = kEpoch; d <= sys_days(2400y / December / 31); d += days(1)) {
    const year_month_day ymd(d);
    // The calendar's month and day convert to unsigned only, and explicitly, hence the two casts.
    const int y = int(ymd.year()), m = int(unsigned(ymd.month())), day = int(unsigned(ymd.day()));
    const DAYNUM expected = DAYNUM((d - kEpoch).count());
    const DAYNUM forward = date_to_daynum(y, m, day);
    int by = 0, bm = 0, bd = 0;
    const int status = daynum_to_date(&by, &bm, &bd, expected);
    // One test for both directions: FAIL leaves the function at the first wrong day, so a fault
    // does not print thousands of messages.
    if (forward != expected || status != 0 || by != y || bm != m || bd != day) {
      FAIL() << format_date(y, m, day) << ": date_to_daynum " << forward << ", expected " << expected
             << "; daynum_to_date " << status << " " << format_date(by, bm, bd);
    }
  }
}

struct DateCase {
  const char* name;
  int year, month, day;
  DAYNUM daynum;
};

// Names the case in test listings.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

// March 1, 2100 is 36525 days for the century plus 31 and 28, which is 36584; counting 2100 as a
// leap year would give 36585. The last entry is the date whose day number is exactly INT32_MAX.
const DateCase kDateCases[] = {
    {"FirstDay", 2000, 1, 1, 0},          {"LeapDay2000", 2000, 2, 29, 59},
    {"March2000", 2000, 3, 1, 60},        {"LastDay2000", 2000, 12, 31, 365},
    {"FirstDay2001", 2001, 1, 1, 366},    {"March2100NoLeapDay", 2100, 3, 1, 36584},
    {"LeapDay2400", 2400, 2, 29, 146156}, {"LastRepresentable", 5881610, 7, 11, INT32_MAX},
};

class DateEdges : public testing::TestWithParam<DateCase> {};

TEST_P(DateEdges, BothDirections) {
  const DateCase& c = GetParam();
  EXPECT_EQ(date_to_daynum(c.year, c.month, c.day), c.daynum);
  int y = 0, m = 0, d = 0;
  ASSERT_EQ(daynum_to_date(&y, &m, &d, c.daynum), 0);
  EXPECT_EQ(format_date(y, m, d), format_date(c.year, c.month, c.day));
}

INSTANTIATE_TEST_SUITE_P(Days, DateEdges, testing::ValuesIn(kDateCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadDate {
  const char* name;
  int year, month, day;
};

// Names the case in test listings.
void PrintTo(const BadDate& c, std::ostream* os) { *os << c.name; }

// PastDaynumRange is one day after the last date that fits. YearIntMax would overflow if the days
// were summed in 32 bits, and the months outside 1 to 12 must be refused before the table of
// lengths is indexed.
const BadDate kBadDates[] = {
    {"Year1999", 1999, 12, 31},
    {"Month0", 2020, 0, 1},
    {"Month13", 2020, 13, 1},
    {"Day0", 2020, 1, 0},
    {"Day32", 2020, 1, 32},
    {"Feb29NotLeap2100", 2100, 2, 29},
    {"Feb30Leap", 2000, 2, 30},
    {"April31", 2021, 4, 31},
    {"PastDaynumRange", 5881610, 7, 12},
    {"YearIntMax", INT_MAX, 12, 31},
    {"NegativeMonth", 2020, -1, 1},
};

class DateRefused : public testing::TestWithParam<BadDate> {};

TEST_P(DateRefused, HasNoDayNumber) {
  const BadDate& c = GetParam();
  EXPECT_EQ(date_to_daynum(c.year, c.month, c.day), -1);
}

INSTANTIATE_TEST_SUITE_P(Dates, DateRefused, testing::ValuesIn(kBadDates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DayNumbers, NegativeDayNumberLeavesOutputsUntouched) {
  for (DAYNUM n : {-1, INT32_MIN}) {
    // Start values that differ from each other and from zero, so that writing to any one of the
    // outputs shows in the text below.
    int y = 7, m = 8, d = 9;
    EXPECT_EQ(daynum_to_date(&y, &m, &d, n), -1);
    EXPECT_EQ(format_date(y, m, d), "0007-08-09");
  }
}

TEST(DayNumbers, MonthLengths) {
  struct Case {
    int year, month, length;
  };
  const Case cases[] = {{2000, 2, 29}, {2100, 2, 28}, {2400, 2, 29},  {2024, 2, 29}, {2023, 2, 28},
                        {2023, 1, 31}, {2023, 4, 30}, {2023, 12, 31}, {2023, 0, 0},  {2023, 13, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    EXPECT_EQ(month_days(c.year, c.month), c.length);
  }
}

struct VersionCase {
  const char* name;
  const char* version;
  DAYNUM expiry;
};

// Names the case in test listings.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

// "1219" is month 12 of 2019; 12 + 3 = 15 becomes month 3 of 2020, whose last day is number 7395.
// "0900" gives month 12 and stays in its year. An expiry of -1 marks a text that must be refused.
const VersionCase kVersions[] = {
    {"December2019", "1219", 7395},  // 2020-03-31
    {"January2019", "0119", 7059},   // 2019-04-30
    {"October2019", "1019", 7335},   // 2020-01-31
    {"September2000", "0900", 365},  // 2000-12-31
    {"October2099", "1099", 36555},  // 2100-01-31
    {"Month13", "1319", -1},        {"Month00", "0019", -1},     {"Month99", "9919", -1},
    {"ThreeDigits", "121", -1},     {"FiveDigits", "12190", -1}, {"Empty", "", -1},
    {"Letter", "12a9", -1},         {"Sign", "-119", -1},        {"LeadingBlank", " 119", -1},
    {"TrailingBlank", "1219 ", -1}, {"Null", nullptr, -1},
};

class VersionExpiry : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionExpiry, LastUsableDay) {
  EXPECT_EQ(version_expiry_daynum(GetParam().version), GetParam().expiry);
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionExpiry, testing::ValuesIn(kVersions),
                         [](const auto& info) { return std::string(info.param.name); });

// The local date under a fixed time zone; called twice when a day boundary
// passes between the two readings.
DAYNUM today_under(const char* tz) {
  // Lives until the function returns, so the zone is in force while today_daynum reads the clock.
  nuvtest::scoped_env zone("TZ", tz);
  return today_daynum(nullptr, nullptr, nullptr);
}

TEST(Today, MatchesTheSystemClockInUtc) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DAYNUM today = today_under("UTC0");
    const DAYNUM clock = DAYNUM((floor<days>(system_clock::now()) - kEpoch).count());
    if (today == clock) return;
  }
  FAIL() << "today_daynum differs from the system clock's UTC date";
}

TEST(Today, FollowsTheLocalTimeZone) {
  // 26 hours apart, so the local dates differ by one or two days whatever
  // the time; a clock read in UTC would give no difference.
  const DAYNUM west = today_under("UTC+12");
  // In the TZ form the sign counts hours west of Greenwich, so UTC-14 is 14 hours ahead. At 11:00
  // UTC the west has 23:00 of the day before and the east 01:00 of the day after, two dates apart;
  // at 13:00 UTC they are one apart.
  const DAYNUM east = today_under("UTC-14");
  EXPECT_GE(east - west, 1);
  EXPECT_LE(east - west, 2);
}

TEST(Today, OutputsAreTodaysDateAndDaysFromTodayIsZero) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int y = 0, m = 0, d = 0;
    const DAYNUM today = today_daynum(&y, &m, &d);
    if (days_from_today(today) != 0) continue;  // midnight passed between the calls
    ASSERT_GE(today, 0);
    EXPECT_EQ(date_to_daynum(y, m, d), today);
    EXPECT_EQ(days_from_today(today + 30), 30);
    EXPECT_EQ(days_from_today(today - 1), -1);
    return;
  }
  // Reached only when both attempts found a difference, which one passing midnight cannot explain.
  FAIL() << "days_from_today of today is not 0";
}

TEST(Today, DaysFromTodayOfTheLowestDayNumberDoesNotOverflow) {
  // Taking today's number from INT32_MIN goes below the int range, so the result must stop at
  // INT_MIN and not wrap round to a day in the future.
  EXPECT_EQ(days_from_today(INT32_MIN), INT_MIN);
}

}  // namespace
