// The output files of a batch list job, in its job directory: the coded
// list "a_list.csv" and one category file per result category.
//
//   | category | file    |   | category | file    |
//   |----------|---------|---|----------|---------|
//   | 0        | 0nz.csv |   | 5        | 5am.csv |
//   | 1        | 1ps.csv |   | 6        | 6an.csv |
//   | 2        | 2pn.csv |   | 7        | 7aa.csv |
//   | 3        | 3ps.csv |   | 8        | 8au.csv |
//   | 4        | 4av.csv |   |          |         |
//
// Every write, flush and close is checked; a failure names its file so the
// job can end with "-abort- Write Failure (FILE)".
//
// Thread-safety: one writer thread; truncate() may come from any thread
// (the abnormal exit) and waits for a write in progress.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace batchsvc {

inline constexpr int kCategoryCount = 9;
inline constexpr const char* kCodedListFile = "a_list.csv";
inline constexpr const char* kCategoryFiles[kCategoryCount] = {"0nz.csv", "1ps.csv", "2pn.csv", "3ps.csv", "4av.csv",
                                                               "5am.csv", "6an.csv", "7aa.csv", "8au.csv"};

class coded_outputs {
 public:
  coded_outputs() = default;
  ~coded_outputs();
  coded_outputs(const coded_outputs&) = delete;
  coded_outputs& operator=(const coded_outputs&) = delete;

  // Creates the ten files in dir. False with the failing file's name in
  // *failed (and errno); the files created so far stay open for truncate().
  [[nodiscard]] bool open(const std::string& dir, std::string* failed);

  // Writes line to a_list.csv and, for a category 0 to 8, to its file.
  [[nodiscard]] bool write(std::string_view line, int category, std::string* failed);

  // Flushes and closes every file. False with the first failing name.
  [[nodiscard]] bool close(std::string* failed);

  // Closes whatever is open, unchecked, and cuts a_list.csv to 0 bytes.
  void truncate();

  // The descriptor of a_list.csv (-1 when closed), for a crash to empty.
  int list_descriptor() const;

 private:
  mutable std::mutex mutex_;
  std::string dir_;
  std::FILE* list_ = nullptr;
  std::FILE* categories_[kCategoryCount] = {};
};

}  // namespace batchsvc
