/*
 * Reads one record of the analysed list again from its file and formats it as key, name and
 * address texts for display. orvxScroll finds the record's offset in the shared list_analysis,
 * reads it as delimited fields or as a fixed-width line, fills one text per role, then joins the
 * roles into the three caller buffers. The analysis must therefore have filled its offsets first,
 * and reading moves the position of its shared file.
 */
#include "listproduct/record_display.h"

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "common/text.h"
#include "lists/csv_reader.h"
#include "listproduct/list_analysis.h"
#include "platform/file.h"

namespace {

constexpr int kRoles = 9;
// The order is that of the tab-separated roles argument, and the join loops rely on the address
// and city roles being consecutive.
enum role_index : int { kKey = 0, kName1, kName2, kAddress1, kAddress2, kAddress3, kCity, kState, kZip };
constexpr int kMaxOverflowColumns = 5;

// An empty or non-numeric item becomes 0, which callers treat as no column: "3::5" gives 3, 0, 5.
std::vector<int> numbers(const std::string& text, char separator) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, separator)) out.push_back(std::atoi(item.c_str()));
  return out;
}

std::string squeezed(std::string text) {
  text.resize(static_cast<std::size_t>(fcmn_squeeze(text.data())));
  return text;
}

void put(char* out, std::size_t size, const std::string& text) { std::snprintf(out, size, "%s", text.c_str()); }

// "%s\r\n%s" of the two name lines, or the one present.
std::string join_names(const std::string& a, const std::string& b) {
  if (!a.empty() && !b.empty()) return a + "\r\n" + b;
  return a.empty() ? b : a;
}

// Empty parts leave no blank line or double space: "1 Main St", "Troy" and "12180" alone give "1
// Main St", CR LF, "Troy 12180".
std::string join_address(const std::string* v) {
  std::string out;
  for (int r = kAddress1; r <= kAddress3; ++r) {
    if (v[r].empty()) continue;
    out += (out.empty() ? "" : "\r\n") + v[r];
  }
  std::string last;
  for (int r = kCity; r <= kZip; ++r) {
    if (v[r].empty()) continue;
    last += (last.empty() ? "" : " ") + v[r];
  }
  if (!last.empty()) out += (out.empty() ? "" : "\r\n") + last;
  return out;
}

// Needs the analysis file already open, unlike read_fixed_line, which opens it on demand and
// leaves it open for later calls.
bool read_delimited_record(std::int64_t offset, std::vector<std::string>* fields) {
  list_analysis& a = analysis();
  if (a.file == nullptr || ::fseeko(a.file, offset, SEEK_SET) != 0) return false;
  csv_store store;
  const int got = fscan_csv(a.file, store, a.delimiter, a.qualifier, LIST_RECORD_MAX);
  if (got < 0) return false;
  for (int i = 0; i < std::min(got, kCsvMaxFields); ++i) fields->emplace_back(store.field(i));
  return true;
}

bool read_fixed_line(std::int64_t offset, std::string* line) {
  list_analysis& a = analysis();
  if (a.file == nullptr) a.file = platform::open_file(a.path.c_str(), "rb");
  if (a.file == nullptr || ::fseeko(a.file, offset, SEEK_SET) != 0) return false;
  // A line longer than the buffer is cut to LIST_RECORD_MAX - 1 bytes.
  char buffer[LIST_RECORD_MAX];
  if (std::fgets(buffer, sizeof buffer, a.file) == nullptr) return false;
  line->assign(buffer);
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  return true;
}

}  // namespace

std::string name_overflow_text(const std::string& columns, const std::string* fields, int count) {
  std::string out;
  int used = 0;
  for (int column : numbers(columns, ':')) {
    // Counted before the range check, so an invalid column still uses one of the five places:
    // "2:0:3:4:5:6" never reaches column 6.
    if (used++ == kMaxOverflowColumns) break;
    if (column < 1 || column > count) continue;
    const std::string value = squeezed(fields[column - 1]);
    if (value.empty()) continue;
    out += (out.empty() ? "" : " ") + value;
    // The length includes the joining blanks; at the limit the marker replaces the whole text
    // rather than cutting it.
    if (out.size() >= NAME_OVERFLOW_LIMIT) return "NAME_OVERFLOW";
  }
  return out;
}

int orvxScroll(const char* /*unused*/, const int32_t* record, const char* roles, const char* lengths, char* key,
               char* names, char* address) {
  // Emptied first, so a return of -1 leaves three empty texts.
  key[0] = names[0] = address[0] = '\0';
  const list_analysis& a = analysis();
  // Decision: a record number outside the list cannot be read (-1).
  if (record == nullptr || *record < 1 || static_cast<std::size_t>(*record) > a.offsets.size()) return -1;
  const std::int64_t offset = a.offsets[static_cast<std::size_t>(*record - 1)];
  const std::string role_text = roles != nullptr ? roles : "";
  const std::string length_text = lengths != nullptr ? lengths : "";
  std::vector<int> role = numbers(role_text, '\t');
  // Missing roles become 0, meaning absent, and extra ones are dropped.
  role.resize(kRoles, 0);
  std::string v[kRoles];
  // A role of -1 means lengths holds colon-separated overflow columns instead of field widths, so
  // it forces the delimited reading.
  const bool delimited = length_text.empty() || role_text.find("-1") != std::string::npos;
  if (delimited) {
    std::vector<std::string> fields;
    if (!read_delimited_record(offset, &fields)) return -1;
    const int count = static_cast<int>(fields.size());
    for (int r = 0; r < kRoles; ++r) {
      if (role[r] == -1 && (r == kName1 || r == kName2)) {
        v[r] = name_overflow_text(length_text, fields.data(), count);
      } else if (role[r] >= 1 && role[r] <= count) {
        v[r] = squeezed(fields[static_cast<std::size_t>(role[r] - 1)]);
      }
    }
  } else {
    std::string line;
    if (!read_fixed_line(offset, &line)) return -1;
    std::vector<int> length = numbers(length_text, '\t');
    length.resize(kRoles, 0);
    for (int r = 0; r < kRoles; ++r) {
      // The start must lie within the line, or substr would throw; a width running past the end is
      // just cut. Role 11 with length 5 takes characters 11 to 15.
      if (role[r] < 1 || length[r] < 1 || static_cast<std::size_t>(role[r]) > line.size()) continue;
      v[r] = squeezed(line.substr(static_cast<std::size_t>(role[r] - 1), static_cast<std::size_t>(length[r])));
    }
  }
  // Each text is cut to its buffer size less the terminator, so the caller's buffers must have at
  // least these sizes.
  put(key, ORVX_KEY_SIZE, v[kKey]);
  put(names, ORVX_NAMES_SIZE, join_names(v[kName1], v[kName2]));
  put(address, ORVX_ADDRESS_SIZE, join_address(v));
  return 0;
}
