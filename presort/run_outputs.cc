/*
 * Keeps a run's outputs under temporary names until the run succeeds. part_path records a name and
 * returns the suffixed one to write to, publish renames them all to their final names, and discard
 * deletes what an unfinished run left. These share the name list and the state under one mutex.
 * remove_earlier clears a previous run's final names from the current directory.
 */
#include "presort/run_outputs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "platform/file.h"
#include "presort/core/presort_rejects.h"

namespace presort {
namespace {

constexpr const char* kFixedOutputs[] = {"pwiz.dat", "q_rprt.txt", "labels.dat", "auto_list.csv", kRejectsFile};
constexpr const char* kPublishedLast = "auto_list.csv";  // the list's reader starts from it

// A file that is already absent counts as removed.
bool remove_if_there(const std::string& path) { return platform::remove_file(path.c_str()) || errno == ENOENT; }

std::string with_part(const std::string& name) { return name + kPartSuffix; }

}  // namespace

std::string run_outputs::part_path(const std::string& name) {
  const std::lock_guard lock(mutex_);
  bool known = false;
  for (const std::string& n : names_) known = known || n == name;
  if (!known) names_.push_back(name);
  return with_part(name);
}

bool run_outputs::publish(std::string* failed) {
  const std::lock_guard lock(mutex_);
  state_ = state::publishing;
  std::stable_partition(names_.begin(), names_.end(), [](const std::string& n) { return n != kPublishedLast; });
  for (const std::string& name : names_) {
    if (std::rename(with_part(name).c_str(), name.c_str()) != 0) {
      // The removals in discard_locked can overwrite errno, so the rename's error is saved and
      // restored.
      const int err = errno;
      *failed = name;
      discard_locked();
      errno = err;
      return false;
    }
  }
  state_ = state::published;
  return true;
}

void run_outputs::discard() {
  const std::lock_guard lock(mutex_);
  discard_locked();
}

void run_outputs::discard_locked() {
  if (state_ == state::published) return;  // whole: an end after publishing keeps them
  for (const std::string& name : names_) {
    (void)remove_if_there(with_part(name));
    // A rename may fail midway: if the third fails, two outputs already have final names and must
    // go too.
    if (state_ == state::publishing) (void)remove_if_there(name);
  }
}

output_namer run_outputs::namer() {
  output_namer n;
  n.path = [](void* context, const std::string& name) { return static_cast<run_outputs*>(context)->part_path(name); };
  // The namer keeps a bare pointer, so this object must outlive it.
  n.context = this;
  return n;
}

bool run_outputs::remove_earlier(std::string* failed) {
  for (const char* name : kFixedOutputs) {
    if (!remove_if_there(name)) {
      *failed = name;
      return false;
    }
  }
  // Needs at least one digit and matches the whole name: group_12.csv qualifies, group_.csv does
  // not.
  static const std::regex kGroupFile("group_[0-9]+\\.csv");
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    const std::string name = entry.path().filename().string();
    if (!std::regex_match(name, kGroupFile)) continue;
    if (!remove_if_there(name)) {
      *failed = name;
      return false;
    }
  }
  if (ec) {
    *failed = ".";
    errno = ec.value();
    return false;
  }
  return true;
}

}  // namespace presort
