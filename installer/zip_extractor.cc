#include "installer/zip_extractor.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "installer/install_settings.h"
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

// A unique name for a new file beside `final_path`.
fs::path side_name_for(const fs::path& final_path, const char* suffix) {
  static std::atomic<unsigned> counter{0};
  return final_path.parent_path() /
         (".nuvx-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + suffix);
}

bool rename_path(const fs::path& from, const fs::path& to) { return platform::rename_file(from.c_str(), to.c_str()); }

// Files written but not yet renamed, files renamed into place (with the
// file each replaced, moved aside), and folders made: all undone on
// failure, so the target is left as it was.
class staging {
 public:
  ~staging() {
    std::error_code ec;
    if (committed_) {
      for (const auto& [final_path, backup] : placed_) {
        if (!backup.empty()) fs::remove(backup, ec);
      }
      return;
    }
    for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
      const auto& [final_path, backup] = *it;
      fs::remove(final_path, ec);
      if (!backup.empty()) (void)rename_path(backup, final_path);
    }
    for (const auto& [temp, final_path] : files_) fs::remove(temp, ec);
    for (auto it = made_dirs_.rbegin(); it != made_dirs_.rend(); ++it) fs::remove(*it, ec);
  }

  // Renames every written file into place, each file it replaces first
  // moved aside. False with *error set at the first failure.
  bool place_all(std::string* error) {
    for (const auto& [temp, final_path] : files_) {
      std::error_code ec;
      fs::path backup;
      if (fs::symlink_status(final_path, ec).type() == fs::file_type::regular) {
        backup = side_name_for(final_path, ".old");
        if (!rename_path(final_path, backup)) {
          *error = "cannot move " + final_path.string() + " aside: " + std::strerror(errno);
          return false;
        }
        placed_.emplace_back(final_path, backup);
        if (!rename_path(temp, final_path)) {
          *error = "cannot rename " + temp.string() + " to " + final_path.string() + ": " + std::strerror(errno);
          return false;
        }
      } else {
        if (!rename_path(temp, final_path)) {
          *error = "cannot rename " + temp.string() + " to " + final_path.string() + ": " + std::strerror(errno);
          return false;
        }
        placed_.emplace_back(final_path, fs::path());
      }
    }
    committed_ = true;
    return true;
  }

  std::vector<std::pair<fs::path, fs::path>> files_;  // temp, final
  std::vector<fs::path> made_dirs_;

 private:
  // Final path and the replaced file moved aside (empty: there was none).
  // A replaced file is in placed_ from its move aside, so a failed rename
  // of the new file puts it back.
  std::vector<std::pair<fs::path, fs::path>> placed_;
  bool committed_ = false;
};

std::string refusal(const extract_job& job, const zip_member& m, const std::string& why) {
  return job.archive + ": member " + m.raw_name + " refused: " + why;
}

// A name the file system cannot take: a part longer than NAME_MAX, or a
// path (with the side name written beside it) longer than PATH_MAX.
bool name_too_long(const fs::path& root, const std::string& name) {
  size_t part = 0;
  for (const char c : name) {
    part = c == '/' ? 0 : part + 1;
    if (part > NAME_MAX) return true;
  }
  constexpr size_t kSideNameRoom = 64;
  return root.string().size() + 1 + name.size() + kSideNameRoom >= PATH_MAX;
}

// The members to write: every name normalised and writable, no special
// file, no name that is given twice or that is both a file and a folder,
// and every pattern matched.
bool choose_members(const zip_archive& archive, const extract_job& job, std::vector<chosen_member>* chosen,
                    std::string* error) {
  const fs::path root(job.target_dir);
  std::vector<bool> pattern_used(job.patterns.size(), false);
  std::set<std::string> files, folders;
  std::vector<std::string> names;
  for (const zip_member& m : archive.members()) {
    std::string name, why;
    if (!normalise_member_name(m.raw_name, &name, &why)) {
      *error = refusal(job, m, why);
      return false;
    }
    if (m.is_special_file()) {
      *error = refusal(job, m, "a symbolic link or special file");
      return false;
    }
    if (name_too_long(root, name)) {
      *error = refusal(job, m, std::strerror(ENAMETOOLONG));
      return false;
    }
    // Decision: names are compared byte for byte, as the target's file
    // system compares them; a folder given twice is harmless.
    if (m.is_directory()) {
      if (files.count(name) != 0) {
        *error = refusal(job, m, "the name is both a file and a folder");
        return false;
      }
      folders.insert(name);
    } else if (!files.insert(name).second) {
      *error = refusal(job, m, "the name is given twice");
      return false;
    } else if (folders.count(name) != 0) {
      *error = refusal(job, m, "the name is both a file and a folder");
      return false;
    }
    bool wanted = job.patterns.empty();
    for (size_t i = 0; i < job.patterns.size(); ++i) {
      if (member_matches(job.patterns[i], name)) {
        pattern_used[i] = true;
        wanted = true;
      }
    }
    if (wanted) chosen->push_back({&m, name});
    names.push_back(std::move(name));
  }
  // A member under a name that is a file ("a" and "a/b"), in any order.
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const zip_member& m = archive.members()[i];
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
      if (files.count(name.substr(0, slash)) != 0) {
        *error = refusal(job, m, "it lies under " + name.substr(0, slash) + ", which is a file");
        return false;
      }
    }
  }
  // Decision: a pattern that matches no member fails the extraction, so a
  // missing state or part is never installed as an empty success.
  for (size_t i = 0; i < job.patterns.size(); ++i) {
    if (!pattern_used[i]) {
      *error = job.archive + ": no member matches " + job.patterns[i];
      return false;
    }
  }
  return true;
}

// The chosen members' methods, and their declared sizes against the
// limits: the reader stops a member at its declared size, so these sizes
// bound what is written. *total receives their sum.
bool check_sizes(const extract_job& job, const std::vector<chosen_member>& chosen, const extract_limits& limits,
                 uint64_t* total, std::string* error) {
  *total = 0;
  for (const chosen_member& c : chosen) {
    const zip_member& m = *c.member;
    if (m.is_directory()) {
      if (m.size != 0 || m.compressed_size > 2) {
        *error = refusal(job, m, "a folder with data");
        return false;
      }
      continue;
    }
    if (const std::string why = zip_archive::unsupported_reason(m); !why.empty()) {
      *error = job.archive + ": " + why;
      return false;
    }
    // Decision: a ratio setting of 0 turns the ratio check off.
    const uint64_t ratio = limits.max_ratio;
    if (ratio != 0 && m.size > limits.tiny_member && m.compressed_size <= UINT64_MAX / ratio &&
        m.size > m.compressed_size * ratio) {
      *error = refusal(job, m,
                       "declared size " + std::to_string(m.size) + " is more than " + std::to_string(limits.max_ratio) +
                           " times its compressed size " + std::to_string(m.compressed_size) +
                           " (a possible decompression bomb)");
      return false;
    }
    if (m.size > UINT64_MAX - *total) {
      *error = refusal(job, m, "declared sizes overflow");
      return false;
    }
    *total += m.size;
  }
  if (limits.max_bytes != 0 && *total > limits.max_bytes) {
    *error = job.archive + ": refused: its members declare " + std::to_string(*total) +
             " bytes, more than the cap of " + std::to_string(limits.max_bytes);
    return false;
  }
  uint64_t free = 0;
  if (!platform::free_space(job.target_dir.c_str(), &free)) {
    *error = "cannot read the free space of " + job.target_dir + ": " + std::strerror(errno);
    return false;
  }
  if (*total > free || free - *total < limits.free_margin) {
    *error = job.archive + ": refused: its members declare " + std::to_string(*total) + " bytes, and " +
             job.target_dir + " has " + std::to_string(free) + " bytes free, of which " +
             std::to_string(limits.free_margin) + " stay free";
    return false;
  }
  return true;
}

// Why an existing path cannot be written through: empty when it is a
// folder (or `want_file` and a plain file).
std::string blocked_path(const fs::path& at, bool want_file) {
  std::error_code ec;
  const fs::file_type type = fs::symlink_status(at, ec).type();
  if (type == fs::file_type::not_found || type == fs::file_type::directory) {
    return type == fs::file_type::directory && want_file ? at.string() + " exists and is not a plain file" : "";
  }
  if (want_file && type == fs::file_type::regular) return "";
  if (!want_file) {
    return at.string() + " is not a folder (" + (type == fs::file_type::symlink ? "a symbolic link" : "a file") + ")";
  }
  return at.string() + " exists and is not a plain file";
}

// Every member's place in the target: its folders absent or real folders
// (a symbolic link would carry the write outside the target), the file
// itself absent or a plain file.
bool check_destinations(const fs::path& root, const std::vector<chosen_member>& chosen, std::string* error) {
  for (const chosen_member& c : chosen) {
    fs::path at = root;
    const fs::path relative(c.name);
    for (const fs::path& part : relative.parent_path()) {
      at /= part;
      if (const std::string why = blocked_path(at, false); !why.empty()) {
        *error = "refused: " + why;
        return false;
      }
    }
    if (const std::string why = blocked_path(root / relative, !c.member->is_directory()); !why.empty()) {
      *error = "refused: " + why;
      return false;
    }
  }
  return true;
}

// Makes the folders of `relative` under `root` that are missing.
bool make_parents(const fs::path& root, const fs::path& relative, staging* stage, std::string* error) {
  fs::path at = root;
  for (const fs::path& part : relative.parent_path()) {
    at /= part;
    std::error_code ec;
    if (fs::symlink_status(at, ec).type() != fs::file_type::not_found) {
      if (const std::string why = blocked_path(at, false); !why.empty()) {
        *error = "refused: " + why;
        return false;
      }
      continue;
    }
    if (!fs::create_directory(at, ec) || ec) {
      *error = "cannot make folder " + at.string() + ": " + ec.message();
      return false;
    }
    stage->made_dirs_.push_back(at);
  }
  return true;
}

bool write_member(const zip_archive& archive, const chosen_member& c, const fs::path& final_path,
                  const std::string& password, uint64_t* done, uint64_t total, staging* stage,
                  std::string* error) {
  const fs::path temp = side_name_for(final_path, ".part");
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
  if (!archive.open(job.archive, error) || !archive.check_local_records(error)) return false;
  std::vector<chosen_member> chosen;
  if (!choose_members(archive, job, &chosen, error)) return false;
  uint64_t total = 0;
  if (!check_sizes(job, chosen, extract_limits_from_settings(), &total, error)) return false;
  const fs::path root(job.target_dir);
  if (!check_destinations(root, chosen, error)) return false;

  staging stage;
  uint64_t done = 0;
  installer_report_progress(0, total, job.archive.c_str());
  for (const chosen_member& c : chosen) {
    const fs::path relative(c.name);
    if (!make_parents(root, c.member->is_directory() ? relative / "x" : relative, &stage, error)) return false;
    if (c.member->is_directory()) continue;
    if (!write_member(archive, c, root / relative, job.password, &done, total, &stage, error)) {
      *error = job.archive + ": " + *error;
      return false;
    }
  }
  return stage.place_all(error);
}
