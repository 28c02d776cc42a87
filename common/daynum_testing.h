// Test reference for dates: today's date and the expiry of a data version
// worked out with the standard library's civil calendar, not with the day
// numbers of common/daynum.h, so that a fault in those changes the outcome of
// a test that compares with these.
#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace civil {

// Today's date by the local clock.
inline std::chrono::year_month_day today() {
  tzset();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::chrono::year{local.tm_year + 1900} / std::chrono::month{unsigned(local.tm_mon + 1)} /
         std::chrono::day{unsigned(local.tm_mday)};
}

// The last day on which the data of version MMYY (valid digits) may be used:
// the last day of the third month after the release month.
inline std::chrono::year_month_day version_expiry(const std::string& version) {
  using namespace std::chrono;
  const year_month release =
      year{2000 + std::stoi(version.substr(2, 2))} / month{unsigned(std::stoi(version.substr(0, 2)))};
  return year_month_day{(release + months{3}) / last};
}

// Days from today to date: negative for a day in the past.
inline int days_until(const std::chrono::year_month_day& date) {
  using std::chrono::sys_days;
  return int((sys_days{date} - sys_days{today()}).count());
}

// YYYY-MM-DD.
inline std::string iso_date(const std::chrono::year_month_day& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
  return text;
}

}  // namespace civil
