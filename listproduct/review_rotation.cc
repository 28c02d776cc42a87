/*
 * Installs a newly written a_list.tmp as a_list.csv by a chain of renames, after moving the
 * current list to a backup name. The forward steps are judged by which files are present
 * afterwards, not by what rename returns. The former backup is parked under a "~" name until the
 * new list is in place, so a failure can undo the moves in reverse.
 */
#include "listproduct/review_rotation.h"

#include <cstdio>
#include <unistd.h>

#include "common/scratch_dir.h"

namespace {

bool present(const std::string& path) { return fcmn_exists(path.c_str()) != 0; }

int fail(int code, const std::string& path, std::string* text) {
  *text = "FAILURE: CLOSE all programs accessing " + path + ".";
  return code;
}

}  // namespace

int rotate_review_save(const std::string& dir, std::string* text) {
  const std::string list = dir + "/a_list.csv";
  const std::string svc = dir + "/a_list.svc.csv";
  const std::string bck = dir + "/a_list.bck.csv";
  const std::string oldest = bck + "~";
  const std::string tmp = dir + "/a_list.tmp";
  const bool first_save = !present(svc);
  const std::string& kept = first_save ? svc : bck;  // where a_list.csv goes
  bool made_oldest = false;
  if (first_save) {
    (void)std::rename(list.c_str(), svc.c_str());
    if (present(list)) return fail(kRotationKeepOutput, list, text);
  } else {
    if (present(bck)) {
      (void)::unlink(oldest.c_str());
      if (present(oldest)) return fail(kRotationDropOldest, oldest, text);
      (void)std::rename(bck.c_str(), oldest.c_str());
      if (present(bck)) return fail(kRotationKeepPrevious, bck, text);
      made_oldest = true;
    }
    (void)std::rename(list.c_str(), bck.c_str());
    if (present(list)) {
      if (made_oldest) (void)std::rename(oldest.c_str(), bck.c_str());
      return fail(kRotationKeepCurrent, list, text);
    }
  }
  const std::string command = "rename " + tmp + " " + list;
  (void)std::rename(tmp.c_str(), list.c_str());
  if (present(tmp)) {
    // The list goes back where it was, so the directory keeps a current list.
    (void)std::rename(kept.c_str(), list.c_str());
    // Must follow the rename above: the current list occupied the a_list.bck.csv name until it
    // went back to a_list.csv.
    if (made_oldest) (void)std::rename(oldest.c_str(), bck.c_str());
    return fail(kRotationInstall, tmp, text);
  }
  if (!present(list)) {
    (void)std::rename(kept.c_str(), list.c_str());
    if (made_oldest) (void)std::rename(oldest.c_str(), bck.c_str());
    *text = "FAILURE - " + list + " MISSING\r\n\r\n" + command;
    return kRotationMissing;
  }
  // The parked version is deleted only now, when no step remains that could need it for an undo.
  if (made_oldest) (void)::unlink(oldest.c_str());
  return kRotationOk;
}
