/*
 * Reads the input list twice through j.echo: a first pass counts records and CSV errors, and a
 * second, after a rewind, feeds records to a block_builder that fills j.blocks. A
 * quality-assurance run goes the same way but adds just the records qa_sample picks, so it needs
 * the count before its second pass. Failures go through one helper, which logs them and hands back
 * the code to return.
 */
#include "batchsvc/list_import.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "batchsvc/address_blocks.h"
#include "common/log.h"
#include "common/paths.h"
#include "platform/file.h"

namespace batchsvc {
namespace {

int fail(int code, const std::string& text, const char* location = "import_open()") {
  NUVLogErr(code, location, text.c_str(), nullptr);
  return code;
}

std::string errno_text(const char* what, const std::string& path) {
  // The size bounds the message: snprintf cuts a long path, and the error text after it, instead
  // of overrunning. Call this straight after the failing call, since errno is read here.
  char text[600];
  std::snprintf(text, sizeof text, "%s(%s) errno=%d - %s", what, path.c_str(), errno, std::strerror(errno));
  return text;
}

bool write_header(const std::string& dir, const std::string& text) {
  std::FILE* f = platform::open_file((dir + "/input.hdr").c_str(), "wb");
  if (f == nullptr) {
    NUVLogErr(errno, "write_hdr.fopen()", "input.hdr", std::strerror(errno));
    return false;
  }
  const bool written = platform::write_stream(f, text.data(), text.size());
  // Closing stands on the left of && so that the stream is closed even after a failed write;
  // either failure makes the result false.
  return platform::close_stream(f) && written;
}

}  // namespace

int import_list(job& j, bool short_svcfile, int spc_delim, const std::function<void(int)>& progress) {
  const std::string path = nuv_map_path(j.settings.input_path);
  if (!j.echo.open(path, j.description, spc_delim)) return fail(-1, errno_text("import_open.fopen", path));
  // Count, and check the whole list before anything is sent.
  int syntax_errors = 0;
  input_record r;
  for (int rc; (rc = j.echo.next(&r)) != kListEnd;) {
    // A result of -2 (a record too long, or a line of the wrong length) is not counted, so it does
    // not stop the import.
    if (rc == -1) ++syntax_errors;
    // The header takes the fields of the record just read, so it has to be written inside the
    // pass, while that is still the first record.
    if (j.echo.records_read() == 1) {
      const std::string header =
          std::string(kInputHeaderColumns) + (short_svcfile ? std::string() : j.echo.header_text());
      if (!write_header(j.dir, header)) return fail(-1, "write_hdr() input.hdr");
    }
  }
  j.record_count = j.echo.records_read();
  j.echo.log_overflows(false);  // the passes after the count read the same fields again
  if (syntax_errors > 0) return fail(-2, "import_open.read_delimited() csv_err=" + std::to_string(syntax_errors));
  if (!j.echo.rewind()) return fail(-3, errno_text("import_open.fseek", "0L"));
  block_builder builder(j.settings.request_mask, j.settings.client_text, j.description.key.given(), &j.blocks);
  std::string error;
  for (int record = 0; j.echo.next(&r) != kListEnd; ++record) {
    // A record that cannot be read is sent with the fields it was left with.
    if (!builder.add(r, record, &error)) return fail(-5, error);
    if ((record + 1) % kImportProgressEvery == 0) progress(record + 1);
  }
  if (!builder.finish(&error)) return fail(-5, error);
  if (!j.echo.rewind()) return fail(-8, errno_text("import_open.fseek", "0L"));
  return 0;
}

std::vector<int> qa_sample(int count) {
  constexpr int kStep = 2 * (kBurstRecordsMax - 1);  // 1,022
  std::vector<int> chosen;
  if (count <= kBurstRecordsMax) {
    for (int i = 0; i < count; ++i) chosen.push_back(i);
    return chosen;
  }
  // The stepping below would give only records 0 to 510 here (n is 511 and error stays at 511), so
  // this count has its own case, which leaves out record 0 instead.
  if (count == kBurstRecordsMax + 1) {
    for (int i = 1; i <= kBurstRecordsMax; ++i) chosen.push_back(i);
    return chosen;
  }
  chosen.push_back(0);
  // For count 1,024, n is 1,022 and error starts at 0: record 1 is taken and error falls to
  // -1,022, record 2 is skipped and error returns to 0, and so on. That takes the odd records 1 to
  // 1,021, which with record 0 makes 512.
  const int n = count - 2;
  long error = kStep - n;
  for (int record = 1; record < n && int(chosen.size()) < kBurstRecordsMax; ++record) {
    if (error < 0) {
      error += kStep;
    } else {
      chosen.push_back(record);
      error += kStep - 2L * n;
    }
  }
  return chosen;
}

int import_list_qa(job& j, int spc_delim) {
  constexpr const char* kWhere = "import_open_qa()";
  const std::string path = nuv_map_path(j.settings.input_path);
  if (!j.echo.open(path, j.description, spc_delim)) return fail(-1, errno_text("import_open.fopen", path), kWhere);
  int syntax_errors = 0;
  input_record r;
  for (int rc; (rc = j.echo.next(&r)) != kListEnd;) {
    if (rc == -1) ++syntax_errors;
  }
  j.record_count = j.echo.records_read();
  j.echo.log_overflows(false);
  // A field over its limit is logged and the record sent, as in a normal
  // run: a list that a normal run takes is never refused here.
  if (j.description.type == kOvdDelimited) {
    if (syntax_errors > 0) {
      return fail(-3, "import_open.read_delimited() csv_err=" + std::to_string(syntax_errors), kWhere);
    }
    NUVLog("CSV - Sanity check", path.c_str(), ("CSV valid " + std::to_string(j.record_count) + " records").c_str());
  }
  if (!j.echo.rewind()) return fail(-4, errno_text("import_open.fseek", "0L"), kWhere);
  block_builder builder(j.settings.request_mask, j.settings.client_text, false, &j.blocks);
  builder.use_qa_form();
  std::string error;
  const std::vector<int> chosen = qa_sample(j.record_count);
  size_t next = 0;
  // chosen is in rising order, so one forward pass is enough: other records are read and dropped,
  // and the loop ends once the last chosen one is added.
  for (int record = 0; next < chosen.size() && j.echo.next(&r) != kListEnd; ++record) {
    if (record != chosen[next]) continue;
    ++next;
    if (!qa_name_part(r).empty()) ++j.qa_named;
    if (!builder.add(r, record, &error)) return fail(-1, error, kWhere);
  }
  if (!builder.finish(&error)) return fail(-1, error, kWhere);
  if (!j.echo.rewind()) return fail(-7, errno_text("import_open.fseek", "0L"), kWhere);
  return 0;
}

}  // namespace batchsvc
