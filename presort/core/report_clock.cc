/*
 * Answers date requests from one shared optional override, or from the local clock while that is
 * empty, and formats dates as text.
 */
#include "presort/core/report_clock.h"

#include <cstdio>

#include "common/daynum.h"

namespace {

std::optional<report_date> fixed_date;

}  // namespace

report_date report_today() {
  if (fixed_date) return *fixed_date;
  report_date today;
  if (today_daynum(&today.year, &today.month, &today.day) < 0) return report_date{};
  return today;
}

void set_report_date(std::optional<report_date> date) { fixed_date = date; }

std::string report_date_text(const report_date& date) {
  char text[16];
  // The remainders hold each part to two digits: 2026 gives 26.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.month % 100, date.day % 100, date.year % 100);
  return text;
}
