/*
 * Reads a coded list in one forward pass and sorts its lines out for the duplicate search. Both
 * forms of read_dup_list run the same loop, which takes its bytes from a list_window, so text in
 * memory and an open file are cut into records alike. Category-1 lines go to a sink, uncoded
 * records are dropped, and the others stay in a deque that three lists point into. Reading comes
 * first, then sort_dup_lists, then find_duplicates_in_lists, because the search is handed only the
 * front record of each list and the sort step makes the links.
 */
#include "dedupe/dup_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/log.h"
#include "dedupe/list_record_fields.h"
#include "lists/csv_reader.h"
#include "platform/file.h"
#include "platform/pread.h"

namespace {

// Longest coded-list line read; a longer one is rejected.
constexpr int kLongestLine = 1 << 20;
// What a window must show from a line's start: the longest line and a
// CR LF after it.
constexpr std::size_t kLineRoom = kLongestLine + 2;

int list_of(int category) {
  if (category == 2) return DUP_LIST_CATEGORY_2;
  if (category == 3) return DUP_LIST_CATEGORY_3;
  return DUP_LIST_AUTOMATION;
}

std::string_view field_or_empty(const csv_store& store, int i) {
  return i < std::min(store.count, kCsvMaxFields) ? store.field(i) : std::string_view();
}

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// A view of the list from a position on: the whole text, or a buffer over
// a file that is refilled as the reading moves on.
class list_window {
 public:
  explicit list_window(std::string_view text) : text_(text), whole_(true) {}
  explicit list_window(int fd) : fd_(fd), buffer_(4 * kLineRoom) {}

  // The bytes from `pos` on: at least kLineRoom of them, or all up to the
  // end of the list. False with errno on a read error.
  bool from(std::int64_t pos, std::string_view* out) {
    if (whole_) {
      *out = dup_line_text(text_, pos, static_cast<std::int64_t>(text_.size()) - pos);
      return true;
    }
    const std::int64_t shown_end = base_ + static_cast<std::int64_t>(size_);
    // Refills only when less than kLineRoom is left in view. The buffer has 4194312 bytes, so
    // after a full first fill positions up to 3145734 (4194312 - 1048578) need no further read.
    if (!at_end_ && pos + static_cast<std::int64_t>(kLineRoom) > shown_end) {
      const std::size_t kept = pos < shown_end ? static_cast<std::size_t>(shown_end - pos) : 0;
      // The unread tail moves to the front before size_ changes, since it is found with the old
      // size_; memmove allows the two ranges to overlap.
      std::memmove(buffer_.data(), buffer_.data() + (size_ - kept), kept);
      base_ = pos;
      size_ = kept;
      const std::int64_t got = platform::pread_full(fd_, buffer_.data() + size_, buffer_.size() - size_,
                                                    base_ + static_cast<std::int64_t>(size_));
      if (got < 0) return false;
      size_ += static_cast<std::size_t>(got);
      at_end_ = size_ < buffer_.size();
    }
    *out = std::string_view(buffer_.data() + (pos - base_), size_ - static_cast<std::size_t>(pos - base_));
    // A refill overwrites the buffer, so a caller must be done with an earlier view before it asks
    // for the next one.
    return true;
  }

 private:
  std::string_view text_;
  bool whole_ = false;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::int64_t base_ = 0;  // list offset of buffer_[0]
  std::size_t size_ = 0;   // bytes of buffer_ filled
  bool at_end_ = false;
};

// The length of the line end at the start of `rest`: 2 for CR LF, 1 for a
// lone LF or CR, 0 at the end of the list.
std::size_t line_end_length(std::string_view rest) {
  // CR LF is tested first; taken as a lone CR, its LF would be left out of the line's span.
  if (rest.starts_with("\r\n")) return 2;
  return !rest.empty() && is_line_end(rest[0]) ? 1 : 0;
}

int read_lines(list_window& window, dup_lists* out, const dup_line_sink& category_1) {
  csv_store store;
  std::int64_t pos = 0;
  while (true) {
    std::string_view rest;
    if (!window.from(pos, &rest)) {
      NUVLog("FATAL read_dup_list() ERROR", "fread()", std::strerror(errno));
      return DUP_READ_IO;
    }
    // Empty lines between records belong to no record.
    std::size_t skipped = 0;
    while (skipped < rest.size() && is_line_end(rest[skipped])) ++skipped;
    if (skipped == rest.size()) {
      // A view shorter than kLineRoom reaches the end of the list. A longer one that holds nothing
      // but line ends is stepped over, and the loop looks again.
      if (rest.size() < kLineRoom) return DUP_READ_OK;
      pos += static_cast<std::int64_t>(skipped);
      continue;
    }
    pos += static_cast<std::int64_t>(skipped);
    rest.remove_prefix(skipped);
    std::size_t consumed = 0;
    const int fields = scan_csv_text(rest, &consumed, store, ',', '"', kLongestLine);
    if (fields < 0) {
      NUVLog("FATAL read_dup_list() ERROR", "syntax", std::to_string(pos).c_str());
      return DUP_READ_SYNTAX;
    }
    const std::size_t length = store.raw.size() + line_end_length(rest.substr(store.raw.size()));
    const dup_line_span span{pos, static_cast<std::int64_t>(length)};
    pos += static_cast<std::int64_t>(length);
    // Counted before the category is known; after DUP_READ_OK, total has grown by as much as
    // uncoded, automation and non_automation together.
    ++out->total;
    const std::string_view code = field_or_empty(store, LIST_FIELD_RESULT_CODE);
    const int category = dup_category(code);
    const int group = dup_group_of(category);
    if (group < 0) {
      ++out->non_automation;
      if (!category_1(rest.substr(0, length))) return DUP_READ_SINK;
      continue;
    }
    // The lists keep this record's address. A deque leaves its elements in place when one is added
    // at the end, where a vector could move them.
    DUP_RECORD& record = out->records.emplace_back();
    record.offset = span.offset;
    record.length = span.length;
    const list_record_view view{code, field_or_empty(store, LIST_FIELD_NAME_1), field_or_empty(store, LIST_FIELD_NAME_2),
                                field_or_empty(store, LIST_FIELD_DELIVERY_LINE),
                                field_or_empty(store, LIST_FIELD_LAST_LINE)};
    if (parse_record(view, group, category, &record) != 0) {
      out->records.pop_back();
      return DUP_READ_PARSE;
    }
    if (group == DUP_GROUP_UNCODED) {
      out->records.pop_back();
      ++out->uncoded;
      continue;
    }
    if (group == DUP_GROUP_AUTOMATION) {
      ++out->automation;
    } else {
      ++out->non_automation;
    }
    out->lists[list_of(category)].push_back(&record);
  }
}

}  // namespace

int read_dup_list(std::string_view list, dup_lists* out) {
  list_window window(list);
  // The text window hands out views of `list` itself, so subtracting the pointers gives the line's
  // offset.
  return read_lines(window, out, [&](std::string_view line) {
    out->category_1.push_back({line.data() - list.data(), static_cast<std::int64_t>(line.size())});
    return true;
  });
}

int read_dup_list(int fd, dup_lists* out, const dup_line_sink& category_1) {
  list_window window(fd);
  return read_lines(window, out, category_1);
}

void sort_dup_lists(dup_lists* lists) {
  for (std::vector<DUP_RECORD*>& list : lists->lists) {
    // Two records with equal keys at offsets 100 and 900 stay in that order. Linking has to
    // follow, as it takes the sorted order.
    std::stable_sort(list.begin(), list.end(),
                     [](const DUP_RECORD* a, const DUP_RECORD* b) { return dup_key_compare(*a, *b) < 0; });
    link_dup_records(list.data(), list.size());
  }
}

void find_duplicates_in_lists(dup_lists* lists, dup_search& search) {
  for (std::vector<DUP_RECORD*>& list : lists->lists) {
    if (!list.empty()) find_all_duplicates(list.front(), search);
  }
}

std::string_view dup_line_text(std::string_view list, std::int64_t offset, std::int64_t length) {
  // substr throws for a start past the end, so that is ruled out here, while a length that runs
  // over is cut: offset 8 and length 5 in a list of 10 bytes give 2 bytes.
  if (offset < 0 || length < 0 || static_cast<std::uint64_t>(offset) > list.size()) return {};
  return list.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

bool read_dup_line(int fd, std::int64_t offset, std::int64_t length, std::string* line) {
  line->resize(static_cast<std::size_t>(length));
  const std::int64_t got = platform::pread_full(fd, line->data(), line->size(), offset);
  if (got == length) return true;
  if (got >= 0) errno = 0;
  return false;
}

bool write_dup_line(std::FILE* out, std::string_view line) {
  if (!platform::write_stream(out, line.data(), line.size())) return false;
  return (!line.empty() && is_line_end(line.back())) || platform::write_stream(out, "\r\n", 2);
}
