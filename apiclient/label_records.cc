/*
 * Turns the text of a label reply into numbered records and picks single values out of their
 * lines. keep_label_records fills a set owned by the caller, label_record then hands out the five
 * lines of one record, and the parsers below each work on one line alone. The texts returned are
 * views: record lines point into the set's own copy and parser results into the line passed in, so
 * they last only as long as that text.
 */
#include "apiclient/label_records.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

// Drops a trailing "-X", "-XX" ... "-XXXX" in which no character is a digit.
std::string_view without_letter_addon(std::string_view line) {
  // The bound on n also keeps the index from wrapping on an empty or short line. The search stops
  // at the last dash: "12345-ABC" becomes "12345", while "12345-6789" is returned whole.
  for (std::size_t n = 0; n <= 4 && n < line.size(); ++n) {
    const std::size_t dash = line.size() - n - 1;
    if (line[dash] == '-') {
      const std::string_view tail = line.substr(dash + 1);
      if (std::none_of(tail.begin(), tail.end(), is_digit)) return line.substr(0, dash);
      return line;
    }
  }
  return line;
}

}  // namespace

void keep_label_records(label_record_set& set, std::string_view reply, int count) {
  // Cleared first, so that a count of 0 or less leaves no earlier records reachable.
  set.count = 0;
  if (count <= 0) return;
  const std::size_t length = std::min(reply.size(), kLabelReplyMax);
  std::memcpy(set.copy, reply.data(), length);
  set.copy[length] = '\0';
  std::string_view rest(set.copy, length);
  int kept = 0;
  for (; kept < count && kept < kLabelRecordsMax; ++kept) {
    for (int line = 0; line < kLabelLinesPerRecord; ++line) {
      const std::size_t eol = rest.find("\r\n");
      // A record short of its five lines is not counted, which keeps the lines already stored for
      // it out of label_record's reach.
      if (eol == std::string_view::npos) {
        set.count = kept;
        return;
      }
      set.lines[kept][line] = rest.substr(0, eol);
      rest.remove_prefix(eol + 2);
    }
    set.lines[kept][3] = without_letter_addon(set.lines[kept][3]);
  }
  set.count = kept;
}

const std::string_view* label_record(const label_record_set& set, int index) {
  if (index < 1 || index > set.count) return nullptr;
  return set.lines[index - 1];
}

last_line_fields split_last_line(std::string_view line) {
  last_line_fields f;
  std::size_t before_zip = line.size();  // where the text before the ZIP ends
  // In "SPRINGFIELD IL 62701-1234" (25 characters) the blank is at 14, so the state starts at 12
  // and the city is the first 11 characters.
  if (line.size() >= 11 && line[line.size() - 11] == ' ' && line[line.size() - 5] == '-' &&
      all_digits(line.substr(line.size() - 10, 5)) && all_digits(line.substr(line.size() - 4))) {
    f.zip = line.substr(line.size() - 10);
    before_zip = line.size() - 11;
  } else if (line.size() >= 6 && line[line.size() - 6] == ' ' && all_digits(line.substr(line.size() - 5))) {
    f.zip = line.substr(line.size() - 5);
    before_zip = line.size() - 6;
  }
  if (before_zip < 2) return f;
  f.state = line.substr(before_zip - 2, 2);
  if (before_zip >= 3 && line[before_zip - 3] == ' ') f.city = line.substr(0, before_zip - 3);
  return f;
}

std::string_view key_value(std::string_view line, std::string_view key, std::size_t* from) {
  const std::size_t at = line.find(key, *from);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + key.size();
  const std::size_t blank = line.find(' ', start);
  const std::size_t end = blank == std::string_view::npos ? line.size() : blank;
  *from = end;
  return line.substr(start, end - start);
}

std::string_view dpv_state(std::string_view line) {
  const std::size_t n = line.size();
  // Only blanks are tested here, not digits. In "APO AE 09001" (12 characters) they stand at 6 and
  // 3, which gives the two characters from 4.
  if (n >= 3 && line[n - 3] == ' ') return line.substr(n - 2);
  if (n >= 9 && line[n - 6] == ' ' && line[n - 9] == ' ') return line.substr(n - 8, 2);
  if (n >= 14 && line[n - 11] == ' ' && line[n - 14] == ' ') return line.substr(n - 13, 2);
  return {};
}
