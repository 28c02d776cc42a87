// AMSExtractDownload and AMSInstallDownload: a download unpacked into
// download/temp, then moved into the database and versioned data folders.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <string>

#include "installer/download_header.h"
#include "installer/install_extract.h"
#include "installer/install_settings.h"
#include "installer/installer_exports.h"
#include "installer/setup_log.h"
#include "installer/side_folders.h"
#include "installer/wildcard.h"
#include "platform/file.h"
#include "platform/file_lookup.h"

namespace fs = std::filesystem;

namespace {

// A name that stays a single file name in the downloads folder.
bool plain_file_name(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  const std::string_view n(name);
  if (n == "." || n == "..") return false;
  for (const char c : n) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

bool in_download_set(const std::string& file_name) {
  for (const std::string_view member : kDownloadFileSet) {
    if (member == file_name) return true;
  }
  return false;
}

// The first 4 characters of the first line of `folder`/`name` (either
// letter case); false when the file is missing or the line empty.
bool read_version(const std::string& folder, const std::string& name, char version[5]) {
  std::string opened;
  const int fd = platform::open_nocase(folder, name, &opened);
  if (fd < 0) return false;
  (void)platform::close_file(fd);
  std::FILE* f = platform::open_file(opened.c_str(), "re");
  if (f == nullptr) return false;
  char line[5] = {};
  size_t n = 0;
  int c;
  while (n < 4 && (c = std::fgetc(f)) != EOF && c != '\n' && c != '\r') line[n++] = static_cast<char>(c);
  std::fclose(f);
  if (n == 0) return false;
  std::memcpy(version, line, 5);
  return true;
}

// The files of `folder` whose names match `pattern`.
std::vector<fs::path> matching_files(const std::string& folder, const std::string& pattern) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.is_regular_file() && member_matches(pattern, e.path().filename().string())) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Moves a file into `folder`, replacing one of the same name: a rename, or
// a copy and a removal across file systems.
bool move_into(const fs::path& file, const std::string& folder, std::string* error) {
  const fs::path dest = fs::path(folder) / file.filename();
  std::error_code ec;
  fs::rename(file, dest, ec);
  if (ec == std::errc::cross_device_link) {
    ec.clear();
    fs::copy_file(file, dest, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::remove(file, ec);
  }
  if (ec) *error = "cannot move " + file.string() + ": " + ec.message();
  return !ec;
}

}  // namespace

int AMSExtractDownload(const char* name, char* version_out, const char* log) {
  if (!setup_log_open(log)) return EXTRACT_DOWNLOAD_EXTRACT;
  if (!plain_file_name(name) || version_out == nullptr) {
    setup_log("ERROR:", "AMSExtractDownload(): bad archive name");
    return EXTRACT_DOWNLOAD_EXTRACT;
  }
  const std::string folder = download_folder();
  // The archive NAME.exe, or NAME as given when only that file exists.
  std::string file_name = std::string(name) + ".exe";
  if (!fs::exists(folder + "/" + file_name) && fs::is_regular_file(folder + "/" + name)) file_name = name;
  const std::string archive = folder + "/" + file_name;

  // Archives outside the download file set are checked by their members'
  // CRC-32 alone.
  if (in_download_set(file_name)) {
    std::string why;
    if (!header_line_matches(folder, file_name, &why)) {
      setup_log("ERROR:", why);
      return EXTRACT_DOWNLOAD_HEADER;
    }
  }
  const std::string temp = download_temp_folder();
  install_transaction txn;
  txn.add_target(temp);
  std::string error;
  if (!txn.prepare(&error)) {
    setup_log("ERROR:", error);
    return EXTRACT_DOWNLOAD_EXTRACT;
  }
  if (extract(archive, txn.staged(temp), {}, data_archive_password(), 1) != 0) {
    setup_log("ERROR:", "cmd(1)");
    return EXTRACT_DOWNLOAD_EXTRACT;
  }
  // Decision: the version file is named after the archive name without
  // its ".exe", so "usa" and "usa.exe" both read version.usa.
  std::string base = name;
  if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".exe") == 0) base.resize(base.size() - 4);
  const std::string version_file = base == "common" ? "version.txt" : "version." + base;
  char version[5] = {};
  if (!read_version(txn.staged(temp), version_file, version)) {
    setup_log("ERROR:", "get_version(2)");
    return EXTRACT_DOWNLOAD_VERSION;
  }
  std::string failed;
  if (!setup_log_reopen() || !txn.commit(&error, &failed)) {
    setup_log("ERROR:", error);
    return EXTRACT_DOWNLOAD_EXTRACT;
  }
  std::memcpy(version_out, version, 5);
  return EXTRACT_DOWNLOAD_OK;
}

int AMSInstallDownload(const char* name, const char* /*unused*/) {
  if (!setup_log_reopen()) return -1;
  setup_log(nullptr, "AMSInstallDownload()");
  if (!plain_file_name(name)) {
    setup_log("ERROR: cmd(1)", "bad archive name");
    return -1;
  }
  const std::string temp = download_temp_folder();
  const std::string database = amsii_database_folder();
  const std::string versioned = versioned_data_folder(name);
  install_transaction txn;
  txn.add_target(temp);
  txn.add_target(database);
  txn.add_target(versioned);
  std::string error;
  if (!txn.prepare(&error)) {
    setup_log("ERROR: cmd(1)", error);
    return -1;
  }
  const std::string staged_temp = txn.staged(temp);

  // 1: the version files go.
  for (const fs::path& f : matching_files(staged_temp, "version.*")) {
    std::error_code ec;
    if (!fs::remove(f, ec) || ec) {
      setup_log("ERROR: cmd(1)", "delete " + temp + "/version.*: " + ec.message());
      return -1;
    }
  }
  // 2 to 6: the moves. Those of the database files fail when they find no
  // file (as MOVE does); decision: the last, the rest of the download, may
  // find none, since a download may hold database files alone.
  struct move_step {
    const char* pattern;
    std::string to;  // the target named in the log
  };
  const move_step steps[] = {{"*.frm", database}, {"*.MYD", database}, {"*.MYI", database},
                             {"db.opt", database}, {"*.*", versioned}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    const int code = -static_cast<int>(i + 2);
    const std::string text = "move " + temp + "/" + steps[i].pattern + " " + steps[i].to;
    const std::vector<fs::path> files = matching_files(staged_temp, steps[i].pattern);
    if (files.empty() && i + 1 < std::size(steps)) {
      setup_log(("ERROR: cmd(" + std::to_string(-code) + ")").c_str(), text + ": no file");
      return code;
    }
    for (const fs::path& f : files) {
      if (!move_into(f, txn.staged(steps[i].to), &error)) {
        setup_log(("ERROR: cmd(" + std::to_string(-code) + ")").c_str(), text + ": " + error);
        return code;
      }
    }
  }
  std::string failed;
  if (!setup_log_reopen() || !txn.commit(&error, &failed)) {
    // The step of the folder that could not be swapped in.
    const int code = failed == database ? -2 : failed == versioned ? -6 : -1;
    setup_log(("ERROR: cmd(" + std::to_string(-code) + ")").c_str(), error);
    return code;
  }
  return 0;
}
