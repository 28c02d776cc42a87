/*
 * Reads an input list once line by line to collect record offsets, lengths and separator counts,
 * and from these decides between a fixed-field and a delimited list. A delimited list is then
 * rewound and read a second time through the CSV reader, with the delimiter and qualifier found in
 * the first pass. All results sit in one process-wide list_analysis, which count_list resets at
 * its start, check_csv reads and orvxCnt copies out to the caller. orvxFini drops them together
 * with the column statistics.
 */
#include "listproduct/list_analysis.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/log.h"
#include "common/paths.h"
#include "lists/csv_reader.h"
#include "listproduct/column_analysis.h"
#include "listproduct/progress_hook.h"
#include "platform/file.h"

namespace {

constexpr std::int64_t kProgressEvery = 1 << 20;  // bytes between progress reports
constexpr const char* kCsvHint = "ERROR: To see the log Menu->Logs->CSV Errors";
constexpr const char* kTooManyColumns = "ERROR: address columns > 512";

// Quoted fields of one line in the context of one delimiter: a quote at the
// line's start or after the delimiter opens a field, a quote before the
// delimiter or the line's end closes it (two quotes make an empty field).
std::int64_t quoted_fields(std::string_view line, char delimiter) {
  std::int64_t count = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    // With a comma as delimiter, "CC","" opens at index 0 and closes at 3, then opens at 5 and
    // closes at 6, which makes two fields. The quote in A"B follows a letter and opens nothing.
    const bool opens = line[i] == '"' && (i == 0 || line[i - 1] == delimiter);
    if (!opens) {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < line.size() && !(line[j] == '"' && (j + 1 == line.size() || line[j + 1] == delimiter))) ++j;
    if (j >= line.size()) break;  // never closed on this line
    ++count;
    i = j + 1;
  }
  return count;
}

std::string csv_verify_log_path() { return nuv_path("log/csv_verify.log"); }

std::int64_t file_size(std::FILE* file) {
  struct stat st {};
  return ::fstat(::fileno(file), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

}  // namespace

list_analysis& analysis() {
  static list_analysis state;
  return state;
}

void clear_analysis() {
  list_analysis& a = analysis();
  // The close must come before the reset, which overwrites the only copy of the handle held here.
  if (a.file != nullptr) std::fclose(a.file);
  a = list_analysis{};
}

int check_csv(std::FILE* list, int* min_fields, int* max_fields) {
  const list_analysis& a = analysis();
  csv_store store;
  std::FILE* log = nullptr;
  int errors = 0;
  *min_fields = 0;
  *max_fields = 0;
  // The minimum starts at 0, so the first accepted record has to set it outright; std::min against
  // 0 would never rise.
  bool first = true;
  // count_list has already read the list to its end.
  std::rewind(list);
  for (std::uint32_t number = 0;; ++number) {
    store.record_number = number;
    const int got = fscan_csv(list, store, a.delimiter, a.qualifier, LIST_RECORD_MAX);
    if (got == kCsvEof) break;
    if (got >= 0) {
      *min_fields = first ? got : std::min(*min_fields, got);
      *max_fields = std::max(*max_fields, got);
      first = false;
      continue;
    }
    char text[160];
    if (got == kCsvSyntax) {
      // Record number and error position count from 0 but are shown from 1: a stray quote in A"B,C
      // as second record gives record=2 byte=2.
      std::snprintf(text, sizeof text, kProductCsv.syntax_text, int(number) + 1, store.error_pos + 1);
    } else {
      std::snprintf(text, sizeof text, kProductCsv.overflow_text, int(number) + 1, LIST_RECORD_MAX);
    }
    ++errors;
    // The log is opened at the first rejected record only, so a list without errors leaves an
    // earlier log as it was. If the open fails, errors are still counted.
    if (log == nullptr) {
      // Decision: the log folder is made when missing.
      std::error_code ignored;
      std::filesystem::create_directories(std::filesystem::path(csv_verify_log_path()).parent_path(), ignored);
      log = platform::open_file(csv_verify_log_path().c_str(), "wb");
    }
    if (log != nullptr) std::fprintf(log, "%s\n%s\n\n", text, store.raw.c_str());
  }
  if (log != nullptr) std::fclose(log);
  // This outranks rejected records: one record of 513 fields gives -1 whatever the error count,
  // while 512 passes.
  if (*max_fields > LIST_COLUMNS_MAX) {
    NUVLog(nullptr, "", nullptr);
    NUVLog(nullptr, kTooManyColumns, nullptr);
    return -1;
  }
  return errors;
}

std::string count_list(const char* path) {
  // Clearing before the open means that a failure cannot leave the figures of the previous list
  // behind.
  clear_analysis();
  list_analysis& a = analysis();
  a.path = path;
  std::FILE* list = platform::open_file(path, "rb");
  if (list == nullptr) {
    char text[600];
    std::snprintf(text, sizeof text, "ERROR: address list (%s) open failure errno = %d", path, errno);
    NUVLog(nullptr, text, nullptr);
    return text;
  }
  // Closes the list on every return below; the getline buffer is not covered and is freed by hand.
  struct closer {
    std::FILE* f;
    ~closer() { std::fclose(f); }
  } close_list{list};
  const std::int64_t total = file_size(list);

  char* line = nullptr;
  std::size_t capacity = 0;
  std::int64_t offset = 0;
  std::int64_t next_report = kProgressEvery;
  int shortest = INT_MAX;
  int longest = 0;
  ssize_t got = 0;
  while ((got = ::getline(&line, &capacity, list)) > 0) {
    const bool has_end = line[got - 1] == '\n';
    // The line and its end must fit the record buffer with its NUL.
    if (got > LIST_RECORD_MAX - 1) {
      // 8189 characters with CR LF make 8191 bytes and pass; one more ends the whole count here.
      NUVLog(nullptr, "ERROR: address record > 8192", std::string(line, static_cast<std::size_t>(got)).c_str());
      std::free(line);
      return "ERROR: address record > 8192";
    }
    std::size_t length = static_cast<std::size_t>(got) - (has_end ? 1 : 0);
    // A CR is dropped only in front of a newline, so one at the end of an unterminated last line
    // counts as data.
    if (has_end && length > 0 && line[length - 1] == '\r') --length;
    const std::string_view text(line, length);
    // Offsets count raw bytes with line ends: AAAA CR LF, BBBB LF, CCCC begin at 0, 6 and 11.
    a.offsets.push_back(offset);
    offset += got;
    a.tabs += std::count(text.begin(), text.end(), '\t');
    a.commas += std::count(text.begin(), text.end(), ',');
    a.quoted_tab += quoted_fields(text, '\t');
    a.quoted_comma += quoted_fields(text, ',');
    shortest = std::min(shortest, static_cast<int>(length));
    longest = std::max(longest, static_cast<int>(length));
    if (offset >= next_report) {
      report_list_progress(offset, total);
      next_report = offset + kProgressEvery;
    }
  }
  std::free(line);
  // Lists shorter than the reporting step get their one report here.
  report_list_progress(offset, total);
  // Decision: an empty list counts as fixed-field with no records.
  a.shortest = a.offsets.empty() ? 0 : shortest;
  a.longest = longest;
  // Equal lengths decide before separators are looked at, so a single record is fixed-field even
  // when it holds commas, and the CSV check is skipped.
  if (a.shortest == a.longest) {
    a.fixed_field = true;
    return "";
  }
  // A tie goes to the comma: five tabs and five commas give a comma list.
  a.delimiter = a.tabs > a.commas ? '\t' : ',';
  const std::int64_t quoted = a.delimiter == '\t' ? a.quoted_tab : a.quoted_comma;
  a.qualifier = quoted != 0 ? '"' : '\0';
  const int errors = check_csv(list, &a.min_fields, &a.max_fields);
  if (errors < 0) return kTooManyColumns;
  if (errors > 0) {
    NUVLog(nullptr, "", nullptr);
    NUVLog(nullptr, kCsvHint, nullptr);
    return kCsvHint;
  }
  return "";
}

char* orvxCnt(const char* path, int32_t* records, int32_t* record_length, int32_t* min_fields, int32_t* max_fields,
              int32_t* quoted, char* qualifier, char* delimiter, char* msg) {
  const std::string message = count_list(path != nullptr ? path : "");
  std::snprintf(msg, ORVX_MESSAGE_SIZE, "%s", message.c_str());
  // The CSV hint still lets the figures through, because rejected records are merely left out of
  // the field counts. After other errors the caller's outputs stay untouched.
  if (!message.empty() && message != kCsvHint) return msg;  // partial counts are not returned
  const list_analysis& a = analysis();
  *records = static_cast<int32_t>(std::min<std::size_t>(a.offsets.size(), INT32_MAX));
  *record_length = a.fixed_field ? a.longest : 0;
  if (!a.fixed_field) {
    *min_fields = a.min_fields;
    *max_fields = a.max_fields;
    *quoted = static_cast<int32_t>(a.delimiter == '\t' ? a.quoted_tab : a.quoted_comma);
    qualifier[0] = a.qualifier;
    // Without a qualifier the first character is already NUL, so the text is empty.
    qualifier[1] = '\0';
    delimiter[0] = a.delimiter;
    delimiter[1] = '\0';
  }
  return msg;
}

int orvxFini(void) {
  clear_column_statistics();
  clear_analysis();
  return 0;
}

int orvxTruncate(const char* path) {
  if (path == nullptr) return 0;
  // Opening for writing creates the file or cuts it to length 0.
  std::FILE* file = platform::open_file(path, "wb");
  if (file != nullptr) std::fclose(file);
  return 0;
}
