// The output files of a batch list job, in its job directory: the coded
// list "a_list.csv", one category file per result category, and the
// reports written at the end of the run.
//
//   | category | file    |   | category | file    |
//   |----------|---------|---|----------|---------|
//   | 0        | 0nz.csv |   | 5        | 5am.csv |
//   | 1        | 1ps.csv |   | 6        | 6an.csv |
//   | 2        | 2pn.csv |   | 7        | 7aa.csv |
//   | 3        | 3ps.csv |   | 8        | 8au.csv |
//   | 4        | 4av.csv |   |          |         |
//
// Whole or absent: every file is written under its temporary name (the
// final name and kTemporarySuffix) and only commit() puts the files in
// place under their final names, after every write and close succeeded;
// a_list.csv goes last. open() first removes an earlier run's files, so a
// run that does not finish (an abort, a signal, a kill) leaves no file
// under a final name. A later run opens (and so truncates) any temporary
// file a killed run left.
//
// Every write, flush, close and rename is checked; a failure names its
// file so the job can end with "-abort- Write Failure (FILE)".
//
// Thread-safety: one writer thread; discard() may come from any thread
// (the abnormal exit) and waits for a write in progress.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace batchsvc {

inline constexpr int kCategoryCount = 9;
inline constexpr const char* kCodedListFile = "a_list.csv";
inline constexpr const char* kCategoryFiles[kCategoryCount] = {"0nz.csv", "1ps.csv", "2pn.csv", "3ps.csv", "4av.csv",
                                                               "5am.csv", "6an.csv", "7aa.csv", "8au.csv"};
inline constexpr const char* kReportFiles[] = {"ps3553.dat", "psr.dat"};
inline constexpr const char* kTemporarySuffix = ".tmp";

class coded_outputs {
 public:
  coded_outputs() = default;
  ~coded_outputs();
  coded_outputs(const coded_outputs&) = delete;
  coded_outputs& operator=(const coded_outputs&) = delete;

  // Removes an earlier run's files from dir (under their final names) and
  // creates the ten files under their temporary names. False with the
  // failing file's name in *failed (and errno); the files created so far
  // stay open for discard().
  [[nodiscard]] bool open(const std::string& dir, std::string* failed);

  // Writes line to a_list.csv and, for a category 0 to 8, to its file.
  [[nodiscard]] bool write(std::string_view line, int category, std::string* failed);

  // Flushes and closes the ten files. False with the first failing name.
  [[nodiscard]] bool close(std::string* failed);

  // Writes a report file (ps3553.dat, psr.dat) whole under its temporary
  // name. False with its name in *failed (and errno).
  [[nodiscard]] bool write_report(const char* name, std::string_view text, std::string* failed);

  // After close(): puts every file written in place under its final name,
  // a_list.csv last. False with the first failing name (and errno).
  [[nodiscard]] bool commit(std::string* failed);

  // Closes whatever is open, unchecked, and removes the temporary files.
  void discard();

  // The descriptor of a_list.csv's temporary file (-1 when closed), for a
  // crash to empty.
  int list_descriptor() const;

 private:
  std::string path(std::string_view name, bool temporary) const;

  mutable std::mutex mutex_;
  std::string dir_;
  std::FILE* list_ = nullptr;
  std::FILE* categories_[kCategoryCount] = {};
  std::vector<std::string> written_;  // files under their temporary names, in order
};

}  // namespace batchsvc
