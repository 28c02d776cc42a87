// The date that the presort's reports carry. Every report takes today's
// date from report_today(), so a test fixes the date of all of them in one
// place.
//
// Thread-safety: set_report_date runs before the report writers start (the
// presort writes its reports on one thread); report_today may then be
// called from any thread.
#pragma once

#include <optional>
#include <string>

struct report_date {
  int year = 0;   // four digits
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

// The date fixed by set_report_date, else today by the local clock
// (common/daynum.h); all zeros when the clock cannot be read.
report_date report_today();

// Fixes the date of every later report_today(); nullopt goes back to the
// local clock.
void set_report_date(std::optional<report_date> date);

// "%02d/%02d/%02d": month, day, two-digit year ("03/07/26").
std::string report_date_text(const report_date& date);
