/*
 * Turns each record of an open list into an input_record, by CSV columns or by fixed character
 * positions as the map says. next() clears the record, hands it to the reader for the list's type
 * and counts it, failed or not, which keeps record numbers in step with the list. The raw text of
 * the latest record stays in store_ or line_, where append_echo and header_text find it, so they
 * must be called before the next read.
 */
#include "batchsvc/list_reader.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/log.h"
#include "common/text.h"
#include "lists/field_text.h"
#include "lists/line_reader.h"
#include "platform/file.h"

namespace batchsvc {
namespace {

constexpr int kBuiltInEchoFirst = 6;  // the built-in description's six columns are not echoed

std::string squeezed(std::string_view text) {
  std::string s(text);
  s.resize(static_cast<size_t>(fcmn_squeeze(s.data())));
  return s;
}

// form must take record, line, length and limit when line is above 0, and record, length and limit
// otherwise; with another number of %d it would not match the arguments.
void log_overflow(const char* form, int record, int line, size_t len, int max) {
  char text[160];
  if (line > 0) {
    std::snprintf(text, sizeof text, form, record, line, int(len), max);
  } else {
    std::snprintf(text, sizeof text, form, record, int(len), max);
  }
  NUVLogErr(-1, "read_delimited()", text, nullptr);
}

}  // namespace

list_reader::~list_reader() {
  if (in_ != nullptr) std::fclose(in_);
}

bool list_reader::open(const std::string& path, const ovd_map& map, int spc_delim) {
  in_ = platform::open_file(path.c_str(), "rb");
  if (in_ == nullptr) return false;
  map_ = map;
  longest_ = csv_longest(kBatchCsv, spc_delim);
  line_mode_ = kLineEndUnlearned;
  return true;
}

int list_reader::next(input_record* r) {
  *r = input_record{};
  const int rc = map_.type == kOvdFixedField ? next_fixed(r) : next_delimited(r);
  // While a record is being read, records_read_ still holds the number of earlier ones, hence the
  // + 1 in the log messages.
  if (rc != kListEnd) ++records_read_;
  return rc;
}

std::string list_reader::delimited_field(const ovd_field& f) const {
  // Columns count from 1. A position below 1 or past the record's last column gives an empty
  // field, not an error.
  if (f.position < 1 || f.position > store_.count || f.position > kCsvMaxFields) return {};
  return squeezed(store_.field(f.position - 1));
}

void list_reader::take_limited(std::string* out, std::string text, int max, const char* form, int line) {
  if (text.size() <= size_t(max)) {
    *out = std::move(text);
    return;
  }
  // *out is left alone here, and is empty because next() cleared the record.
  ++overflows_;
  if (log_overflows_) log_overflow(form, records_read_ + 1, line, text.size(), max);
}

// A join of parts with one blank, stopping before the part that would pass
// max (which is logged).
static std::string join_parts(const std::string* parts, int n, int max, bool* overflow, size_t* bad_len) {
  std::string joined;
  for (int i = 0; i < n; ++i) {
    if (parts[i].empty()) continue;
    // With 70 characters joined and a part of 10, grown is 81 and passes 80: the join stops at 70,
    // later parts are dropped even if they would fit, and the length reported is 10, that of the
    // part alone.
    const size_t grown = joined.size() + (joined.empty() ? 0 : 1) + parts[i].size();
    if (grown > size_t(max)) {
      *overflow = true;
      *bad_len = parts[i].size();
      break;
    }
    if (!joined.empty()) joined += ' ';
    joined += parts[i];
  }
  return joined;
}

int list_reader::next_delimited(input_record* r) {
  const int rc = fscan_csv(in_, store_, ',', '"', longest_);
  if (rc == kCsvEof) return kListEnd;
  if (rc == kCsvSyntax) {
    char text[96];
    std::snprintf(text, sizeof text, kBatchCsv.syntax_text, records_read_ + 1, store_.error_pos + 1);
    NUVLogErr(records_read_ + 1, "read_delimited()", text, store_.raw.c_str());
    return -1;
  }
  if (rc == kCsvOverflow) {
    char text[96];
    std::snprintf(text, sizeof text, kBatchCsv.overflow_text, records_read_ + 1, longest_);
    NUVLogErr(-2, "read_delimited()", text, nullptr);
    return -2;
  }
  const int record = records_read_ + 1;
  take_limited(&r->key, delimited_field(map_.key), int(kInputFieldMax), "record(%d) KEY_OVERFLOW len=%d max(%d)", 0);
  std::string parts[kOvdNamePartsMax];
  // With a part count of 0 the name is the single column in name_parts[0]; the last line is
  // handled the same way.
  const int name_parts = map_.name_part_count > 0 ? map_.name_part_count : 1;
  for (int i = 0; i < name_parts; ++i) parts[i] = delimited_field(map_.name_parts[i]);
  bool overflow = false;
  size_t bad_len = 0;
  r->person = join_parts(parts, name_parts, kDelimitedFieldMax, &overflow, &bad_len);
  if (overflow) {
    ++overflows_;
    if (log_overflows_) log_overflow("record(%d) NAME_OVERFLOW len=%d max(%d)", record, 0, bad_len, kDelimitedFieldMax);
  }
  take_limited(&r->company, delimited_field(map_.company), kDelimitedFieldMax,
               "record(%d) COMPANY_NAME_OVERFLOW len=%d max(%d)", 0);
  std::string* lines[kOvdAddressLinesMax] = {&r->address1, &r->address2};
  for (int i = 0; i < map_.address_count; ++i) {
    take_limited(lines[i], delimited_field(map_.address[i]), kDelimitedFieldMax,
                 "record(%d) DELIVERY_LINE_%d_OVERFLOW len=%d max(%d)", i + 1);
  }
  const int last_parts = map_.last_part_count > 0 ? map_.last_part_count : 1;
  // parts is used again here; join_parts reads just the slots filled by this loop, so leftover
  // name parts do not get in.
  for (int i = 0; i < last_parts; ++i) parts[i] = delimited_field(map_.last_parts[i]);
  overflow = false;
  r->last_line = join_parts(parts, last_parts, kDelimitedFieldMax, &overflow, &bad_len);
  if (overflow) {
    ++overflows_;
    if (log_overflows_) log_overflow("record(%d) LAST_LINE_OVERFLOW len=%d max(%d)", record, 0, bad_len, kDelimitedFieldMax);
  }
  return 0;
}

int list_reader::next_fixed(input_record* r) {
  char buffer[kFixedLineMax + 1];
  int length = 0;
  if (ztgets(buffer, sizeof buffer, in_, line_mode_, &length) == nullptr) {
    if (std::ferror(in_)) {
      NUVLogErr(-1, "read_fixed_field()", "ztgets() failure", nullptr);
      return -1;
    }
    return kListEnd;
  }
  // Stored before the length check, so a line of the wrong length can still be echoed whole.
  line_.assign(buffer, size_t(length));
  if (length != map_.record_length) {
    NUVLogErr(-2, "read_fixed_field()", "Fixed-field Bad Record Length", nullptr);
    return -2;
  }
  auto cut = [&](const ovd_field& f) -> std::string {
    if (f.position < 1 || f.length <= 0 || f.position > length) return {};
    const int start = f.position - 1;
    // A field that runs past the line is cut at the line's end: position 11 and length 30 in a
    // line of 25 give start 10 and width 15.
    const int width = f.length < length - start ? f.length : length - start;
    char field[kInputFieldMax + 1];
    fcmn_copy_field(field, buffer + start, width, int(kInputFieldMax));
    fcmn_squeeze(field);
    return field;
  };
  auto join = [&](const ovd_field* f, int n, const char* overflow_text) -> std::string {
    std::string joined;
    for (int i = 0; i < n; ++i) {
      const std::string part = cut(f[i]);
      if (part.empty()) continue;
      if (!joined.empty()) joined += ' ';
      joined += part;
    }
    // Unlike the delimited join, this one joins all parts first and replaces a text over the limit
    // whole; overflows_ is not raised.
    return joined.size() > kInputFieldMax ? overflow_text : joined;
  };
  r->key = cut(map_.key);
  r->person = map_.name_part_count > 0 ? join(map_.name_parts, map_.name_part_count, "NAME_OVERFLOW")
                                       : cut(map_.name_parts[0]);
  r->company = cut(map_.company);
  if (map_.address_count > 0) r->address1 = cut(map_.address[0]);
  if (map_.address_count > 1) r->address2 = cut(map_.address[1]);
  r->last_line = map_.last_part_count > 0 ? join(map_.last_parts, map_.last_part_count, "LAST_LINE_OVERFLOW")
                                          : cut(map_.last_parts[0]);
  return 0;
}

void list_reader::append_echo(std::string& out) const {
  if (map_.type == kOvdFixedField) {
    out += ',';
    append_csv_field(out, line_);
    return;
  }
  const int n = store_.count < kCsvMaxFields ? store_.count : kCsvMaxFields;
  // The comma goes before each field so that the echo can follow directly on the last field of a
  // list record. With the built-in description, a record of six columns or fewer adds nothing.
  for (int i = map_.built_in ? kBuiltInEchoFirst : 0; i < n; ++i) {
    out += ',';
    append_csv_field(out, store_.field(i));
  }
}

std::string list_reader::header_text() const {
  if (map_.type == kOvdFixedField) return "fixed_field_input";
  std::string out;
  const int n = store_.count < kCsvMaxFields ? store_.count : kCsvMaxFields;
  for (int i = 0; i < n; ++i) {
    if (i > 0) out += ',';
    append_csv_field(out, store_.field(i));
  }
  return out;
}

// A pass may have ended at end of file; a successful fseek also clears that condition, so reading
// can start again. overflows_ is not reset, so field_overflows() adds up over the passes.
bool list_reader::rewind() {
  line_mode_ = kLineEndUnlearned;
  records_read_ = 0;
  return std::fseek(in_, 0, SEEK_SET) == 0;
}

void append_csv_field(std::string& out, std::string_view field, bool quote_high) {
  qualify_field(out, field, ',', '"', quote_high ? kListCsv : kBatchCsv);
}

}  // namespace batchsvc
