#include "common/daynum.h"

#include <climits>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

constexpr int kEpochYear = 2000;
constexpr int64_t kDaysPer400Years = 146097;
constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool is_leap_year(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Leap years among the years 1 to `year`.
int64_t leap_years_through(int64_t year) { return year / 4 - year / 100 + year / 400; }

// Days from 2000-01-01 to January 1 of `year` (year >= 2000): the same sum as
// adding up the year lengths one by one, in closed form.
int64_t days_before_year(int64_t year) {
  return 365 * (year - kEpochYear) + leap_years_through(year - 1) - leap_years_through(kEpochYear - 1);
}

int digit_value(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

}  // namespace

int month_days(int year, int month) {
  if (month < 1 || month > 12) return 0;
  if (month == 2 && is_leap_year(year)) return 29;
  return kMonthLengths[month - 1];
}

DAYNUM date_to_daynum(int year, int month, int day) {
  if (year < kEpochYear || day < 1 || day > month_days(year, month)) return -1;
  int64_t days = days_before_year(year) + day - 1;
  for (int m = 1; m < month; ++m) days += month_days(year, m);
  return days > INT32_MAX ? -1 : DAYNUM(days);
}

int daynum_to_date(int* year, int* month, int* day, DAYNUM daynum) {
  if (daynum < 0) return -1;
  // Whole 400-year cycles first, then the year within the cycle, which
  // days / 365 overestimates by at most one.
  const int64_t cycles = daynum / kDaysPer400Years;
  int64_t y = kEpochYear + 400 * cycles + (daynum % kDaysPer400Years) / 365;
  while (days_before_year(y) > daynum) --y;
  int rest = int(daynum - days_before_year(y));
  int m = 1;
  while (rest >= month_days(int(y), m)) rest -= month_days(int(y), m++);
  *year = int(y);
  *month = m;
  *day = rest + 1;
  return 0;
}

std::string current_data_version() {
  int year = 0, month = 0;
  if (today_daynum(&year, &month, nullptr) < 0) return "";
  char v[16];
  std::snprintf(v, sizeof v, "%02d%02d", month, year % 100);
  return v;
}

DAYNUM today_daynum(int* year, int* month, int* day) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  {
    // The C library guards its time zone state with an internal lock that
    // ThreadSanitizer cannot see; this lock shows it the calls' order.
    static std::mutex time_zone;
    const std::lock_guard<std::mutex> lock(time_zone);
    // localtime_r need not notice a changed TZ; tzset makes it.
    tzset();
    if (localtime_r(&now, &local) == nullptr) return -1;
  }
  const DAYNUM today = date_to_daynum(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  if (today < 0) return -1;
  if (year != nullptr) *year = local.tm_year + 1900;
  if (month != nullptr) *month = local.tm_mon + 1;
  if (day != nullptr) *day = local.tm_mday;
  return today;
}

int days_from_today(DAYNUM daynum) {
  const int64_t days = int64_t(daynum) - today_daynum(nullptr, nullptr, nullptr);
  return days < INT_MIN ? INT_MIN : int(days);  // only a nonsense day number can reach the limit
}

DAYNUM version_expiry_daynum(const char* version) {
  if (version == nullptr) return -1;
  int digits[4];
  for (int i = 0; i < 4; ++i) {
    digits[i] = digit_value(version[i]);
    if (digits[i] < 0) return -1;  // also stops at a NUL before the fourth digit
  }
  if (version[4] != '\0') return -1;
  const int release_month = digits[0] * 10 + digits[1];
  if (release_month < 1 || release_month > 12) return -1;
  int year = kEpochYear + digits[2] * 10 + digits[3];
  int month = release_month + 3;
  if (month > 12) {
    month -= 12;
    ++year;
  }
  return date_to_daynum(year, month, month_days(year, month));
}
