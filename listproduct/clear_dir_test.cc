/*
 * Checks orvxClearDir against real directories made for each test. Every row of kCases creates its
 * files under "job", clears them with one pattern, and compares the return value and the names
 * that remain. A separate test takes the failure path, where the directory is missing, and reads
 * the log for the error entry.
 */
#include "listproduct/clear_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/log.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct clear_case {
  const char* name;
  std::vector<std::string> files;  // a name ending in '/' is a subdirectory
  const char* pattern;             // after the directory and a slash
  int32_t result;
  std::vector<std::string> left;
};

const clear_case kCases[] = {
    {"empty_directory", {}, "*", 0, {}},
    {"every_file", {"a.csv", "b.txt", "c"}, "*", 0, {}},
    {"case_blind_wildcard", {"A.CSV", "b.csv", "c.txt"}, "*.csv", 0, {"c.txt"}},
    {"nothing_matches", {"c.txt"}, "*.csv", 0, {"c.txt"}},
    // The subdirectory stays, so the second pass still finds it.
    {"subdirectory_stays", {"a.csv", "sub/"}, "*", 2, {"sub"}},
};

class ClearDir : public testing::TestWithParam<clear_case> {
 protected:
  // The log goes to a file inside dir_, so MissingDirectoryIsAnError can read back what was
  // written.
  void SetUp() override { NUVLogInit(dir_.file("clear.log").c_str(), nullptr, 0); }
  // dir_ is destroyed after TearDown, so the log is pointed elsewhere first.
  void TearDown() override { NUVLogInit("/dev/null", nullptr, 0); }
  nuvtest::temp_dir dir_;
};

TEST_P(ClearDir, DeletesTheMatches) {
  const std::string target = dir_.file("job");
  fs::create_directories(target);
  for (const std::string& f : GetParam().files) {
    if (f.ends_with('/')) {
      fs::create_directories(target + "/" + f);
    } else {
      nuvtest::write_file(target + "/" + f, "x");
    }
  }
  EXPECT_EQ(orvxClearDir((target + "/" + GetParam().pattern).c_str()), GetParam().result);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(target)) left.push_back(e.path().filename().string());
  // directory_iterator promises no order; the comparison holds because no case leaves more than
  // one name.
  EXPECT_EQ(left, GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Patterns, ClearDir, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ClearDir, MissingDirectoryIsAnError) {
  EXPECT_EQ(orvxClearDir(dir_.file("none/*").c_str()), -1);
  EXPECT_NE(nuvtest::read_file(dir_.file("clear.log")).find("FindFirstFile error. Error is "), std::string::npos);
}

}  // namespace
