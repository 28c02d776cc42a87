#include "batchsvc/coded_outputs.h"

#include <unistd.h>

#include "platform/file.h"

namespace batchsvc {

coded_outputs::~coded_outputs() {
  std::lock_guard lock(mutex_);
  if (list_ != nullptr) std::fclose(list_);
  for (std::FILE*& f : categories_) {
    if (f != nullptr) std::fclose(f);
  }
}

bool coded_outputs::open(const std::string& dir, std::string* failed) {
  std::lock_guard lock(mutex_);
  dir_ = dir;
  list_ = platform::open_file((dir + "/" + kCodedListFile).c_str(), "wb");
  if (list_ == nullptr) {
    *failed = kCodedListFile;
    return false;
  }
  for (int i = 0; i < kCategoryCount; ++i) {
    categories_[i] = platform::open_file((dir + "/" + kCategoryFiles[i]).c_str(), "wb");
    if (categories_[i] == nullptr) {
      *failed = kCategoryFiles[i];
      return false;
    }
  }
  return true;
}

bool coded_outputs::write(std::string_view line, int category, std::string* failed) {
  std::lock_guard lock(mutex_);
  if (list_ == nullptr || !platform::write_stream(list_, line.data(), line.size())) {
    *failed = kCodedListFile;
    return false;
  }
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
    if (categories_[i] != nullptr && !platform::close_stream(categories_[i]) && ok) {
      *failed = kCategoryFiles[i];
      ok = false;
    }
    categories_[i] = nullptr;
  }
  return ok;
}

void coded_outputs::truncate() {
  std::lock_guard lock(mutex_);
  if (list_ != nullptr) std::fclose(list_);
  list_ = nullptr;
  for (std::FILE*& f : categories_) {
    if (f != nullptr) std::fclose(f);
    f = nullptr;
  }
  if (!dir_.empty()) (void)!::truncate((dir_ + "/" + kCodedListFile).c_str(), 0);
}

int coded_outputs::list_descriptor() const {
  std::lock_guard lock(mutex_);
  return list_ != nullptr ? fileno(list_) : -1;
}

}  // namespace batchsvc
