/*
 * Gathers what the builder of each data kind makes into one result and puts that result on disk.
 * Files held in memory and writers that produce their own files travel in two lists; writing goes
 * through all the files first, then the writers. Each step reports failure by a false or empty
 * result with the reason in error, and the first failure ends the run. Files written before that
 * point stay where they are.
 */
#include "tools/refgen/data_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/file.h"
#include "tools/refgen/dpv_files.h"
#include "tools/refgen/elot_files.h"
#include "tools/refgen/lacs_files.h"
#include "tools/refgen/rdi_files.h"
#include "tools/refgen/suitelink_files.h"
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

std::optional<universe_data_files> build_data_files(const universe& u, const std::string& version, amsii_rows& rows,
                                                    std::string& error) {
  universe_data_files out;
  // The chain stops at the first builder that fails, so error keeps that builder's message. The
  // order of the calls is also the order of the entries in out.files and out.writers.
  if (!add_zip4_files(u, version, rows, out.files, error) || !add_elot_files(u, version, out.files, error) ||
      !add_dpv_files(u, out.writers, error) || !add_rdi_files(u, out.writers, error) ||
      !add_suitelink_files(u, out.writers, error) || !add_lacs_files(u, out.writers, error)) {
    return std::nullopt;
  }
  return out;
}

namespace {

bool make_folder(const std::filesystem::path& folder, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The error code decides, not the return value of create_directories, which is also false when
  // the folder already exists.
  if (ec) error = "cannot create " + folder.string() + ": " + ec.message();
  return !ec;
}

bool write_file(const data_file& f, const std::string& root, std::string& error) {
  const std::filesystem::path path = std::filesystem::path(data_folder_path(root, f.folder)) / f.name;
  // The name may hold a path below the data folder, so the file's own parent is created.
  if (!make_folder(path.parent_path(), error)) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(platform::open_file(path.c_str(), "wb"), &std::fclose);
  if (!out) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(f.bytes.data(), 1, f.bytes.size(), out.get()) == f.bytes.size();
  // fclose stands first so that the file is closed even after a short write, and release keeps the
  // pointer from closing it again. Buffered bytes may reach the disk only here, so a full disk can
  // first show as a failing close.
  if (std::fclose(out.release()) != 0 || !written) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool run_writer(const data_writer& w, const std::string& root, std::string& error) {
  std::filesystem::path folder = data_folder_path(root, w.folder);
  if (!w.subfolder.empty()) folder /= w.subfolder;
  if (!make_folder(folder, error)) return false;
  std::string why;
  if (!w.write(folder.string(), &why)) {
    error = "cannot write the " + w.what + " files in " + folder.string() + ": " + why;
    return false;
  }
  return true;
}

}  // namespace

bool write_data_files(const universe_data_files& data, const std::string& root, std::string& error) {
  for (const data_file& f : data.files) {
    if (!write_file(f, root, error)) return false;
  }
  for (const data_writer& w : data.writers) {
    if (!run_writer(w, root, error)) return false;
  }
  return true;
}
