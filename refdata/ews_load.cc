/*
 * Fills the table `ews` from a fixed-width file by way of a text file that the MySQL bulk load can
 * read. load_ews is the entry point and runs the steps in a fixed order: make sure the table
 * exists, read the input into memory, write the load file, empty the table, load, count and
 * commit. The old rows are not touched until the input is read and the load file is written. A
 * step that fails ends the load with its own negative code, so a result of 0 or more is a row
 * count.
 */
#include "refdata/ews_load.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <mysql.h>

#include "common/log.h"
#include "common/text.h"
#include "platform/fault.h"
#include "platform/file.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/amsii_settings.h"

namespace {

constexpr size_t kRecordSize = 89;
constexpr size_t kDescriptionSize = 51;

// Place of a field in the record, in bytes. append_field copies a field into a 32-byte buffer with
// a terminator, so a size must stay below 32; the longest here is 28.
struct ews_field {
  size_t offset;
  size_t size;
};
// ZIP, pre-directional, street name, suffix, post-directional.
constexpr ews_field kFields[] = {{0, 5}, {5, 2}, {7, 28}, {35, 4}, {39, 2}};

// The columns stand in the order of kFields, because the bulk load names no columns and fills them
// from left to right. Each width equals the size of its field.
constexpr const char* kCreateTable =
    "CREATE TABLE ews (zp5 char(5),prd varchar(2),str varchar(28),sfx varchar(4),psd varchar(2),"
    "INDEX (zp5,str)) ENGINE=HEAP";

// Drops the result of fclose, which is enough for the input file and for error paths.
// write_load_file closes its finished file itself to see that result.
struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// The format must take an int and then a string, in this order. The code comes back unchanged, so
// a caller can log and return in one statement.
int fail(int code, const char* format, int err, const std::string& path) {
  char text[512];
  std::snprintf(text, sizeof text, format, err, path.c_str());
  NUVLogErr(code, "fx()", text, nullptr);
  return code;
}

// Appends one field of a record in the intermediate file's form.
void append_field(std::string& line, const char* record, const ews_field& field) {
  if (record[field.offset] == ' ') {
    line += "\\N";
    return;
  }
  char text[32];
  std::memcpy(text, record + field.offset, field.size);
  text[field.size] = '\0';
  fcmn_rtrim(text);
  for (const char* c = text; *c != '\0'; ++c) {
    // A TAB, CR or LF inside a field would split the line for the bulk load. The cast keeps
    // Latin-1 letters above 127, which are negative where char is signed.
    if (static_cast<unsigned char>(*c) < 32) continue;
    // Backslash is the default escape of LOAD DATA, so a single one would be taken as the start of
    // an escape and not as data.
    if (*c == '\\') line += '\\';
    line += *c;
  }
}

// Reads the whole input file. Returns 0 or a step code (logged).
int read_input(const std::string& path, std::unique_ptr<char[]>& data, long& length) {
  file_ptr in(platform::open_file(path.c_str(), "rb"));
  if (!in) return fail(kEwsOpenFailed, "FATAL: fopen() %d on %s\n", errno, path);
  if (std::fseek(in.get(), 0, SEEK_END) != 0) return fail(kEwsSeekEndFailed, "FATAL: fseek(END) %d on %s\n", errno, path);
  length = std::ftell(in.get());
  if (length < 0) return fail(kEwsTellFailed, "FATAL: ftell() %d on %s\n", errno, path);
  // An injected fault leaves data null and so takes the same path as a real allocation failure.
  // This relies on the caller passing an empty pointer.
  if (!platform::fault_fires(platform::sys_op::alloc)) data.reset(new (std::nothrow) char[length + 1]);
  if (!data) {
    char detail[48];
    std::snprintf(detail, sizeof detail, "mem_request=%ld", length);
    NUVLogErr(kEwsNoMemory, "fx()", "TEMP_MALLOC()", detail);
    return kEwsNoMemory;
  }
  if (std::fseek(in.get(), 0, SEEK_SET) != 0) return fail(kEwsSeekSetFailed, "FATAL: fseek(SET) %d on %s\n", errno, path);
  const size_t got = std::fread(data.get(), 1, static_cast<size_t>(length), in.get());
  if (got != static_cast<size_t>(length)) {
    // At most 10 bytes are copied into 11 zeroed ones, so the text stays terminated even when
    // nothing was read.
    char first[11] = {};
    std::memcpy(first, data.get(), got < 10 ? got : 10);
    char text[600];
    std::snprintf(text, sizeof text, "FATAL: fread() %d on %s %ld/%zu %s\n", errno, path.c_str(), length, got, first);
    NUVLogErr(kEwsReadFailed, "fx()", text, nullptr);
    return kEwsReadFailed;
  }
  return 0;
}

// Writes the intermediate file from the records. Returns 0 or -8 (logged);
// the description of the header record goes to `description`.
int write_load_file(const std::string& path, const char* data, long length, std::string& description) {
  file_ptr out(platform::open_file(path.c_str(), "wb"));
  if (!out) return fail(kEwsWriteFailed, "FATAL: fopen() %d on %s\n", errno, path);
  // The division drops a short rest: 185 bytes give 2 records, and the last 7 bytes are not looked
  // at.
  const size_t records = static_cast<size_t>(length) / kRecordSize;
  std::string line;
  for (size_t r = 0; r < records; ++r) {
    const char* record = data + r * kRecordSize;
    // Header records are skipped wherever they stand, but only the first one sets the description.
    if (record[0] == 'C') {
      if (description.empty()) description.assign(record, kDescriptionSize);
      continue;
    }
    line.clear();
    for (size_t f = 0; f < std::size(kFields); ++f) {
      if (f > 0) line += '\t';
      append_field(line, record, kFields[f]);
    }
    // Must match the LINES TERMINATED BY clause in load_ews.
    line += "\r\n";
    if (std::fwrite(line.data(), 1, line.size(), out.get()) != line.size()) {
      return fail(kEwsWriteFailed, "FATAL: fwrite() %d on %s\n", errno, path);
    }
  }
  // Closing flushes the buffer, so a write error may show only here. release() keeps the closer
  // from closing the file a second time.
  if (std::fclose(out.release()) != 0) return fail(kEwsWriteFailed, "FATAL: fclose() %d on %s\n", errno, path);
  return 0;
}

}  // namespace

int load_ews() {
  int missing = 0;
  if (amsii_statement("SELECT count(*) FROM ews") < 0) return kEwsTableFailed;
  if (CountAMSII("fx()", &missing) < 0) return kEwsTableFailed;
  if (missing != 0 && ExecAMSII(kCreateTable) != 0) return kEwsTableFailed;

  const std::string input = ews_file_path();
  const std::string load_file = ews_load_file_path();
  std::unique_ptr<char[]> data;
  long length = 0;
  if (const int rc = read_input(input, data, length); rc != 0) return rc;
  std::string description;
  if (const int rc = write_load_file(load_file, data.get(), length, description); rc != 0) return rc;
  data.reset();

  // The table holds the rows of the file, never those of an earlier start.
  if (ExecAMSII("DELETE FROM ews") != 0) return kEwsLoadFailed;
  char path[1024];
  // The path stands inside a quoted SQL literal, so it is escaped first.
  if (amsii_escape(path, sizeof path, load_file) < 0) {
    NUVLogErr(kEwsLoadFailed, "fx()", "FATAL: EWS load path too long", load_file.c_str());
    return kEwsLoadFailed;
  }
  std::string load = "LOAD DATA LOCAL INFILE '";
  load += path;
  // The doubled backslashes leave \r\n for the server to decode. TAB between fields and \N for
  // NULL are the defaults of LOAD DATA, so no clause names them.
  load += "' INTO TABLE ews CHARACTER SET latin1 LINES TERMINATED BY '\\r\\n'";
  if (ExecAMSII(load.c_str()) != 0) return kEwsLoadFailed;

  if (amsii_statement("SELECT count(*) FROM ews") < 0) return kEwsCommitFailed;
  const int count = CountAMSII("fx()", nullptr);
  amsii_thread_context& ctx = thread_amsii_context();
  if (count < 0) return kEwsCommitFailed;
  if (mysql_commit(ctx.connection) != 0) {
    NUVLogErr(static_cast<int>(mysql_errno(ctx.connection)), "fx()", "COMMIT", mysql_error(ctx.connection));
    return kEwsCommitFailed;
  }

  // The description has at most 51 characters, so the title fits. Without a header record the
  // parentheses are empty.
  char title[128];
  std::snprintf(title, sizeof title, "EWS %d records (%s)", count, description.c_str());
  NUVLog(title, nullptr, nullptr);
  return count;
}
