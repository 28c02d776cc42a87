// Installs built complete beside their targets and swapped in at once.
//
// Each target folder of a call gets a side folder next to it,
// ".NAME.nuv-side", that starts as a copy of the target made of hard links
// (plain copies where links are refused). Every step of the call writes
// only there, and only as new files renamed into place, so the live files,
// which share their data with the links, are never written. When every
// step and check has passed, commit() swaps each side folder with its
// target (one atomic exchange where the file system has it, else two
// renames through ".NAME.nuv-old"); a failure during the swap puts back
// what was already swapped. Without commit() the side folders are removed.
// A run that dies leaves its side folders behind: the next prepare() of
// the same target removes them, and puts back a target that was left
// renamed to ".NAME.nuv-old" between the two renames.
//
// A target inside another target of the same transaction is staged inside
// the outer one's side folder. Targets are compared after their symbolic
// links are resolved, so two names of one folder share one side folder.
//
// Two transactions on one target at once would remove each other's side
// folders: prepare() first locks the folder that holds each target,
// waiting for another holder up to NUV_INSTALL_LOCK_WAIT seconds (default
// 30), and holds the locks until commit() ends or the transaction is
// dropped. Decision: the lock is on the parent folder itself (flock), not
// on a file in it, so a run that is killed leaves no lock file behind; two
// installs into targets of one folder take turns.
//
// Thread-safety: one object belongs to one thread; the lock files keep
// transactions of other objects and processes off its targets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/folder_lock.h"

class install_transaction {
 public:
  install_transaction() = default;
  ~install_transaction();
  install_transaction(const install_transaction&) = delete;
  install_transaction& operator=(const install_transaction&) = delete;

  // Registers a target folder. It need not exist (it is then made by the
  // swap), but its parent folder must. REQUIRES: before prepare().
  void add_target(const std::string& target);

  // Takes the lock of each target, removes what a crashed run left beside
  // it, then builds the side folders. Returns false with *error set when a
  // lock is still held by another when the wait ends ("another install of
  // TARGET is running ...") or a side folder cannot be built (nothing is
  // left of them then, and no lock is held).
  [[nodiscard]] bool prepare(std::string* error);

  // Where to write instead of `path`, a registered target or a path inside
  // one: the same place in its side folder. A path outside every target is
  // returned unchanged. REQUIRES: prepare() succeeded.
  std::string staged(const std::string& path) const;

  // Swaps every side folder in. Returns false with *error set, and
  // *failed_target the target that could not be swapped, after putting
  // every target back as it was; the side folders are then removed too.
  [[nodiscard]] bool commit(std::string* error, std::string* failed_target);

 private:
  struct target {
    std::string path;     // resolved
    std::string given;    // as the caller named it
    std::string side;     // ".NAME.nuv-side" beside it
    std::string old;      // ".NAME.nuv-old" beside it
    bool outer = true;    // false when inside another target
    bool built = false;
  };
  enum class swap_kind { exchanged, renamed_two_steps, created };

  void undo_swaps(const std::vector<std::pair<size_t, swap_kind>>& done);
  void remove_side_folders();

  [[nodiscard]] bool lock_targets(std::string* error);

  std::vector<target> targets_;
  std::vector<std::unique_ptr<platform::folder_lock>> locks_;
  bool committed_ = false;
};

// Removes the side folders that a crashed run left beside `target`, and
// puts the target back from ".NAME.nuv-old" when it is missing.
void clean_crashed_run(const std::string& target);
