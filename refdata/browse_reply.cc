/*
 * Writes the reply of a browse command into the caller's buffer as rows of tab-ended fields. A row
 * is begun, filled and ended; one that no longer fits is cut off whole, so the reply stops at a
 * row boundary. Status and length start at 0 and are set by finish or fail. The range fields come
 * from Zip4Range, which sums up the block at an offset given as text.
 */
#include "refdata/browse_reply.h"

#include <cstdlib>

#include "common/words.h"
#include "refdata/amsii_query.h"
#include "refdata/lookup_sql.h"
#include "refdata/zip4_scan.h"

namespace {

constexpr const char* kWhere = "fx()";
constexpr std::string_view kSeeLog = "ERROR: See log.";

// The block of a range offset summed up (mode 'r'); false when there is no
// offset or the block cannot be read (the reader logs why).
bool range_of(int state_key, std::string_view offset, const char* route, zip4_scan_out* out) {
  if (offset.empty()) return false;
  char number[24];
  copy_text(number, sizeof number, offset);
  return Zip4Range(state_key, static_cast<int32_t>(std::atoll(number)), 'r', route, "", out) >= 0;
}

}  // namespace

browse_reply::browse_reply(char* out, std::size_t capacity, int* status, int* length)
    : text_(out, capacity), status_(status), length_(length) {
  *status_ = 0;
  *length_ = 0;
}

bool browse_reply::end_row() {
  if (!text_.overflowed()) return true;
  text_.cut(row_start_);
  // cut_ stays set, so the overflow is logged once however many rows follow.
  if (!cut_) sql_log(kAmsiiBadShape, kWhere, "Buffer Overflow");
  cut_ = true;
  return false;
}

void browse_reply::add_lines(std::string_view lines) {
  while (!lines.empty() && !cut_) {
    const std::size_t end = lines.find("\r\n");
    // A last line without a line end counts as a row up to the end of the text.
    const std::size_t n = end == std::string_view::npos ? lines.size() : end + 2;
    begin_row();
    text_.add(lines.substr(0, n));
    end_row();
    lines.remove_prefix(n);
  }
}

void browse_reply::finish(int status) {
  *status_ = status;
  *length_ = static_cast<int>(text_.size());
}

void browse_reply::fail(int status) {
  // Rows already written are dropped: after a failure the reply holds the message alone.
  text_.cut(0);
  (void)text_.add(kSeeLog);
  finish(status);
}

void browse_reply::zip(std::string_view zip) {
  char number[24];
  copy_text(number, sizeof number, zip);
  const long value = std::strtol(number, nullptr, 10);
  // Numbers are padded to five digits: 501 becomes 00501, while 10001 goes out as it came.
  if (!zip.empty() && value <= 9999) {
    text_.addf("%05ld\t", value);
  } else if (text_.add(zip)) {
    text_.add("\t");
  }
}

void browse_reply::directional(std::string_view byte, bool pre) {
  char number[24];
  copy_text(number, sizeof number, byte);
  const int value = std::atoi(number);
  char text[FCMN_DIR_TEXT_SIZE];
  // One byte holds both directionals, four bits each: 82 (0x52) gives 5 before the name and 2
  // after it.
  fcmn_dir_text(pre ? (value >> 4) & 15 : value & 15, text, sizeof text);
  text_.add(text);
  text_.add("\t");
}

void browse_reply::street_range(int state_key, std::string_view offset) {
  zip4_scan_out r;
  if (!range_of(state_key, offset, "", &r)) {
    text_.add("\t\t\t\t");
  } else if (r.high == 0) {
    // A high of 0 leaves the two number fields blank; there are still four fields, so later
    // columns do not shift.
    text_.addf("\t\t%s\t%s\t", r.low_text, r.high_text);
  } else {
    text_.addf("%lld\t%lld\t%s\t%s\t", static_cast<long long>(r.low), static_cast<long long>(r.high), r.low_text,
               r.high_text);
  }
}

void browse_reply::route_range(int state_key, std::string_view offset, const char* route) {
  zip4_scan_out r;
  (void)range_of(state_key, offset, route, &r);
  text_.addf("%lld\t%lld\t%s\t%s\t", static_cast<long long>(r.low), static_cast<long long>(r.high), r.low_text,
             r.high_text);
}

void browse_reply::zip_range(int state_key, std::string_view offset) {
  zip4_scan_out r;
  if (!range_of(state_key, offset, "", &r)) {
    text_.add("\t\t\t\t\t");
  } else {
    text_.addf("%lld\t%lld\t%s\t%s\t%s\t", static_cast<long long>(r.low), static_cast<long long>(r.high),
               r.low_text[0] != '\0' ? "X" : "", r.low_text, r.high_text);
  }
}

int browse_reply::run(row_stream& rows) {
  const int rc = rows.run(kWhere);
  if (rc < 0) fail(rc);
  return rc;
}
