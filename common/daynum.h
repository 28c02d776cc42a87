// Day numbers: dates counted in days from 2000-01-01 (day 0), in the
// Gregorian calendar (leap years: divisible by 4, and either not by 100 or
// by 400). Dates before 2000 have no day number.
//
// A data version is the four-digit text MMYY of a USPS data release (month
// 01 to 12, year 20YY); its data may be used up to the last day of the third
// month after the release month.
//
// Thread-safety: every function may be called from any thread. The clock
// functions read the local time zone, which a program sets before it starts
// threads.
#pragma once

#include <cstdint>
#include <string>

using DAYNUM = int32_t;

// The length of a month of a year: 28 to 31; 0 when the month is not 1 to 12.
int month_days(int year, int month);

// The day number of a date; -1 when the year is before 2000, the month is
// not 1 to 12, the day is not 1 to the month's length, or the day number
// would not fit a DAYNUM.
DAYNUM date_to_daynum(int year, int month, int day);

// The date of a day number: returns 0 and sets the three outputs, or -1
// (outputs untouched) for a negative day number. Every output is required.
int daynum_to_date(int* year, int* month, int* day, DAYNUM daynum);

// Today's date by the local clock (the time zone of TZ, read again on each
// call) and its day number. Each output may be null when the caller does not
// want it. Returns -1 (outputs untouched) when the local time cannot be
// worked out or is before 2000.
DAYNUM today_daynum(int* year, int* month, int* day);

// daynum minus today's day number: negative for a day in the past, 0 today
// (INT_MIN when the difference is below the int range).
int days_from_today(DAYNUM daynum);

// The data version of the current month by the local clock, "MMYY"; empty
// when today_daynum fails. Tests and refgen stamp fresh data with it.
std::string current_data_version();

// The day number of the last day on which the data of a data version (four
// digits MMYY, NUL-terminated) may be used: the last day of month MM + 3 of
// year 20YY (months 10 to 12 move into the next year). -1 when the text is
// null, is not exactly four digits, or its month is not 1 to 12.
DAYNUM version_expiry_daynum(const char* version);
