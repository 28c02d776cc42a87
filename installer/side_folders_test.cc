/*
 * Runs whole transactions on two small folders in a temporary parent and compares their contents
 * before and after. The cases cover commit, dropping without commit, a failed swap, nested and
 * aliased targets, crash leftovers and a competing install. Listing the parent folder shows
 * whether a side folder was left behind.
 */
#include "installer/side_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "installer/tree_testing.h"

namespace fs = std::filesystem;
using installer_testing::tree_files;

namespace {

class SideFolders : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(a_ + "/sub");
    nuvtest::write_file(a_ + "/kept.txt", "kept a");
    nuvtest::write_file(a_ + "/sub/old.txt", "old a");
    fs::create_directories(b_);
    nuvtest::write_file(b_ + "/kept.txt", "kept b");
    before_a_ = tree_files(a_);
    before_b_ = tree_files(b_);
  }
  // Everything in the parent folder: no side folder may be left.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(root_.path())) names.insert(e.path().filename().string());
    return names;
  }
  // Declared ahead of the paths below, whose initialisers call it; members are initialised in
  // order of declaration.
  nuvtest::temp_dir root_;
  std::string a_ = root_.file("a"), b_ = root_.file("b");
  std::map<std::string, std::string> before_a_, before_b_;
};

TEST_F(SideFolders, WritesGoBesideUntilCommit) {
  install_transaction txn;
  txn.add_target(a_);
  txn.add_target(b_);
  std::string error, failed;
  ASSERT_TRUE(txn.prepare(&error)) << error;
  EXPECT_NE(txn.staged(a_), a_);
  EXPECT_EQ(tree_files(txn.staged(a_)), before_a_);
  // Written under a new name and renamed over the old one. Writing into old.txt directly would
  // change the live file too, as both names share one inode.
  nuvtest::write_file(txn.staged(a_) + "/sub/old.txt.new", "new a");
  fs::rename(txn.staged(a_) + "/sub/old.txt.new", txn.staged(a_) + "/sub/old.txt");
  nuvtest::write_file(txn.staged(b_ + "/added.txt"), "added b");
  // The live folders must still match their first state after the staged writes.
  EXPECT_EQ(tree_files(a_), before_a_);
  EXPECT_EQ(tree_files(b_), before_b_);
  ASSERT_TRUE(txn.commit(&error, &failed)) << error;
  EXPECT_EQ(tree_files(a_), (std::map<std::string, std::string>{{"kept.txt", "kept a"}, {"sub/old.txt", "new a"}}));
  EXPECT_EQ(tree_files(b_), (std::map<std::string, std::string>{{"kept.txt", "kept b"}, {"added.txt", "added b"}}));
  EXPECT_EQ(entries(), (std::set<std::string>{"a", "b"}));
}

TEST_F(SideFolders, UnchangedFilesAreLinksOfTheLiveOnes) {
  install_transaction txn;
  txn.add_target(a_);
  std::string error;
  ASSERT_TRUE(txn.prepare(&error)) << error;
  struct stat live {}, staged {};
  ASSERT_EQ(stat((a_ + "/kept.txt").c_str(), &live), 0);
  ASSERT_EQ(stat((txn.staged(a_) + "/kept.txt").c_str(), &staged), 0);
  // An equal inode number shows a hard link; a copy would have its own.
  EXPECT_EQ(live.st_ino, staged.st_ino);
}

TEST_F(SideFolders, WithoutCommitNothingChangesAndNothingIsLeft) {
  {
    // The inner scope ends the transaction without a commit, so its destructor does the cleaning
    // that the checks below look at.
    install_transaction txn;
    txn.add_target(a_);
    txn.add_target(root_.file("new"));
    std::string error;
    ASSERT_TRUE(txn.prepare(&error)) << error;
    nuvtest::write_file(txn.staged(a_) + "/x.txt", "x");
    nuvtest::write_file(txn.staged(root_.file("new")) + "/y.txt", "y");
  }
  EXPECT_EQ(tree_files(a_), before_a_);
  EXPECT_EQ(entries(), (std::set<std::string>{"a", "b"}));
}

TEST_F(SideFolders, FailedSwapPutsBackWhatWasSwapped) {
  install_transaction txn;
  txn.add_target(a_);
  txn.add_target(b_);
  std::string error, failed;
  ASSERT_TRUE(txn.prepare(&error)) << error;
  nuvtest::write_file(txn.staged(a_) + "/x.txt", "x");
  // Targets are swapped in the order they were added, so a is already exchanged when b fails. The
  // missing folder gives ENOENT, which is not among the errors that lead to the two-step rename,
  // and commit() goes straight to undoing a.
  fs::remove_all(txn.staged(b_));  // b's side folder cannot be swapped in
  EXPECT_FALSE(txn.commit(&error, &failed));
  EXPECT_EQ(failed, b_);
  EXPECT_EQ(tree_files(a_), before_a_);
  EXPECT_EQ(tree_files(b_), before_b_);
  EXPECT_EQ(entries(), (std::set<std::string>{"a", "b"}));
}

// With no live folder, the side folder starts empty and commit() takes the plain rename.
TEST_F(SideFolders, NewTargetIsMadeByTheSwap) {
  const std::string fresh = root_.file("fresh");
  install_transaction txn;
  txn.add_target(fresh);
  std::string error, failed;
  ASSERT_TRUE(txn.prepare(&error)) << error;
  nuvtest::write_file(txn.staged(fresh) + "/f.txt", "f");
  ASSERT_TRUE(txn.commit(&error, &failed)) << error;
  EXPECT_EQ(tree_files(fresh), (std::map<std::string, std::string>{{"f.txt", "f"}}));
}

TEST_F(SideFolders, InnerTargetAndSecondNameShareTheOuterSideFolder) {
  install_transaction txn;
  // The inner folder is added before the outer one, so it can be recognised only once the list is
  // complete.
  txn.add_target(a_ + "/sub");
  txn.add_target(a_);
  fs::create_directory_symlink(a_, root_.file("alias"));
  // The alias resolves to a_ and is dropped as a duplicate, yet staged() still maps it because it
  // resolves its argument as well.
  txn.add_target(root_.file("alias"));
  std::string error, failed;
  ASSERT_TRUE(txn.prepare(&error)) << error;
  EXPECT_EQ(txn.staged(a_ + "/sub"), txn.staged(a_) + "/sub");
  EXPECT_EQ(txn.staged(root_.file("alias")), txn.staged(a_));
  nuvtest::write_file(txn.staged(a_ + "/sub") + "/inner.txt", "inner");
  ASSERT_TRUE(txn.commit(&error, &failed)) << error;
  EXPECT_EQ(nuvtest::read_file(a_ + "/sub/inner.txt"), "inner");
}

TEST_F(SideFolders, MissingParentFailsBeforeAnything) {
  install_transaction txn;
  txn.add_target(a_);
  // The parent "none" is missing, which the locking step finds before any side folder is built,
  // even though a comes first and is fine.
  txn.add_target(root_.file("none/target"));
  std::string error;
  EXPECT_FALSE(txn.prepare(&error));
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  EXPECT_EQ(entries(), (std::set<std::string>{"a", "b"}));
}

TEST_F(SideFolders, CrashedRunIsCleanedUpByTheNextOne) {
  // A side folder of a run that died while unpacking, and a target that
  // was left stepped aside between the two renames of a swap.
  fs::create_directories(root_.file(".a.nuv-side/partial"));
  // Now b exists only under its stepped-aside name, as after the first of the two renames.
  fs::rename(b_, root_.file(".b.nuv-old"));
  install_transaction txn;
  txn.add_target(a_);
  txn.add_target(b_);
  std::string error;
  // Success already shows that the leftover of a is gone, because link_tree() refuses a side
  // folder that exists.
  ASSERT_TRUE(txn.prepare(&error)) << error;
  EXPECT_EQ(tree_files(txn.staged(a_)), before_a_);
  // Looks at the live b, which prepare() puts back without waiting for a commit.
  EXPECT_EQ(tree_files(b_), before_b_);
}

// A second install of a target that one is building waits for it, and
// fails clearly when the wait ends, leaving the first one's side folder.
TEST_F(SideFolders, SecondInstallOfATargetWaitsThenFails) {
  install_transaction first;
  first.add_target(a_);
  std::string error;
  ASSERT_TRUE(first.prepare(&error)) << error;
  nuvtest::write_file(first.staged(a_ + "/added.txt"), "added");
  {
    // A wait of 0 seconds makes the second prepare() give up without a delay; the setting lasts
    // for this block.
    nuvtest::scoped_env no_wait("NUV_INSTALL_LOCK_WAIT", "0");
    install_transaction second;
    second.add_target(a_);
    EXPECT_FALSE(second.prepare(&error));
    EXPECT_NE(error.find("another install of " + a_ + " is running"), std::string::npos) << error;
  }
  // The second transaction failed and was destroyed, but it had built nothing, so the staged file
  // of the first must still be there.
  EXPECT_EQ(tree_files(first.staged(a_)).count("added.txt"), 1u);
  std::string failed;
  ASSERT_TRUE(first.commit(&error, &failed)) << error;
  EXPECT_EQ(tree_files(a_).at("added.txt"), "added");
  // The lock goes with the commit.
  install_transaction third;
  third.add_target(a_);
  // Taken while first is still in scope, so the lock must have been released by commit() and not
  // by the destructor.
  EXPECT_TRUE(third.prepare(&error)) << error;
}

}  // namespace
