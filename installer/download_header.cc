#include "installer/download_header.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "common/paths.h"
#include "installer/file_digest.h"
#include "platform/file.h"

namespace {

constexpr char kHeaderName[] = "hdr.dat";
constexpr char kCheckLogName[] = "hdr_check.log";

std::string in_folder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

struct header_line {
  std::string name;
  int64_t length = 0;
  std::string digest;  // at most 40 characters
};

// Cuts a line at its first two TABs; nullopt for a line without them.
std::optional<header_line> parse_line(std::string_view line) {
  const size_t tab1 = line.find('\t');
  if (tab1 == std::string_view::npos) return std::nullopt;
  const size_t tab2 = line.find('\t', tab1 + 1);
  if (tab2 == std::string_view::npos) return std::nullopt;
  header_line h;
  h.name = std::string(line.substr(0, tab1));
  const std::string length(line.substr(tab1 + 1, tab2 - tab1 - 1));
  h.length = std::strtoll(length.c_str(), nullptr, 10);
  h.digest = std::string(line.substr(tab2 + 1, 40));
  return h;
}

// Reads the header's lines, each cut to kHeaderLineMax characters and
// without its line end (LF or CR LF). False when it cannot be opened.
bool read_header(const std::string& path, std::vector<std::string>* lines) {
  std::FILE* in = platform::open_file(path.c_str(), "re");
  if (in == nullptr) return false;
  std::string line;
  int c;
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines->push_back(std::move(line));
      line.clear();
      any = false;
    } else if (line.size() < kHeaderLineMax) {
      line += static_cast<char>(c);
    }
  }
  if (any) lines->push_back(std::move(line));
  std::fclose(in);
  return true;
}

// The check log: created anew, then entries appended.
class check_log {
 public:
  explicit check_log(std::string path) : path_(std::move(path)) {}
  bool create() {
    std::FILE* f = platform::open_file(path_.c_str(), "we");
    if (f == nullptr) return false;
    const bool ok = std::fputs("*** DOWNLOAD CHECK ***\r\n\r\n", f) >= 0;
    return std::fclose(f) == 0 && ok;
  }
  void entry(const std::string& title, const std::string& text) {
    std::FILE* f = platform::open_file(path_.c_str(), "a+e");
    if (f == nullptr) return;  // the result code still reports the outcome
    std::fprintf(f, "%s\r\n%s\r\n\r\n", title.c_str(), text.c_str());
    std::fclose(f);
  }

 private:
  std::string path_;
};

std::string fatal_title(int64_t code, int64_t length, const std::string& path) {
  switch (code) {
    case FILE_SHA_SEEK_END: return "FATAL: fseek(END) " + path;
    case FILE_SHA_LENGTH: return "FATAL: ftell() " + path;
    case FILE_SHA_MEMORY: return "FATAL: LAX_MALLOC(" + std::to_string(length) + ") for " + path;
    case FILE_SHA_SEEK_SET: return "FATAL: fseek(SET) " + path;
    default: return "FATAL: fread() " + path;
  }
}

// Only the set's own names are opened: a name from the header is never a
// path ("../x", "/etc/x" would reach files outside the media folder).
bool in_file_set(std::string_view name) {
  for (const std::string_view n : kDownloadFileSet) {
    if (n == name) return true;
  }
  return false;
}

bool expected(std::string_view name, int32_t flags) {
  if (name == "lacs.exe") return (flags & kHdrCheckLacs) != 0;
  if (name == "lot.exe") return (flags & kHdrCheckElot) != 0;
  return true;
}

}  // namespace

int hdr_check(int32_t flags) {
  const std::string media = nuv_media();
  check_log log(in_folder(media, kCheckLogName));
  // Decision: a check log that cannot be created gives -1, as no header:
  // the check would otherwise pass without its record.
  if (!log.create()) return -1;
  const std::string header = in_folder(media, kHeaderName);
  std::vector<std::string> lines;
  if (!read_header(header, &lines)) {
    log.entry("REQUIRED HEADER " + header + " NOT FOUND", "ALL FTP UPDATE FILES MUST BE IN " + in_folder(media, ""));
    return -1;
  }
  int verified = 0, errors = 0, missing = 0;
  std::set<std::string, std::less<>> listed;
  for (const std::string& text : lines) {
    const std::optional<header_line> line = parse_line(text);
    if (!line) continue;
    // Decision: a line naming another file counts as an error, so a
    // header that was tampered with never passes.
    if (!in_file_set(line->name)) {
      log.entry("ERROR: bad name in header -- " + line->name, "NOT A FILE OF THE DOWNLOAD SET");
      ++errors;
      continue;
    }
    listed.insert(line->name);
    if (line->name == "lacs.exe" && !(flags & kHdrCheckLacs)) {
      log.entry("SKIPPING FILE -- " + line->name, "LACS IS NOT ENABLED");
      continue;
    }
    if (line->name == "lot.exe" && !(flags & kHdrCheckElot)) {
      log.entry("SKIPPING FILE -- " + line->name, "eLOT IS NOT ENABLED");
      continue;
    }
    const std::string path = in_folder(media, line->name);
    char digest[kDigestTextSize] = "";
    const int64_t length = file_sha(path.c_str(), digest);
    if (length == FILE_SHA_OPEN) {
      log.entry("MISSING FILE -- " + path, "");
      ++missing;
    } else if (length < 0) {
      log.entry(fatal_title(length, line->length, path), "");
      return static_cast<int>(length);
    } else if (length != line->length) {
      char title[512];
      std::snprintf(title, sizeof title, "ERROR: bad length for %s (%" PRId64 " expected vs. %" PRId64 " found)",
                    path.c_str(), line->length, length);
      log.entry(title, "DOWNLOAD THIS FILE AGAIN -- BAD FTP DOWNLOAD");
      ++errors;
    } else if (line->digest != digest) {
      log.entry("ERROR: bad sha for " + path + " (" + digest + ")", "DOWNLOAD THIS FILE AGAIN -- BAD FTP DOWNLOAD");
      ++errors;
    } else {
      log.entry("OK: " + path, digest);
      ++verified;
    }
  }
  // Every file of the set must be listed: a header without its line
  // would otherwise pass a file that was never checked. A header with no
  // lines at all checks as nothing verified and nothing wrong.
  for (const std::string_view name : kDownloadFileSet) {
    if (lines.empty() || !expected(name, flags) || listed.count(name) != 0) continue;
    log.entry("MISSING FILE -- " + in_folder(media, name), "NOT LISTED IN " + header);
    ++missing;
  }
  log.entry("*** SUMMARY ***", "verified:" + std::to_string(verified) + " errors:" + std::to_string(errors) +
                                   " missing:" + std::to_string(missing) + " ");
  return errors + missing;
}

bool header_line_matches(const std::string& folder, std::string_view name, std::string* why) {
  if (!in_file_set(name)) {
    *why = std::string(name) + " is not a file of the download set";
    return false;
  }
  const std::string header = in_folder(folder, kHeaderName);
  std::vector<std::string> lines;
  if (!read_header(header, &lines)) {
    *why = "REQUIRED HEADER " + header + " NOT FOUND";
    return false;
  }
  const std::string path = in_folder(folder, name);
  for (const std::string& text : lines) {
    const std::optional<header_line> line = parse_line(text);
    if (!line || line->name != name) continue;
    char digest[kDigestTextSize] = "";
    const int64_t length = file_sha(path.c_str(), digest);
    if (length < 0) {
      *why = "cannot read " + path + " (" + std::to_string(length) + ")";
      return false;
    }
    if (length != line->length) {
      *why = "bad length for " + path + " (" + std::to_string(line->length) + " expected vs. " +
             std::to_string(length) + " found)";
      return false;
    }
    if (line->digest != digest) {
      *why = "bad sha for " + path + " (" + digest + ")";
      return false;
    }
    return true;
  }
  *why = "no line for " + std::string(name) + " in " + header;
  return false;
}

int AMSBldHdr(void) {
  const std::string media = nuv_media();
  const std::string header = in_folder(media, kHeaderName);
  // Written whole beside the header and renamed over it.
  const std::string temp = header + ".new";
  std::FILE* out = platform::open_file(temp.c_str(), "we");
  if (out == nullptr) return -1;
  bool ok = true;
  for (const std::string_view name : kDownloadFileSet) {
    const std::string path = in_folder(media, name);
    char digest[kDigestTextSize] = "";
    const int64_t length = file_sha(path.c_str(), digest);
    ok = std::fprintf(out, "%.*s\t%" PRId64 "\t%s\n", static_cast<int>(name.size()), name.data(), length,
                      length < 0 ? "" : digest) > 0 &&
         ok;
  }
  ok = std::fclose(out) == 0 && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, header, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    return -1;
  }
  return 0;
}
NUV_EXPORT_UNDERSCORE(AMSBldHdr)

int AMSHdrChk(const int32_t* flags) { return hdr_check(flags != nullptr ? *flags : 0); }
NUV_EXPORT_UNDERSCORE(AMSHdrChk)

long long AMSGetSha(const char* path, char* digest) {
  if (path == nullptr || digest == nullptr) return FILE_SHA_OPEN;
  return file_sha(nuv_map_path(path).c_str(), digest);
}
