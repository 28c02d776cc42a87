// The zone summary rule of the presort check over hand-made report ends:
// one that adds up, and one fault at a time.
#include "presort/zone_summary_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

using zone_rows = std::array<std::array<int, 11>, 10>;

// The name must be three characters long, blanks included, for the line to have the 80 characters
// that the check expects.
std::string row(const char* name, const std::array<int, 11>& counts) {
  std::string line = name;
  char field[16];
  for (int c : counts) {
    // The width of 7 is a minimum: 12345678 takes eight characters and makes the row one too long,
    // which the unreadable row case relies on.
    std::snprintf(field, sizeof field, "%7d", c);
    line += field;
  }
  return line + "\r\n";
}

// A Periodicals report end: rate summary rows from the zone rows' sums
// (or `rates` when given), the zone summary, and the class sums row.
std::string report(const zone_rows& zones, const char* head = "PER LTRS -- DMM 707.23/707.24",
                   const std::array<int, 10>* rates = nullptr, int rate_total = -1, int sums_extra = 0) {
  static const char* kRateRows[10] = {
      "Carrier Route      (HD)", "Carrier Route      (CR)", "Automation 5-Digit (5B)", "Automation 3-Digit (3B)",
      "Automation ADC     (AB)", "Automation Mxd ADC (MB)", "NonAuto 5-Digit    (5B)", "NonAuto 3-Digit    (3B)",
      "NonAuto ADC        (AB)", "NonAuto Mixed ADC  (MB)"};
  static const char* kNames[10] = {"HD ", "CR ", "5B ", "3B ", "AB ", "MB ", "5B ", "3B ", "AB ", "MB "};
  std::string text = std::string(head) + "\r\n\r\nRate Summary                      Pieces\r\n";
  // The class sums always come from the zone rows, even when `rates` replaces the Rate Summary
  // counts, so that a test can put one side off without the other.
  std::array<int, 11> sums{};
  int total = 0;
  char line[64];
  for (int c = 0; c < 10; ++c) {
    int n = 0;
    for (int k = 0; k < 11; ++k) {
      n += zones[c][k];
      sums[k] += zones[c][k];
    }
    if (rates != nullptr) n = (*rates)[c];
    total += n;
    // The blank after the number makes the check look for the end of the count before it reads it.
    std::snprintf(line, sizeof line, "%-32s% 8d \r\n", kRateRows[c], n);
    text += line;
  }
  // A negative rate_total stands for the sum of the rate rows written above.
  std::snprintf(line, sizeof line, "%-32s% 8d \r\n", "Total", rate_total >= 0 ? rate_total : total);
  text += std::string(40, '-') + "\r\n" + line + "\r\n";
  text += "       DDU COUNTY   DSCF   DADC    1/2      3      4      5      6      7      8\r\n";
  const std::string rule = "    ------ ------ ------ ------ ------ ------ ------ ------ ------ ------ ------\r\n";
  text += rule;
  for (int c = 0; c < 10; ++c) {
    if (c == 6) text += "Non-Auto\r\n";
    text += row(kNames[c], zones[c]);
  }
  // Added after the zone rows are written, so only the last row changes: with 5 extra, class 4
  // shows 305 over rows that add up to 300.
  sums[4] += sums_extra;
  return text + rule + row("   ", sums) + "\f\r\n";
}

// The counts add up to 300 + 2 + 40 + 80 + 8 = 430, the number of pieces that the cases pass. CR
// has counts in two classes, so its row sum of 42 needs more than one field.
zone_rows sample() {
  zone_rows z{};
  z[0][4] = 300;  // HD, zones 1/2
  z[1][0] = 2;    // CR, DDU
  z[1][7] = 40;   // CR, zone 5
  z[4][2] = 80;   // AB, DSCF
  z[9][10] = 8;   // non-automation MB, zone 8
  return z;
}

TEST(ZoneSummaryCheck, FindsTheFirstFault) {
  const zone_rows good = sample();
  zone_rows unread = good;
  unread[2][0] = 12345678;  // wider than its field
  // Rows 2 and 10 are off by one in opposite directions, so the total is still 430 and only the
  // row comparison can find the fault. Row 2 is the one reported, as it comes first.
  const std::array<int, 10> rates_off = {300, 41, 0, 0, 80, 0, 0, 0, 0, 9};
  const std::string no_summary = "PER FLTS -- DMM 707.23/707.25\r\n\r\nRate Summary          Pieces\r\n";
  const struct {
    const char* name;
    std::string report;
    int64_t pieces;
    std::string want;  // the violation's beginning; "" passes
  } cases[] = {
      {"adds up", report(good), 430, ""},
      {"other class without summary", "STD Mail LTRS -- DMM 245.6 / 245.7\r\nRate Summary\r\n", 430, ""},
      {"no summary", no_summary, 430, "q_rprt.txt has no zone summary"},
      {"row against its rate row", report(good, "PER LTRS -- DMM 707.23/707.24", &rates_off, 430),
       430, "q_rprt.txt zone summary row 2 (CR) adds up to 42, its Rate Summary row to 41"},
      {"class sums", report(good, "PER LTRS -- DMM 707.23/707.24", nullptr, -1, 5), 430,
       "q_rprt.txt zone summary class 4 sum 305, its rows add up to 300"},
      {"pieces", report(good), 431, "q_rprt.txt zone summary total 430, Rate Summary total 430, pieces 431"},
      {"rate total", report(good, "PER FLTS -- DMM 707.23/707.25", nullptr, 429), 430,
       "q_rprt.txt zone summary total 430, Rate Summary total 429"},
      {"unreadable row", report(unread), 430, "q_rprt.txt zone summary row 3 (5B) cannot be read"},
  };
  // A passing case needs the exact comparison, because every text begins with the empty string and
  // the prefix test would accept any violation.
  for (const auto& c : cases) {
    const std::string got = zone_summary_violation(c.report, c.pieces);
    if (c.want.empty()) {
      EXPECT_EQ(got, "") << c.name;
    } else {
      EXPECT_EQ(got.rfind(c.want, 0), 0u) << c.name << ": " << got;
    }
  }
}

}  // namespace
