// The versions of a reviewed list in its order directory D:
//   D/a_list.svc.csv   the batch program's output, kept by the first save
//   D/a_list.bck.csv   the previous save's list, kept by every later save
//   D/a_list.csv       the current list
//   D/a_list.tmp       the save being written
//   D/a_list.bck.csv~  the version before a_list.bck.csv, during a save only
//
// Thread-safety: none; one save at a time.
#pragma once

#include <string>

// Result codes of rotate_review_save.
enum review_rotation_rc : int {
  kRotationOk = 0,
  kRotationKeepOutput = -3,     // a_list.csv could not become a_list.svc.csv
  kRotationDropOldest = -4,     // an old a_list.bck.csv~ could not be deleted
  kRotationKeepPrevious = -5,   // a_list.bck.csv could not become a_list.bck.csv~
  kRotationKeepCurrent = -6,    // a_list.csv could not become a_list.bck.csv
  kRotationInstall = -7,        // a_list.tmp could not become a_list.csv
  kRotationMissing = -8,        // a_list.tmp is gone but a_list.csv is not there
};

// Puts D/a_list.tmp in place of D/a_list.csv, keeping the versions above,
// with rename(2) and unlink(2), checking after each step whether the file
// is where it should be. A failure puts the files moved so far back, so
// D/a_list.csv stays the current list, and writes the failure text into *text:
// "FAILURE: CLOSE all programs accessing %s." with the path concerned
// (-3 to -7), or "FAILURE - %s MISSING\r\n\r\n%s" (-8).
[[nodiscard]] int rotate_review_save(const std::string& dir, std::string* text);
