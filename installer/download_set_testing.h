// For the installer's tests: a data download set made at test time by
// testdata/make_download_set.py, and an extractor that records each job
// and fails the first N of them before passing the rest to the ZIP reader.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "installer/download_header.h"
#include "installer/extractor.h"
#include "installer/zip_extractor.h"
#include "tests/support/test_support.h"

namespace installer_testing {

inline constexpr char kDataPassword[] = "data-secret 7";
inline constexpr char kLacsPassword[] = "lacs-secret 9";
inline constexpr char kVersion[] = "2612";

// Writes the set of `version` into `folder` (made when missing).
inline void make_download_set(const std::string& folder, const std::string& version = kVersion) {
  const auto r = nuvtest::run_program({"python3", nuvtest::source_dir() + "/installer/testdata/make_download_set.py",
                                       folder, version, kDataPassword, kLacsPassword});
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

// A fixture whose test suite shares one download set with its hdr.dat,
// made when the suite starts, and whose tests have the passwords set and
// the install root in a folder of their own.
class download_set_suite : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    set_ = std::make_unique<nuvtest::temp_dir>();
    make_download_set(set_->path());
    nuvtest::scoped_env media("NUV_MEDIA", set_->path());
    ASSERT_EQ(AMSBldHdr(), 0);
  }
  static void TearDownTestSuite() { set_.reset(); }
  void SetUp() override { ASSERT_NE(set_, nullptr); }
  static std::string set_folder() { return set_->path(); }

  nuvtest::temp_dir work_;
  nuvtest::scoped_env root_env_{"NUV_ROOT", work_.file("root")};
  nuvtest::scoped_env data_pw_{"NUV_DATA_PASSWORD", kDataPassword};
  nuvtest::scoped_env lacs_pw_{"NUV_LACS_PASSWORD", kLacsPassword};

 private:
  static inline std::unique_ptr<nuvtest::temp_dir> set_;
};

class recording_extractor final : public extractor {
 public:
  explicit recording_extractor(int failures = 0) : failures_left_(failures) {}
  bool extract(const extract_job& job, std::string* error) override {
    jobs.push_back(job);
    if (failures_left_ > 0) {
      --failures_left_;
      *error = "failure made by the test";
      return false;
    }
    return zip_.extract(job, error);
  }
  // The file names of the archives opened, in order.
  std::vector<std::string> archives() const {
    std::vector<std::string> names;
    for (const extract_job& j : jobs) names.push_back(j.archive.substr(j.archive.rfind('/') + 1));
    return names;
  }
  std::vector<extract_job> jobs;

 private:
  int failures_left_;
  zip_extractor zip_;
};

}  // namespace installer_testing
