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
// Thread-safety: one transaction per target at a time; the installer
// serves one caller at a time.
#pragma once

#include <string>
#include <vector>

class install_transaction {
 public:
  install_transaction() = default;
  ~install_transaction();
  install_transaction(const install_transaction&) = delete;
  install_transaction& operator=(const install_transaction&) = delete;

  // Registers a target folder. It need not exist (it is then made by the
  // swap), but its parent folder must. REQUIRES: before prepare().
  void add_target(const std::string& target);

  // Removes what a crashed run left beside each target, then builds the
  // side folders. Returns false with *error set when a side folder cannot
  // be built (nothing is left of them then).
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

  std::vector<target> targets_;
  bool committed_ = false;
};

// Removes the side folders that a crashed run left beside `target`, and
// puts the target back from ".NAME.nuv-old" when it is missing.
void clean_crashed_run(const std::string& target);
