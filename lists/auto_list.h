// The auto list: the coded list of a job folder turned into a text file of
// address labels, one line per record:
//   SLOT1 TAB SLOT2 TAB SLOT3 TAB DELIVERY TAB LAST TAB BARCODE CR LF
// Slots 1 to 3 are filled from the bottom (extra address lines, then the
// firm, then the name); a slot left over is empty.
//
// Job folder files: "file.ztd" (the file description), "config.svc" (the
// configuration), "auto_list.dat" (the input list), "auto_list.txt" (the
// output, created).
//
// Thread-safety: one caller at a time (library state).
#pragma once

#include <cstdint>
#include <string>

#include "common/export.h"

constexpr int kLabelLineSize = 512;

struct label_lines {
  std::string slot[3];
  std::string delivery, last, barcode;
};

// The label of the current address record (lists().record and its PAVE
// fields); with oel, at most two lines besides delivery and last line, and
// slot 1 holds the PAVE OEL when there is one.
label_lines build_label_lines(bool oel);

// 0 when text is 25 or 31 digits, or exactly 65 bar letters (A, D, F, T);
// else -1.
int verify_IMb(const char* text);

// Writes the labels of the job folder's list. Returns the number of records
// written; 0 when it stops before reading (the reason logged).
NUV_EXPORT int NUVAutoList(int32_t* oel, const char* job_folder);
