// NUVTags and NUVPwizSlides of the list management library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "pave/pave_exports.h"
#include "pave/pave_test_support.h"

namespace {

using pave_testing::pave_root;

// The cases cover ordinary label text, an empty file, and a long input made of nothing but colons,
// where each one must be replaced and none lost.
TEST(PaveTags, ColonsBecomeTabs) {
  struct TagsCase {
    std::string labels;
    std::string text;
  } cases[] = {
      {"1200054401:ALBANY NY:120:STD LTR 3D BC:ALBANY NY 12208:Tray 3 Tot 5 (RT 5):AUTO\r\n",
       "1200054401\tALBANY NY\t120\tSTD LTR 3D BC\tALBANY NY 12208\tTray 3 Tot 5 (RT 5)\tAUTO\r\n"},
      {"", ""},  // an empty file gives an empty mlabel.txt
      {std::string(200000, ':'), std::string(200000, '\t')},
  };
  for (const TagsCase& c : cases) {
    // A new root for each case, so an mlabel.txt from the case before cannot satisfy the check.
    pave_root root;
    nuvtest::write_file(root.file("labels.dat"), c.labels);
    ASSERT_EQ(NUVTags(root.file("labels.dat").c_str()), 0);
    EXPECT_EQ(nuvtest::read_file(root.file("tmp/mlabel.txt")), c.text);
  }
}

// The steps depend on their order: tmp is removed to make the output fail, then created again to
// serve as an unreadable input.
TEST(PaveTags, Failures) {
  pave_root root;
  EXPECT_EQ(NUVTags(root.file("none.dat").c_str()), -1);
  EXPECT_EQ(NUVTags(nullptr), -1);
  nuvtest::write_file(root.file("labels.dat"), "a:b\r\n");
  std::filesystem::remove_all(root.file("tmp"));
  EXPECT_EQ(NUVTags(root.file("labels.dat").c_str()), -7);  // mlabel.txt cannot be created
  EXPECT_NE(root.log().find("NUVTags()"), std::string::npos);
  mkdir(root.file("tmp").c_str(), 0755);
  // On Linux a folder opens for reading and fails only at the first read, hence -6 and not -1.
  EXPECT_EQ(NUVTags(root.file("tmp").c_str()), -6);  // a folder cannot be read
  // The output was already created when the read failed, so this checks that NUVTags removed it.
  EXPECT_FALSE(std::filesystem::exists(root.file("tmp/mlabel.txt")));
}

TEST(PaveSlides, EachLineAfterTheFirstIsASlide) {
  pave_root root;
  std::string wizard = "FIRST:LINE\n";
  // Eleven slides take the file numbers into two digits, which are written without padding.
  for (int i = 1; i <= 11; ++i) wizard += "A" + std::to_string(i) + ":B:C\n";
  nuvtest::write_file(root.file("pwiz.dat"), wizard);
  char first[kWizardFirstLineSize] = "untouched";
  EXPECT_EQ(NUVPwizSlides(root.file("pwiz.dat").c_str(), first), 11);
  EXPECT_STREQ(first, "FIRST:LINE\n");
  EXPECT_EQ(nuvtest::read_file(root.file("tmp/mlslide1.txt")), "A1\tB\tC\n");
  EXPECT_EQ(nuvtest::read_file(root.file("tmp/mlslide9.txt")), "A9\tB\tC\n");
  EXPECT_EQ(nuvtest::read_file(root.file("tmp/mlslide11.txt")), "A11\tB\tC\n");
  EXPECT_FALSE(std::filesystem::exists(root.file("tmp/mlslide12.txt")));

  // A 3000-character line has to stay one slide and not be split into several.
  const std::string long_line(3000, 'x');
  nuvtest::write_file(root.file("pwiz.dat"), "F\n" + long_line + "\n");
  EXPECT_EQ(NUVPwizSlides(root.file("pwiz.dat").c_str(), first), 1);
  EXPECT_EQ(nuvtest::read_file(root.file("tmp/mlslide1.txt")), long_line + "\n");

  nuvtest::write_file(root.file("pwiz.dat"), "");
  EXPECT_EQ(NUVPwizSlides(root.file("pwiz.dat").c_str(), first), 0);
  EXPECT_STREQ(first, "");
  // A missing file also returns 0, but before first_line is touched; the empty file above set it
  // to an empty string.
  std::snprintf(first, sizeof first, "kept");
  EXPECT_EQ(NUVPwizSlides(root.file("none.dat").c_str(), first), 0);
  EXPECT_STREQ(first, "kept");

  nuvtest::write_file(root.file("pwiz.dat"), "F\nA\nB\n");
  std::filesystem::remove_all(root.file("tmp"));
  EXPECT_EQ(NUVPwizSlides(root.file("pwiz.dat").c_str(), first), 0);  // the first slide cannot be created
  // The return value 0 alone looks like an empty file, so the log has to show the failure.
  EXPECT_NE(root.log().find("ERROR: slide not written"), std::string::npos);
}

}  // namespace
