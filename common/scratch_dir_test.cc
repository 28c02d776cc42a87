/*
 * Runs the existence tests and the directory maker against the real file system, inside a
 * temporary directory held by the fixture. The fixture also points NUV_ROOT there, so paths in the
 * C:\NUV form land in the same place as those built with dir_.file. Some tests set errno
 * beforehand to prove that a call clears it.
 */
#include "common/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class ScratchDir : public testing::Test {
 protected:
  nuvtest::temp_dir dir_;
  // Declared after dir_, whose path it uses; it is also destroyed first, while the directory
  // object still exists.
  nuvtest::scoped_env root_{"NUV_ROOT", dir_.path()};
};

TEST_F(ScratchDir, ExistsAndAccess) {
  nuvtest::write_file(dir_.file("f"), "x");
  errno = EINVAL;
  EXPECT_EQ(fcmn_exists(dir_.file("f").c_str()), 1);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(fcmn_exists(dir_.path().c_str()), 1);
  errno = 0;
  EXPECT_EQ(fcmn_exists(dir_.file("missing").c_str()), 0);
  EXPECT_EQ(errno, 0);  // cleared after the failed look
  EXPECT_EQ(fcmn_access(dir_.file("f").c_str()), 1);
  EXPECT_EQ(fcmn_access(dir_.file("missing").c_str()), 0);
}

TEST_F(ScratchDir, MakesEveryMissingPart) {
  const std::string path = dir_.file("a/b/c");
  errno = EINVAL;
  EXPECT_EQ(fcmn_mk_scratch_dir(path.c_str()), FCMN_SCRATCH_OK);
  EXPECT_EQ(errno, 0);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(fcmn_mk_scratch_dir(path.c_str()), FCMN_SCRATCH_OK);  // again: nothing to do
}

TEST_F(ScratchDir, MapsTheOriginalFormOntoTheInstallRoot) {
  EXPECT_EQ(fcmn_mk_scratch_dir("C:\\NUV\\tmp\\job1"), FCMN_SCRATCH_OK);
  EXPECT_TRUE(fs::is_directory(dir_.file("tmp/job1")));
  EXPECT_EQ(fcmn_mk_scratch_dir("c:\\nuv\\tmp\\job2\\"), FCMN_SCRATCH_OK);
  EXPECT_TRUE(fs::is_directory(dir_.file("tmp/job2")));
}

TEST_F(ScratchDir, SkipsDotParts) {
  const std::string path = dir_.file("x/./y/../z");
  // Parts are made from left to right, so y exists by the time x/./y/../z has to be resolved
  // through it.
  EXPECT_EQ(fcmn_mk_scratch_dir(path.c_str()), FCMN_SCRATCH_OK);
  EXPECT_TRUE(fs::is_directory(dir_.file("x/y")));
  EXPECT_TRUE(fs::is_directory(dir_.file("x/z")));
}

TEST_F(ScratchDir, WholePathIsAFile) {
  nuvtest::write_file(dir_.file("f"), "x");
  EXPECT_EQ(fcmn_mk_scratch_dir(dir_.file("f").c_str()), FCMN_SCRATCH_PATH_IS_FILE);
}

TEST_F(ScratchDir, MiddlePartIsAFileAndNothingBeyondIsMade) {
  fs::create_directory(dir_.file("a"));
  nuvtest::write_file(dir_.file("a/f"), "x");
  // Here a/f is a leading part, hence -3; as the whole path it would give -1.
  EXPECT_EQ(fcmn_mk_scratch_dir(dir_.file("a/f/b/c").c_str()), FCMN_SCRATCH_PART_IS_FILE);
  EXPECT_FALSE(fs::exists(dir_.file("a/f/b")));
  EXPECT_TRUE(fs::is_regular_file(dir_.file("a/f")));
}

TEST_F(ScratchDir, PartThatCannotBeMade) {
  // A link to nowhere can be neither reached nor made.
  fs::create_symlink(dir_.file("nowhere"), dir_.file("dangling"));
  // The existence test follows the link and fails, and mkdir refuses because the name is taken.
  EXPECT_EQ(fcmn_mk_scratch_dir(dir_.file("dangling/b").c_str()), FCMN_SCRATCH_CANNOT_MAKE);
  EXPECT_FALSE(fs::exists(dir_.file("nowhere")));
}

}  // namespace
