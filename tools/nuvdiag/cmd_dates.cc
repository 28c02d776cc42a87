// nuvdiag daynum YYYY-MM-DD, nuvdiag date N, nuvdiag expiry MMYY: day
// numbers (days from 2000-01-01) and the expiry day of a data version.
// An argument with no answer (bad form, a date before 2000, a negative day
// number, a month outside 01 to 12) exits 2 with a message.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/daynum.h"
#include "tools/nuvdiag/command.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the digits of text[from, from + count).
int digits_value(std::string_view text, size_t from, size_t count) {
  int value = 0;
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// True for exactly "YYYY-MM-DD" (digits and hyphens in place).
bool is_iso_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!is_digit(text[i])) return false;
  }
  return true;
}

int run_daynum(const std::vector<std::string_view>& args) {
  if (args.size() != 1 || !is_iso_date(args[0])) {
    return diag_usage_error("daynum", "expects one date YYYY-MM-DD");
  }
  const std::string date(args[0]);
  const DAYNUM n =
      date_to_daynum(digits_value(date, 0, 4), digits_value(date, 5, 2), digits_value(date, 8, 2));
  if (n < 0) {
    return diag_usage_error("daynum", "no day number for " + date + " (not a date from 2000-01-01 on)");
  }
  std::printf("%d\n", n);
  return 0;
}

int run_date(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("date", "expects one day number");
  int64_t n = 0;
  const std::string_view text = args[0];
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || n > INT32_MAX ||
      n < INT32_MIN) {
    return diag_usage_error("date", "not a day number: " + std::string(text));
  }
  int year = 0, month = 0, day = 0;
  if (daynum_to_date(&year, &month, &day, DAYNUM(n)) != 0) {
    return diag_usage_error("date", "no date for a negative day number: " + std::string(text));
  }
  std::printf("%04d-%02d-%02d\n", year, month, day);
  return 0;
}

int run_expiry(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("expiry", "expects one data version MMYY");
  const std::string version(args[0]);
  const DAYNUM n = version_expiry_daynum(version.c_str());
  if (n < 0) {
    return diag_usage_error("expiry", "not a data version MMYY with month 01 to 12: " + version);
  }
  std::printf("%d\n", n);
  return 0;
}

}  // namespace

NUVDIAG_COMMAND("daynum", "YYYY-MM-DD", "day number of a date (days from 2000-01-01)", &run_daynum);
NUVDIAG_COMMAND("date", "N", "date of day number N as YYYY-MM-DD", &run_date);
NUVDIAG_COMMAND("expiry", "MMYY", "day number of the last usable day of data version MMYY", &run_expiry);
