/*
 * Builds the whole file in memory, a header and then one fixed-width record per street with no
 * line ends, and opens the output only once every field has fitted. A field that is too long thus
 * leaves an existing file untouched.
 */
#include "tools/refgen/ews_writer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/file.h"

namespace {

constexpr size_t kRecordSize = 89;

struct field {
  size_t offset;
  size_t size;
};
constexpr field kZip{0, 5}, kPredir{5, 2}, kName{7, 28}, kSuffix{35, 4}, kPostdir{39, 2};

bool put(std::string& record, const field& f, const std::string& value, std::string& error) {
  if (value.size() > f.size) {
    error = "EWS field \"" + value + "\" is longer than " + std::to_string(f.size) + " characters";
    return false;
  }
  record.replace(f.offset, value.size(), value);
  return true;
}

}  // namespace

bool write_ews_file(const universe& u, const std::string& path, std::string& error) {
  std::string data;
  std::string header(kRecordSize, ' ');
  header[0] = 'C';
  // A description is cut to the 88 bytes after the 'C', where an overlong street field is refused.
  header.replace(1, std::min(u.ews_description.size(), kRecordSize - 1), u.ews_description, 0, kRecordSize - 1);
  data += header;
  for (const u_ews_street& s : u.ews) {
    std::string record(kRecordSize, ' ');
    if (!put(record, kZip, s.zip, error) || !put(record, kPredir, s.predir, error) ||
        !put(record, kName, s.name, error) || !put(record, kSuffix, s.suffix, error) ||
        !put(record, kPostdir, s.postdir, error)) {
      return false;
    }
    data += record;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(platform::open_file(path.c_str(), "wb"), &std::fclose);
  // release() gives up the stream before fclose, so a failed flush is reported and the deleter
  // does not close it again.
  if (!out || std::fwrite(data.data(), 1, data.size(), out.get()) != data.size() || std::fclose(out.release()) != 0) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
