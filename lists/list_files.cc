/*
 * Opens, reads, writes and closes the streams held in the shared context: input, output, exception
 * and user-defined-field file. Address records pass through read_address_record and
 * write_address_record, which pick the fixed or delimited routines by the type of the file
 * description, so that type has to be set first. Natural lines bypass the description and go
 * through natural_line. Output lines go through put_line, which adds the line end.
 */
#include "lists/list_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "lists/delimited_record.h"
#include "lists/field_ids.h"
#include "lists/fixed_field.h"
#include "lists/line_reader.h"
#include "lists/list_context.h"
#include "lists/normalize.h"
#include "platform/file.h"

namespace {

constexpr const char* kLineEnd = "\r\n";  // output lists keep the original's text-mode line ends

int open_stream(std::FILE*& stream, const char* path, const char* mode, const char* routine) {
  // Opening again replaces the stream, so a run that was not closed does not leak its file. After
  // a failed open the pointer is null.
  if (stream != nullptr) std::fclose(stream);
  stream = platform::open_file(path, mode);
  if (stream == nullptr) {
    // Saved first, because the logging call may change errno.
    const int err = errno;
    NUVLogErr(err, routine, path, std::strerror(err));
    return -1;
  }
  return 0;
}

int close_stream(std::FILE*& stream) {
  // A stream that was never opened counts as closed, so close_outputs can run after a failure at
  // any stage.
  if (stream == nullptr) return 0;
  if (std::fclose(stream) != 0) return -1;
  stream = nullptr;
  return 0;
}

int put_line(std::FILE* stream, const std::string& line, const char* routine) {
  if (stream == nullptr || std::fwrite(line.data(), 1, line.size(), stream) != line.size() ||
      std::fputs(kLineEnd, stream) < 0) {
    NUVLogErr(errno, routine, "fputs(auto_fp)", std::strerror(errno));
    return -1;
  }
  return 0;
}

int count_delimited(int32_t* count) {
  int errors = 0;
  uint32_t n = 0;
  if (nuv_config.SPC_FSPEC[0] != '\0') {
    NUVLog(nullptr, "CSV load file header", nullptr);
    // The header is record 0 and is read first, since the records after it are read by the columns
    // it names. If it fails, no record is tried.
    const int r = read_delimited(0, 0, true, nullptr);
    if (r != 0) {
      char text[64];
      std::snprintf(text, sizeof text, "Failed with %d errors.", 1);
      NUVLog("Interpret header failure", text, nullptr);
      return -1;
    }
    ++n;
  }
  for (;; ++n) {
    const int r = read_delimited(n, 0, false, nullptr);
    if (r == -9999) break;
    // Reading goes on after a bad record, so the negative result tells how many there were: three
    // bad records give -3.
    if (r < 0) ++errors;
  }
  char text[64];
  if (errors > 0) {
    std::snprintf(text, sizeof text, "Failed with %d errors.", errors);
    NUVLog("CSV Count/Sanity check", text, nullptr);
    return -errors;
  }
  std::snprintf(text, sizeof text, "CSV valid %d records", int(n));
  NUVLog("CSV - Sanity check", text, nullptr);
  *count = int32_t(n);
  return 0;
}

}  // namespace

int ImpOpen(const char* path, uint8_t count_records, int32_t* count, char* header) {
  lists_context& c = lists();
  if (open_stream(c.imp_fp, path, "rb", "ImpOpen()") != 0) return -1;
  // What was learned or kept from the previous input must not be applied to this one.
  c.line_end_mode = kLineEndUnlearned;
  c.delimited_header.clear();
  const char* spec = nuv_config.SPC_FSPEC;
  const std::size_t spec_length = std::strlen(spec);
  // Only when no description is loaded: a specification ending in X marks the list as delimited,
  // and its columns are still to come from the header line.
  if (c.file_desc.type == kDescInvalid && spec_length > 0 &&
      (spec[spec_length - 1] == 'X' || spec[spec_length - 1] == 'x')) {
    c.file_desc.type = kDescDelimited;
  }
  (void)header;
  if (count_records == 0 || count == nullptr) return 0;
  int32_t n = 0;
  if (c.file_desc.type == kDescDelimited && nuv_config.SPC_DELIM != 0) {
    const int r = count_delimited(&n);
    if (r != 0) return r;
  } else {
    // A longer line still counts once, since ztgets skips what does not fit; empty lines at the
    // end of the file are not counted.
    char line[kLongestFixedRecord + 2];
    while (ztgets(line, sizeof line, c.imp_fp, c.line_end_mode) != nullptr) ++n;
  }
  std::rewind(c.imp_fp);
  // rewind reports no result, so the position is checked before the caller reads the records from
  // the start.
  if (std::ftell(c.imp_fp) != 0) return -2;
  *count = n;
  return 0;
}

int AutoOpen(const char* path) {
  lists_context& c = lists();
  if (open_stream(c.auto_fp, path, "wb", "AutoOpen()") != 0) return -1;
  // The header has to be the first line, so it is written here, before any record. A natural
  // export empties it for this call.
  if (c.file_desc.type == kDescDelimited && !c.delimited_header.empty() &&
      put_line(c.auto_fp, c.delimited_header, "AutoOpen()") != 0) {
    return -5;
  }
  return 0;
}

int ExceptionOpen(const char* path) { return open_stream(lists().exc_fp, path, "wb", "ExceptionOpen()"); }

int udf_open(const char* path, int mode) {
  return open_stream(lists().udf_fp, path, mode != 0 ? "wb" : "rb", "udf_open()");
}

int ImpClose(void) { return close_stream(lists().imp_fp); }
int AutoClose(void) { return close_stream(lists().auto_fp); }
int ExceptionClose(void) { return close_stream(lists().exc_fp); }
int udf_close(void) { return close_stream(lists().udf_fp); }

int read_address_record(uint32_t record_number, bool join_flags, bool pave_fields) {
  lists_context& c = lists();
  int r;
  if (c.file_desc.type == kDescFixed) {
    r = read_fixed_field(record_number, join_flags);
  } else if (c.file_desc.type == kDescDelimited) {
    r = read_delimited(record_number, (join_flags ? kJoinFlags : 0) | (pave_fields ? kPaveFields : 0), false, nullptr);
  } else {
    return -99;
  }
  // A failed read, or the end of the input, returns before the record is numbered and normalized.
  if (r != 0) return r;
  c.record.record_number = record_number;
  normalize_address_record();
  return 0;
}

int write_address_record(std::string& out) {
  lists_context& c = lists();
  int r;
  if (c.file_desc.type == kDescFixed) {
    r = create_fixed_field(out);
    if (r != 0) return r;
    if (put_line(c.auto_fp, out, "write_fixed_field()") != 0) {
      // Cleared so that directed_export can tell a failed write from a refused record, whose text
      // it saves as an exception.
      out.clear();
      return -1;
    }
    return 0;
  }
  if (c.file_desc.type != kDescDelimited) return -99;
  r = create_delimited(out);
  // Unlike the fixed routine, only a negative result is a refusal here; a positive one is written
  // and reported as 0.
  if (r < 0) return r;
  if (put_line(c.auto_fp, out, "write_delimited()") != 0) {
    out.clear();
    return -1;
  }
  return 0;
}

int write_exception(const std::string& line) { return put_line(lists().exc_fp, line, "write_exception()"); }

namespace {

// The longest natural line: 64 user-defined values of 1,024 characters,
// each quote doubled, with quotes and commas (a stage line is shorter).
constexpr int kNaturalLineSize = 64 * (2 * 1024 + 3) + 64;

// Returns the length of the line, -9999 at the end of the file, or -1 with the error text in line.
// With a mode it reads through ztgets and its line-end rules; without one fgets is used and the
// text is cut at the first CR or LF.
int natural_line(std::FILE* in, uint8_t* mode, uint32_t record_number, std::string& line, const char* routine) {
  // 64 times 2,051 plus 64 is 131,328 characters, and 2 more. The buffer is allocated once and
  // shared by both readers, which relies on there being one caller at a time.
  static std::vector<char> buffer(kNaturalLineSize + 2);
  const int size = int(buffer.size());
  int stored = 0;
  // Keeps an older error from showing up in the message below.
  errno = 0;
  char* got = nullptr;
  if (in != nullptr && mode != nullptr) {
    got = ztgets(buffer.data(), size, in, *mode, &stored);
  } else if (in != nullptr && std::fgets(buffer.data(), size, in) != nullptr) {
    got = buffer.data();
    stored = int(std::strcspn(got, "\r\n"));
    got[stored] = '\0';
  }
  // A line that fills the buffer may have been cut: refused, never taken cut.
  const bool too_long = got != nullptr && stored >= size - 2;
  if (got != nullptr && !too_long) {
    line.assign(got, std::size_t(stored));
    return stored;
  }
  // Only an open stream without a read error has simply ended; a stream that is not open is
  // reported as an error.
  if (!too_long && in != nullptr && std::ferror(in) == 0) return -9999;
  char text[96];
  std::snprintf(text, sizeof text, "ERROR: fgets() rec=%d errno=%d%s", int(record_number) + 1, errno,
                too_long ? " line too long" : "");
  NUVLogErr(-1, routine, text, nullptr);
  line = text;
  return -1;
}

}  // namespace

int read_natural(uint32_t record_number, std::string& line) {
  lists_context& c = lists();
  return natural_line(c.imp_fp, &c.line_end_mode, record_number, line, "read_natural()");
}

int read_natural_udf(uint32_t record_number, std::string& line) {
  return natural_line(lists().udf_fp, nullptr, record_number, line, "read_natural_udf()");
}

// The extension may come with or without its dot: "txt" and ".txt" both turn d and n into d/n.txt,
// and an empty one gives d/n.
std::string list_path(const std::string& dir, const std::string& name, const std::string& ext) {
  std::string path = dir + "/" + name;
  if (ext.empty()) return path;
  return ext[0] == '.' ? path + ext : path + "." + ext;
}
