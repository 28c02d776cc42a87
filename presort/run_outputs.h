// The presort program's output files, whole or absent.
//
// Every output of a run (pwiz.dat, q_rprt.txt, labels.dat, auto_list.csv,
// rejects.csv and the group files) is written under its name followed by
// kPartSuffix in the work directory, and renamed to its own name only after
// the run ended well and every file was closed (publish). An abnormal end
// (a failed write, an abort, a signal) removes them under both names
// (discard), so a run that did not finish leaves nothing that looks
// finished. A run also removes, at its start, the outputs an earlier run
// left under their own names.
//
//   file under way      file of a finished run
//   NAME.part           NAME
//
// Thread-safety: part_path and publish run in the main thread; discard may
// run in any thread (the signal trap's) at the same time, and waits for a
// part_path or publish under way.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "presort/core/upd_list.h"

namespace presort {

inline constexpr const char* kPartSuffix = ".part";

class run_outputs {
 public:
  // The path to write output `name` to (NAME.part), recorded for publish
  // and discard.
  std::string part_path(const std::string& name);

  // The recorded outputs renamed to their own names, auto_list.csv last.
  // False with errno (the name in *failed) when a rename fails; the outputs
  // are then discarded.
  [[nodiscard]] bool publish(std::string* failed);

  // Removes every recorded output under both names; nothing once publish
  // has succeeded (the outputs are whole).
  void discard();

  // A namer for the presorted-list writer that writes through part_path.
  output_namer namer();

  // Removes the outputs an earlier run left in the current folder under
  // their own names: the fixed ones and every group_N.csv. False with
  // errno (the name in *failed) when one cannot be removed.
  [[nodiscard]] static bool remove_earlier(std::string* failed);

 private:
  enum class state { writing, publishing, published };
  void discard_locked();

  std::mutex mutex_;
  std::vector<std::string> names_;
  state state_ = state::writing;  // publishing: discard removes the own names too
};

}  // namespace presort
