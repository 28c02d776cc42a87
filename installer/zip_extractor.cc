#include "installer/zip_extractor.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "installer/member_name.h"
#include "installer/progress.h"
#include "installer/wildcard.h"
#include "installer/zip_archive.h"
#include "platform/file.h"

namespace fs = std::filesystem;

namespace {

struct chosen_member {
  const zip_member* member;
  std::string name;  // normalised
};

// Files written but not yet renamed, and folders made, undone on failure.
class staging {
 public:
  ~staging() {
    if (committed_) return;
    std::error_code ec;
    for (const auto& [temp, final_path] : files_) fs::remove(temp, ec);
    for (auto it = made_dirs_.rbegin(); it != made_dirs_.rend(); ++it) fs::remove(*it, ec);
  }
  std::vector<std::pair<fs::path, fs::path>> files_;
  std::vector<fs::path> made_dirs_;
  bool committed_ = false;
};

// A unique name for a new file beside `final_path`.
fs::path temp_name_for(const fs::path& final_path) {
  static std::atomic<unsigned> counter{0};
  return final_path.parent_path() /
         (".nuvx-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part");
}

// Makes the folders of `relative` under `root` that are missing, refusing
// any existing part that is not a real folder (a symbolic link would carry
// the write outside the target).
bool make_parents(const fs::path& root, const fs::path& relative, staging* stage, std::string* error) {
  fs::path at = root;
  for (const fs::path& part : relative.parent_path()) {
    at /= part;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(at, ec);
    if (st.type() == fs::file_type::not_found) {
      if (!fs::create_directory(at, ec) || ec) {
        *error = "cannot make folder " + at.string() + ": " + ec.message();
        return false;
      }
      stage->made_dirs_.push_back(at);
    } else if (st.type() != fs::file_type::directory) {
      *error = "refused: " + at.string() + " is not a folder (" +
               (st.type() == fs::file_type::symlink ? "a symbolic link" : "a file") + ")";
      return false;
    }
  }
  return true;
}

bool write_member(const zip_archive& archive, const chosen_member& c, const fs::path& final_path,
                  const std::string& password, uint64_t* done, uint64_t total, staging* stage,
                  std::string* error) {
  const fs::path temp = temp_name_for(final_path);
  std::FILE* out = platform::open_file(temp.c_str(), "wbxe");
  if (out == nullptr) {
    *error = "cannot create " + temp.string() + ": " + std::strerror(errno);
    return false;
  }
  stage->files_.emplace_back(temp, final_path);
  const bool read_ok = archive.read_member(
      *c.member, password,
      [&](std::span<const uint8_t> bytes) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return false;
        *done += bytes.size();
        installer_report_progress(*done, total, c.name.c_str());
        return true;
      },
      error);
  const bool close_ok = std::fclose(out) == 0;
  if (!read_ok) return false;
  if (!close_ok) {
    *error = "cannot write " + temp.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool zip_extractor::extract(const extract_job& job, std::string* error) {
  zip_archive archive;
  if (!archive.open(job.archive, error)) return false;

  std::vector<chosen_member> chosen;
  std::vector<bool> pattern_used(job.patterns.size(), false);
  for (const zip_member& m : archive.members()) {
    std::string name, why;
    if (!normalise_member_name(m.raw_name, &name, &why)) {
      *error = job.archive + ": member " + m.raw_name + " refused: " + why;
      return false;
    }
    if (m.is_special_file()) {
      *error = job.archive + ": member " + m.raw_name + " refused: a symbolic link or special file";
      return false;
    }
    bool wanted = job.patterns.empty();
    for (size_t i = 0; i < job.patterns.size(); ++i) {
      if (member_matches(job.patterns[i], name)) {
        pattern_used[i] = true;
        wanted = true;
      }
    }
    if (wanted) chosen.push_back({&m, std::move(name)});
  }
  // Decision: a pattern that matches no member fails the extraction, so a
  // missing state or part is never installed as an empty success.
  for (size_t i = 0; i < job.patterns.size(); ++i) {
    if (!pattern_used[i]) {
      *error = job.archive + ": no member matches " + job.patterns[i];
      return false;
    }
  }
  uint64_t total = 0;
  for (const chosen_member& c : chosen) {
    if (c.member->is_directory()) {
      if (c.member->size != 0 || c.member->compressed_size > 2) {
        *error = job.archive + ": member " + c.member->raw_name + " refused: a folder with data";
        return false;
      }
      continue;
    }
    if (const std::string why = zip_archive::unsupported_reason(*c.member); !why.empty()) {
      *error = job.archive + ": " + why;
      return false;
    }
    total += c.member->size;
  }

  const fs::path root(job.target_dir);
  staging stage;
  uint64_t done = 0;
  installer_report_progress(0, total, job.archive.c_str());
  for (const chosen_member& c : chosen) {
    const fs::path relative(c.name);
    if (!make_parents(root, c.member->is_directory() ? relative / "x" : relative, &stage, error)) return false;
    if (c.member->is_directory()) continue;
    const fs::path final_path = root / relative;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(final_path, ec);
    if (st.type() != fs::file_type::not_found && st.type() != fs::file_type::regular) {
      *error = "refused: " + final_path.string() + " exists and is not a plain file";
      return false;
    }
    if (!write_member(archive, c, final_path, job.password, &done, total, &stage, error)) {
      *error = job.archive + ": " + *error;
      return false;
    }
  }
  for (const auto& [temp, final_path] : stage.files_) {
    std::error_code ec;
    fs::rename(temp, final_path, ec);
    if (ec) {
      *error = "cannot rename " + temp.string() + " to " + final_path.string() + ": " + ec.message();
      return false;
    }
  }
  stage.committed_ = true;
  return true;
}
