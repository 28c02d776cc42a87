/*
 * Writes a job's result lines and reports under temporary names, which become final only when the
 * run has succeeded. The order is open(), write() for each line, close(), any reports, then
 * commit(), with discard() as the way out after a failure. One vector of written names drives both
 * ends: commit() renames what it holds and discard() removes it. A mutex guards the streams and
 * that vector, so a discard from another thread waits for the call in progress.
 */
#include "batchsvc/coded_outputs.h"

#include <unistd.h>

#include <cerrno>

#include "platform/file.h"

namespace batchsvc {

coded_outputs::~coded_outputs() {
  std::lock_guard lock(mutex_);
  if (list_ != nullptr) std::fclose(list_);
  for (std::FILE*& f : categories_) {
    if (f != nullptr) std::fclose(f);
  }
}

// Callers already hold the mutex, which is not recursive, so this must not lock it.
std::string coded_outputs::path(std::string_view name, bool temporary) const {
  return dir_ + "/" + std::string(name) + (temporary ? kTemporarySuffix : "");
}

bool coded_outputs::open(const std::string& dir, std::string* failed) {
  std::lock_guard lock(mutex_);
  dir_ = dir;
  written_.clear();
  std::vector<const char*> finals = {kCodedListFile};
  finals.insert(finals.end(), std::begin(kCategoryFiles), std::end(kCategoryFiles));
  finals.insert(finals.end(), std::begin(kReportFiles), std::end(kReportFiles));
  for (const char* name : finals) {
    if (!platform::remove_file(path(name, false).c_str()) && errno != ENOENT) {
      *failed = name;
      return false;
    }
  }
  list_ = platform::open_file(path(kCodedListFile, true).c_str(), "wb");
  if (list_ == nullptr) {
    *failed = kCodedListFile;
    return false;
  }
  // The coded list must be the first name noted, since commit() counts on finding it at index 0.
  written_.push_back(kCodedListFile);
  for (int i = 0; i < kCategoryCount; ++i) {
    categories_[i] = platform::open_file(path(kCategoryFiles[i], true).c_str(), "wb");
    if (categories_[i] == nullptr) {
      *failed = kCategoryFiles[i];
      return false;
    }
    written_.push_back(kCategoryFiles[i]);
  }
  return true;
}

bool coded_outputs::write(std::string_view line, int category, std::string* failed) {
  std::lock_guard lock(mutex_);
  if (list_ == nullptr || !platform::write_stream(list_, line.data(), line.size())) {
    *failed = kCodedListFile;
    return false;
  }
  // A line outside categories 0 to 8 belongs in the coded list alone, and that counts as success.
  if (category < 0 || category >= kCategoryCount) return true;
  std::FILE* f = categories_[category];
  if (f == nullptr || !platform::write_stream(f, line.data(), line.size())) {
    *failed = kCategoryFiles[category];
    return false;
  }
  return true;
}

bool coded_outputs::close(std::string* failed) {
  std::lock_guard lock(mutex_);
  bool ok = true;
  if (list_ != nullptr && !platform::close_stream(list_)) {
    *failed = kCodedListFile;
    ok = false;
  }
  list_ = nullptr;
  for (int i = 0; i < kCategoryCount; ++i) {
    // The close comes before the test of ok, so every stream is closed even after a failure while
    // the first failing name is kept.
    if (categories_[i] != nullptr && !platform::close_stream(categories_[i]) && ok) {
      *failed = kCategoryFiles[i];
      ok = false;
    }
    categories_[i] = nullptr;
  }
  return ok;
}

bool coded_outputs::write_report(const char* name, std::string_view text, std::string* failed) {
  std::lock_guard lock(mutex_);
  *failed = name;
  // Noted before the open, so discard() also removes a report that was only partly written.
  written_.push_back(name);
  std::FILE* f = platform::open_file(path(name, true).c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = platform::write_stream(f, text.data(), text.size());
  const int write_error = errno;
  const bool closed = platform::close_stream(f);
  // Closing can overwrite errno, so the write's own error is put back.
  if (!written) errno = write_error;
  return written && closed;
}

bool coded_outputs::commit(std::string* failed) {
  std::lock_guard lock(mutex_);
  // The coded list is the file the later programs look for: it goes last.
  for (size_t i = 1; i <= written_.size(); ++i) {
    // With ten names the index runs 1 to 9 and then 0, so a failed rename returns before
    // a_list.csv is in place. An empty vector skips the loop and its modulo.
    const std::string& name = written_[i % written_.size()];
    if (!platform::rename_file(path(name, true).c_str(), path(name, false).c_str())) {
      *failed = name;
      return false;
    }
  }
  written_.clear();
  return true;
}

void coded_outputs::discard() {
  std::lock_guard lock(mutex_);
  if (list_ != nullptr) std::fclose(list_);
  list_ = nullptr;
  for (std::FILE*& f : categories_) {
    if (f != nullptr) std::fclose(f);
    f = nullptr;
  }
  // After commit() the vector is empty, so a late discard() removes nothing.
  for (const std::string& name : written_) (void)platform::remove_file(path(name, true).c_str());
  written_.clear();
}

int coded_outputs::list_descriptor() const {
  std::lock_guard lock(mutex_);
  return list_ != nullptr ? fileno(list_) : -1;
}

}  // namespace batchsvc
