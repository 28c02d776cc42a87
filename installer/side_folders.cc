/*
 * Stages changes to target folders in linked copies and swaps the copies in. Targets are
 * registered first; prepare() then sorts out which lie inside others, locks the parents, clears
 * leftovers and builds the copies, staged() maps paths into them, and commit() exchanges them with
 * the live folders. The target list carries the state between these calls. What a side folder
 * holds depends on the moment: new data before its swap, the previous data after an exchange, so
 * undoing has to come before removing.
 */
#include "installer/side_folders.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "installer/install_settings.h"

namespace fs = std::filesystem;

namespace {

// Works for a path that does not exist yet: the part that exists is resolved and the rest is
// appended. Trailing slashes go because beside() needs the last part of the path, which would be
// empty for "/d/a/".
std::string resolved(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
  if (ec) p = fs::absolute(path).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string beside(const std::string& target, const char* suffix) {
  const fs::path p(target);
  return (p.parent_path() / ("." + p.filename().string() + suffix)).string();
}

// The longer-than test keeps a folder from being inside itself, and the '/' test keeps "/d/ab" out
// of "/d/a".
bool inside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Fills `to` (new) with the tree of `from`: folders made, files linked
// (copied where a link is refused), symbolic links copied as links.
bool link_tree(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  if (!fs::create_directory(to, ec) || ec) {
    *error = "cannot make " + to.string() + ": " + (ec ? ec.message() : "it exists");
    return false;
  }
  if (!fs::exists(from)) return true;  // a new target starts empty
  fs::permissions(to, fs::status(from).permissions(), ec);
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path dest = to / fs::relative(it->path(), from);
    // The status of the link itself, not of what it points to; otherwise a linked folder would be
    // taken for a real one.
    const fs::file_status st = it->symlink_status();
    std::error_code step;
    if (fs::is_symlink(st)) {
      fs::copy_symlink(it->path(), dest, step);
    } else if (fs::is_directory(st)) {
      fs::create_directory(dest, it->path(), step);
    } else {
      fs::create_hard_link(it->path(), dest, step);
      if (step) {
        step.clear();
        fs::copy_file(it->path(), dest, step);
      }
    }
    if (step) {
      *error = "cannot stage " + it->path().string() + ": " + step.message();
      return false;
    }
  }
  // A read error also ends the loop, so a tree that was only partly walked is told from a finished
  // one here.
  if (ec) {
    *error = "cannot read " + from.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Swaps two folders in one step; false with errno set where the file
// system cannot (EINVAL, ENOSYS) or on another failure.
bool exchange(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

bool rename_path(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

}  // namespace

void clean_crashed_run(const std::string& target_path) {
  const std::string target = resolved(target_path);
  const std::string old = beside(target, ".nuv-old");
  std::error_code ec;
  // This has to come before the removals: with the target missing, the old folder holds its only
  // data. When both exist, the target wins and the old folder is dropped.
  if (!fs::exists(target) && fs::is_directory(old)) fs::rename(old, target, ec);
  fs::remove_all(beside(target, ".nuv-side"), ec);
  fs::remove_all(old, ec);
}

// The body runs before the members are destroyed, so after a successful prepare() the side folders
// go while the locks are still held.
install_transaction::~install_transaction() {
  if (!committed_) remove_side_folders();
}

bool install_transaction::lock_targets(std::string* error) {
  const int wait_ms = install_lock_wait_seconds() * 1000;
  std::vector<std::string> locked;
  for (const target& t : targets_) {
    // An inner target is covered by the lock and the side folder of its outer one.
    if (!t.outer) continue;
    const std::string parent = fs::path(t.path).parent_path().string();
    if (!fs::is_directory(parent)) {
      *error = "the folder of " + t.given + " does not exist";
      locks_.clear();
      return false;
    }
    // One lock per folder: a second lock of it by this process would wait
    // for the first.
    if (std::find(locked.begin(), locked.end(), parent) != locked.end()) continue;
    auto lock = std::make_unique<platform::folder_lock>();
    if (!lock->acquire(parent, wait_ms)) {
      *error = errno == EWOULDBLOCK ? "another install of " + t.given + " is running (" + parent +
                                          " still locked after " + std::to_string(wait_ms / 1000) + " s)"
                                    : "cannot lock " + parent + ": " + std::strerror(errno);
      locks_.clear();
      return false;
    }
    locked.push_back(parent);
    locks_.push_back(std::move(lock));
  }
  return true;
}

void install_transaction::add_target(const std::string& path) {
  const std::string r = resolved(path);
  for (const target& t : targets_) {
    // A second name of the same folder is dropped, and messages use the name given first.
    if (t.path == r) return;
  }
  targets_.push_back({r, path, beside(r, ".nuv-side"), beside(r, ".nuv-old")});
}

bool install_transaction::prepare(std::string* error) {
  // Settled over the complete list before any lock is taken, so the order of add_target() calls
  // does not matter: "/d/a/sub" is inner whether "/d/a" came before or after it.
  for (target& t : targets_) {
    t.outer = true;
    for (const target& other : targets_) {
      if (inside(t.path, other.path)) t.outer = false;
    }
  }
  if (!lock_targets(error)) return false;
  for (target& t : targets_) {
    if (!t.outer) continue;
    // Only under the lock: the side folder of an install still running looks just like one left by
    // a crash.
    clean_crashed_run(t.path);
    if (!fs::is_directory(fs::path(t.path).parent_path())) {
      *error = "the folder of " + t.given + " does not exist";
      remove_side_folders();
      locks_.clear();
      return false;
    }
    // Set before the build so that a half-built side folder is removed when link_tree() fails.
    t.built = true;
    if (!link_tree(t.path, t.side, error)) {
      remove_side_folders();
      locks_.clear();
      return false;
    }
  }
  return true;
}

std::string install_transaction::staged(const std::string& path) const {
  const std::string r = resolved(path);
  for (const target& t : targets_) {
    if (!t.outer) continue;
    if (r == t.path) return t.side;
    // The rest keeps its leading '/': for target "/d/a", "/d/a/x" becomes "/d/.a.nuv-side" plus
    // "/x".
    if (inside(r, t.path)) return t.side + r.substr(t.path.size());
  }
  return path;
}

bool install_transaction::commit(std::string* error, std::string* failed_target) {
  std::vector<std::pair<size_t, swap_kind>> done;
  for (size_t i = 0; i < targets_.size(); ++i) {
    const target& t = targets_[i];
    if (!t.outer) continue;
    bool ok = false;
    swap_kind kind = swap_kind::created;
    // An exchange needs both folders to exist, so a new target is renamed into place instead.
    if (!fs::exists(t.path)) {
      ok = rename_path(t.side, t.path);
    } else if (exchange(t.side, t.path)) {
      ok = true;
      kind = swap_kind::exchanged;
    } else if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
      // No atomic exchange here: the target steps aside for a moment.
      kind = swap_kind::renamed_two_steps;
      if (rename_path(t.path, t.old)) {
        ok = rename_path(t.side, t.path);
        if (!ok) {
          // Moving the target back may change errno, and the message below has to give the reason
          // the swap failed.
          const int saved = errno;
          (void)rename_path(t.old, t.path);
          errno = saved;
        }
      }
    }
    if (!ok) {
      *error = "cannot swap in " + t.given + ": " + std::error_code(errno, std::generic_category()).message();
      *failed_target = t.given;
      // Undo first: the side folders of targets already exchanged hold the previous data, which
      // the removal would delete.
      undo_swaps(done);
      remove_side_folders();
      locks_.clear();
      return false;
    }
    done.emplace_back(i, kind);
  }
  committed_ = true;
  // What the side folders now hold is the previous data.
  remove_side_folders();
  locks_.clear();
  return true;
}

// Runs from the last swap to the first. Each case leaves the new data in the side folder, where
// remove_side_folders() then deletes it.
void install_transaction::undo_swaps(const std::vector<std::pair<size_t, swap_kind>>& done) {
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    const target& t = targets_[it->first];
    switch (it->second) {
      case swap_kind::exchanged:
        (void)exchange(t.side, t.path);
        break;
      case swap_kind::renamed_two_steps:
        // The new folder has to leave the path first, since a rename cannot replace a folder that
        // has files in it.
        if (rename_path(t.path, t.side)) (void)rename_path(t.old, t.path);
        break;
      case swap_kind::created:
        (void)rename_path(t.path, t.side);
        break;
    }
  }
}

void install_transaction::remove_side_folders() {
  std::error_code ec;
  for (const target& t : targets_) {
    // Skips targets whose side folder this transaction never began to build, so a failed lock
    // removes nothing that belongs to another install.
    if (!t.built) continue;
    fs::remove_all(t.side, ec);
    fs::remove_all(t.old, ec);
  }
}
