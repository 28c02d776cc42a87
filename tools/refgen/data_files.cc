#include "tools/refgen/data_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/file.h"
#include "tools/refgen/elot_files.h"
#include "tools/refgen/zip4_files.h"

const char* data_folder_name(data_folder folder) {
  switch (folder) {
    case data_folder::zip4:
      return "zip4";
    case data_folder::elot:
      return "elot";
    case data_folder::dpv:
      return "dpv";
    case data_folder::lacslink:
      return "lacslink";
  }
  return "";
}

std::string data_folder_path(const std::string& root, data_folder folder) {
  return root + "/" + data_folder_name(folder);
}

std::optional<std::vector<data_file>> build_data_files(const universe& u, const std::string& version, amsii_rows& rows,
                                                       std::string& error) {
  std::vector<data_file> files;
  if (!add_zip4_files(u, version, rows, files, error) || !add_elot_files(u, version, files, error)) {
    return std::nullopt;
  }
  return files;
}

bool write_data_files(const std::vector<data_file>& files, const std::string& root, std::string& error) {
  for (const data_file& f : files) {
    const std::filesystem::path path = std::filesystem::path(data_folder_path(root, f.folder)) / f.name;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
      error = "cannot create " + path.parent_path().string() + ": " + ec.message();
      return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(platform::open_file(path.c_str(), "wb"), &std::fclose);
    if (!out) {
      error = "cannot write " + path.string() + ": " + std::strerror(errno);
      return false;
    }
    const bool written = std::fwrite(f.bytes.data(), 1, f.bytes.size(), out.get()) == f.bytes.size();
    if (std::fclose(out.release()) != 0 || !written) {
      error = "cannot write " + path.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}
