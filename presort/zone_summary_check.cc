/*
 * Checks the figures of a report against each other and against the caller's piece count. One pass
 * over the lines finds the landmarks; the Rate Summary counts then go into an array by position,
 * and the zone summary rows are walked in the same order, each compared with its slot and added to
 * the class sums that the last row must match. The first violation found ends the check and is
 * returned as text.
 */
#include "presort/zone_summary_check.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "presort/presort_check.h"

namespace {

constexpr int kColumns = 10;  // rate columns 1 to 10
constexpr int kClasses = 11;  // DDU, county, DSCF, DADC, zones 1/2 and 3 to 8
constexpr size_t kField = 7;  // "%7d"
constexpr std::string_view kHeading =
    "       DDU COUNTY   DSCF   DADC    1/2      3      4      5      6      7      8";
constexpr const char* kRowNames[kColumns] = {"HD", "CR", "5B", "3B", "AB", "MB", "5B", "3B", "AB", "MB"};

using class_counts = std::array<int64_t, kClasses>;

// A whole number that fills a field (blanks before it allowed).
bool field_number(std::string_view field, int64_t* value) {
  // Only leading blanks are dropped: "    300" gives 300, while a minus sign, a letter or a blank
  // after the digits makes the field unreadable.
  const size_t start = field.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  field.remove_prefix(start);
  for (char c : field) {
    if (c < '0' || c > '9') return false;
  }
  *value = std::atoll(std::string(field).c_str());
  return true;
}

// The eleven counts after a row's first `lead` characters.
bool row_counts(const std::string& line, size_t lead, class_counts* counts) {
  // With a lead of 3 the line must have 3 + 7 * 11 = 80 characters. A count wider than its field
  // lengthens the line and is refused here, before shifted fields could be misread.
  if (line.size() != lead + kField * kClasses) return false;
  for (size_t k = 0; k < size_t(kClasses); ++k) {
    if (!field_number(std::string_view(line).substr(lead + k * kField, kField), &(*counts)[k])) return false;
  }
  return true;
}

// The count at the end of a Rate Summary row.
bool summary_count(const std::string& line, int64_t* value) {
  const size_t end = line.find_last_not_of(' ');
  if (end == std::string::npos) return false;
  // The count starts after the last blank before its final digit, so "Total   430 " yields " 430",
  // whose blank field_number drops.
  const size_t space = line.rfind(' ', end);
  return space != std::string::npos && field_number(std::string_view(line).substr(space, end + 1 - space), value);
}

int64_t sum(const class_counts& counts) {
  int64_t s = 0;
  for (int64_t c : counts) s += c;
  return s;
}

std::string text(int64_t n) { return std::to_string(n); }

}  // namespace

std::string zone_summary_violation(const std::string& report, int64_t presorted) {
  const std::vector<std::string> lines = text_lines(report);
  bool periodicals = false;
  size_t rates = lines.size();
  size_t zones = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("PER LTRS", 0) == 0 || lines[i].rfind("PER FLTS", 0) == 0) periodicals = true;
    if (rates == lines.size() && lines[i].rfind("Rate Summary", 0) == 0) rates = i;
    if (lines[i] == kHeading) zones = i;
  }
  if (!periodicals) return "";
  if (zones == lines.size() || rates == lines.size()) return "q_rprt.txt has no zone summary";

  std::array<int64_t, kColumns> rate_rows{};
  // Stays -1 when no Total row is found; a sum of unsigned counts cannot equal it, so the last
  // comparison then fails.
  int64_t rate_total = -1;
  for (size_t i = rates + 1, row = 0; i < zones; ++i) {
    if (lines[i].rfind("Total", 0) == 0) {
      if (!summary_count(lines[i], &rate_total)) return "q_rprt.txt Rate Summary total cannot be read";
      break;
    }
    if (lines[i].empty() || lines[i].find_first_not_of(" -") == std::string::npos) continue;
    // The row limit is tested before row++ is used as an index, so an eleventh row is a violation
    // and not a write past the array.
    if (row == size_t(kColumns) || !summary_count(lines[i], &rate_rows[row++])) {
      return "q_rprt.txt Rate Summary row cannot be read: " + lines[i];
    }
  }

  // The rule after the heading, the rows, "Non-Auto" before the seventh.
  size_t i = zones + 2;
  class_counts column_sums{};
  for (int c = 0; c < kColumns; ++c, ++i) {
    // The i++ steps over the "Non-Auto" line, so that the seventh row is read from the line after
    // it. Position tells the two 5B rows apart, as their names are equal.
    if (c == 6 && (i >= lines.size() || lines[i++] != "Non-Auto"))
      return "q_rprt.txt zone summary row Non-Auto missing";
    class_counts counts{};
    const std::string name = std::string(kRowNames[c]) + " ";
    if (i >= lines.size() || lines[i].rfind(name, 0) != 0 || !row_counts(lines[i], name.size(), &counts)) {
      return "q_rprt.txt zone summary row " + text(c + 1) + " (" + kRowNames[c] + ") cannot be read";
    }
    if (sum(counts) != rate_rows[size_t(c)]) {
      return "q_rprt.txt zone summary row " + text(c + 1) + " (" + kRowNames[c] + ") adds up to " + text(sum(counts)) +
             ", its Rate Summary row to " + text(rate_rows[size_t(c)]);
    }
    for (size_t k = 0; k < size_t(kClasses); ++k) column_sums[k] += counts[k];
  }
  class_counts last{};
  // Line i is the rule under the rows, and the sums follow it after three characters that are not
  // compared.
  if (i + 1 >= lines.size() || !row_counts(lines[i + 1], 3, &last))
    return "q_rprt.txt zone summary class sums cannot be read";
  for (size_t k = 0; k < size_t(kClasses); ++k) {
    if (last[k] != column_sums[k]) {
      return "q_rprt.txt zone summary class " + text(int64_t(k)) + " sum " + text(last[k]) + ", its rows add up to " +
             text(column_sums[k]);
    }
  }
  if (sum(last) != rate_total || sum(last) != presorted) {
    return "q_rprt.txt zone summary total " + text(sum(last)) + ", Rate Summary total " + text(rate_total) +
           ", pieces " + text(presorted);
  }
  return "";
}
