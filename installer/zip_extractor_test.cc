// The ZIP reader through the extractor, over archives that Debian's zip and
// Python's zipfile make at test time (testdata/make_zip_cases.py).
#include "installer/zip_extractor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <memory>

#include "installer/tree_testing.h"
#include "platform/fault.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using installer_testing::tree_files;

// Runs the extractor over archives made once per test suite, the suites of the derived fixtures
// included, and shared through the static cases_. Each test gets its own work_ folder with an
// empty target_ in it; extract() unpacks into that and leaves the error text in error_. Results
// are compared with the src tree in cases_, so a test must not write there.
class ZipArchives : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    cases_ = std::make_unique<nuvtest::temp_dir>();
    const auto r = nuvtest::run_program(
        {"python3", nuvtest::source_dir() + "/installer/testdata/make_zip_cases.py", cases_->path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  static void TearDownTestSuite() { cases_.reset(); }

  void SetUp() override {
    ASSERT_NE(cases_, nullptr);
    // The target is a folder inside work_, not work_ itself, so a member that climbs out by one
    // '..' lands where the tests still look.
    target_ = work_.file("target");
    fs::create_directory(target_);
  }

  static std::string archive(const std::string& name) { return cases_->file(name); }
  static std::map<std::string, std::string> source_files() { return tree_files(cases_->file("src")); }

  // `name` is looked up in cases_, so an archive that a test makes itself needs a direct call of
  // the extractor. Clearing error_ first keeps the text of an earlier call from satisfying a later
  // check.
  bool extract(const std::string& name, std::vector<std::string> patterns = {}, std::string password = "") {
    error_.clear();
    return zip_extractor().extract({archive(name), target_, std::move(patterns), std::move(password)}, &error_);
  }

  static std::unique_ptr<nuvtest::temp_dir> cases_;
  nuvtest::temp_dir work_;
  std::string target_;
  std::string error_;
};

std::unique_ptr<nuvtest::temp_dir> ZipArchives::cases_;

struct GoodCase {
  const char* name;
  const char* archive;
  const char* password;
};

// Every row is compared with the same src tree, so an archive added here must hold exactly those
// files.
constexpr GoodCase kGoodCases[] = {
    {"zip_deflated", "zip_deflated.zip", ""},
    {"zip_stored", "zip_stored.zip", ""},
    {"zip_zip64", "zip_zip64.zip", ""},
    {"zip_password", "zip_password.zip", "s3cret pass"},
    {"zip_stub_adjusted_offsets", "zip_stub_adjusted.exe", ""},
    {"python_stored", "py_stored.zip", ""},
    {"python_deflated", "py_deflated.zip", ""},
    {"python_zip64", "py_zip64.zip", ""},
    {"python_data_descriptors", "py_descriptor.zip", ""},
    {"python_stub_unadjusted_offsets", "py_stub.exe", ""},
    {"python_stub_zip64", "py_stub_zip64.exe", ""},
    {"zip_bytes_after_the_end", "zip_trailing_bytes.zip", ""},
};

class GoodArchive : public ZipArchives, public testing::WithParamInterface<GoodCase> {};

TEST_P(GoodArchive, ExtractsEveryMemberUnchanged) {
  ASSERT_TRUE(extract(GetParam().archive, {}, GetParam().password)) << error_;
  EXPECT_EQ(tree_files(target_), source_files());
}

INSTANTIATE_TEST_SUITE_P(Makers, GoodArchive, testing::ValuesIn(kGoodCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct RefusedCase {
  const char* name;
  const char* archive;
  const char* password;
  const char* error_part;  // a part of the error text
};

// The rows fail at different stages. Names, links and sizes are refused before anything is
// written, while wrong_crc and the two password rows fail in read_member, when a .part file
// already exists and staging has to remove it. For ratio_bomb, 16777216 exceeds 1000 times the
// compressed size only while that size is at most 16777 bytes.
constexpr RefusedCase kRefusedCases[] = {
    {"bzip2_method", "bad_bzip2.zip", "", "method 12 (bzip2) not supported"},
    {"aes_method", "bad_aes.zip", "aes-pass", "method 99 (AES) not supported"},
    {"wrong_crc", "bad_crc.zip", "", "member a.txt: CRC-32"},
    {"truncated", "bad_truncated.zip", "", "no end of central directory"},
    {"wrong_password", "zip_password.zip", "other-pass", "wrong password"},
    {"missing_password", "zip_password.zip", "", "no password is set"},
    {"dotdot", "evil_dotdot.zip", "", "'..' in name"},
    {"dotdot_through_backslash", "evil_backslash.zip", "", "'..' in name"},
    {"absolute", "evil_absolute.zip", "", "absolute name"},
    {"drive_letter", "evil_drive.zip", "", "drive letter"},
    {"drive_relative", "evil_drive_relative.zip", "", "drive letter"},
    {"control_character", "evil_control.zip", "", "control character"},
    {"symlink", "evil_symlink.zip", "", "symbolic link"},
    {"symlink_then_file_through_it", "evil_symlink_slip.zip", "", "symbolic link"},
    {"overlapping_local_records", "bomb_overlap.zip", "", "member part1.bin: local record overlaps"},
    {"ratio_bomb", "bomb_ratio.zip", "", "member zeros.bin refused: declared size 16777216 is more than 1000 times"},
    {"local_name_differs", "local_name_differs.zip", "", "member x.txt: local header names it yyyyy"},
    {"file_then_folder_of_that_name", "conflict_file_then_folder.zip", "", "member a/b refused: it lies under a"},
    {"folder_then_file_of_that_name", "conflict_folder_then_file.zip", "", "member a/b refused: it lies under a"},
    {"folder_member_and_file", "conflict_folder_member.zip", "", "member a refused: the name is both a file"},
    {"duplicate_name", "conflict_duplicate.zip", "", "member dup.txt refused: the name is given twice"},
    {"name_part_too_long", "long_name.zip", "", "File name too long"},
};

class RefusedArchive : public ZipArchives, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedArchive, WritesNothingAnywhere) {
  EXPECT_FALSE(extract(GetParam().archive, {}, GetParam().password));
  EXPECT_NE(error_.find(GetParam().error_part), std::string::npos) << error_;
  EXPECT_TRUE(tree_files(target_).empty());
  // Nothing beside the target either (where '..' would lead).
  EXPECT_EQ(tree_files(work_.path()), tree_files(target_));
  // The error must not reveal the password. An empty one would be found at position 0 of any text
  // and fail the check, so rows without a password search for a byte of value 1 instead.
  EXPECT_EQ(error_.find(GetParam().password[0] ? GetParam().password : "\x01"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Archives, RefusedArchive, testing::ValuesIn(kRefusedCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A refusal leaves files of the members' names that were there before as
// they were (no "a" among them: an existing file "a" would stop the
// folder "a" from being made before any rename).
class RefusedArchiveKeepsTarget : public ZipArchives, public testing::WithParamInterface<const char*> {};

TEST_P(RefusedArchiveKeepsTarget, ExistingFilesUnchanged) {
  const std::map<std::string, std::string> before = {
      {"first.txt", "old first"}, {"dup.txt", "old dup"}, {"part0.bin", "old part"}};
  for (const auto& [name, data] : before) nuvtest::write_file(target_ + "/" + name, data);
  EXPECT_FALSE(extract(GetParam()));
  EXPECT_EQ(tree_files(target_), before) << error_;
}

INSTANTIATE_TEST_SUITE_P(Archives, RefusedArchiveKeepsTarget,
                         testing::Values("conflict_file_then_folder.zip", "conflict_folder_then_file.zip",
                                         "conflict_folder_member.zip", "conflict_duplicate.zip", "bomb_overlap.zip"),
                         [](const auto& i) {
                           std::string name = i.param;
                           // Test names may hold only letters, digits and underscores, so the
                           // extension is cut off: "bomb_overlap.zip" gives "bomb_overlap".
                           return name.substr(0, name.find('.'));
                         });

// Limits of the settings: a cap on the declared sizes, and the margin
// left free on the target's file system.
struct LimitCase {
  const char* name;
  const char* setting;
  const char* value;
  const char* error_part;
};

// 382029 is the sum of the declared sizes in zip_deflated.zip, and changes with the source files.
// The margin is 2^62 bytes, more than a real disk has free, so the check fails however empty the
// disk is.
constexpr LimitCase kLimitCases[] = {
    {"sum_over_cap", "NUV_EXTRACT_MAX_BYTES", "1000", "declare 382029 bytes, more than the cap of 1000"},
    {"margin_over_free_space", "NUV_EXTRACT_FREE_MARGIN", "4611686018427387904", "bytes free, of which"},
};

class ExtractLimit : public ZipArchives, public testing::WithParamInterface<LimitCase> {};

TEST_P(ExtractLimit, RefusesBeforeWriting) {
  // The limits are fetched inside extract(), so the variable must be set before the call and stay
  // set until it returns.
  nuvtest::scoped_env limit(GetParam().setting, GetParam().value);
  EXPECT_FALSE(extract("zip_deflated.zip"));
  EXPECT_NE(error_.find(GetParam().error_part), std::string::npos) << error_;
  EXPECT_TRUE(tree_files(target_).empty());
}

INSTANTIATE_TEST_SUITE_P(Settings, ExtractLimit, testing::ValuesIn(kLimitCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ZipArchives, SumAtTheCapIsExtracted) {
  // The cap equals the declared sum. check_sizes refuses only a total above the cap, and 382029 >
  // 382029 is false, so this pins the boundary that the 1000-byte case cannot show.
  nuvtest::scoped_env limit("NUV_EXTRACT_MAX_BYTES", "382029");
  EXPECT_TRUE(extract("zip_deflated.zip")) << error_;
}

// `cmd | zip a.zip -` records the pipe's mode for its member "-".
TEST_F(ZipArchives, MemberReadFromAPipeIsAPlainFile) {
  ASSERT_TRUE(extract("zip_stdin.zip")) << error_;
  EXPECT_EQ(tree_files(target_), (std::map<std::string, std::string>{{"-", "read from a pipe\n"}}));
}

// A rename that fails while the members are put in place puts back every
// file replaced so far: each rename in turn fails, until a run passes.
TEST_F(ZipArchives, FailedRenamePutsBackReplacedFiles) {
  // The first two are also members of the archive and get replaced; "kept" is not, and must
  // survive both the failures and the final success.
  const std::map<std::string, std::string> before = {{"a.txt", "old a"}, {"sub/b.bin", "old b"}, {"kept", "kept"}};
  for (const auto& [name, data] : before) {
    fs::create_directories(fs::path(target_ + "/" + name).parent_path());
    nuvtest::write_file(target_ + "/" + name, data);
  }
  bool passed = false;
  // A replaced file takes two renames, one aside and one into place, and a new file takes one, so
  // the loop meets a failure at each of these steps. Putting files back renames too, so the fault
  // must hit the nth call alone. The run passes once nth exceeds the renames needed; an archive
  // needing more than 18 would end the loop without a pass.
  for (int nth = 1; nth < 20 && !passed; ++nth) {
    platform::scoped_fault fail_rename(platform::sys_op::rename, nth);
    passed = extract("py_deflated.zip");
    if (!passed) {
      // The fault is given no error number here, so this is its default, EIO. Finding its text
      // shows that the injected failure stopped the run, not some other refusal.
      EXPECT_NE(error_.find("Input/output error"), std::string::npos) << error_;
      EXPECT_EQ(tree_files(target_), before) << "rename " << nth << " failed";
    }
  }
  ASSERT_TRUE(passed);
  auto expected = source_files();
  expected["kept"] = "kept";
  EXPECT_EQ(tree_files(target_), expected);
}

TEST_F(ZipArchives, PatternsChooseMembersWithoutRegardToCase) {
  // The upper-case pattern has to match lower-case names, and to reach into sub without naming
  // that folder.
  ASSERT_TRUE(extract("zip_deflated.zip", {"*.BIN"})) << error_;
  const auto files = tree_files(target_);
  const auto src = source_files();
  EXPECT_EQ(files, (std::map<std::string, std::string>{{"sub/b.bin", src.at("sub/b.bin")},
                                                       {"sub/r.bin", src.at("sub/r.bin")}}));
}

TEST_F(ZipArchives, PatternMatchingNoMemberFailsAndWritesNothing) {
  // a.txt does match, so one good pattern must not excuse the other. Patterns are checked before
  // any write, which is why a.txt is absent too.
  EXPECT_FALSE(extract("zip_deflated.zip", {"a.txt", "zz*.none"}));
  EXPECT_NE(error_.find("no member matches zz*.none"), std::string::npos) << error_;
  EXPECT_TRUE(tree_files(target_).empty());
}

TEST_F(ZipArchives, ReplacesExistingFilesAndKeepsOthers) {
  nuvtest::write_file(target_ + "/a.txt", "old");
  nuvtest::write_file(target_ + "/kept.txt", "kept");
  ASSERT_TRUE(extract("py_deflated.zip", {"a.txt"})) << error_;
  const auto files = tree_files(target_);
  EXPECT_EQ(files.at("a.txt"), source_files().at("a.txt"));
  EXPECT_EQ(files.at("kept.txt"), "kept");
}

TEST_F(ZipArchives, RefusesToWriteThroughALinkInTheTarget) {
  nuvtest::temp_dir elsewhere;
  // The link leads to a real folder, so following it would work and put sub/b.bin in `elsewhere`.
  // blocked_path looks at the link itself through symlink_status, and so refuses it before
  // anything is written.
  fs::create_directory_symlink(elsewhere.path(), target_ + "/sub");
  EXPECT_FALSE(extract("py_deflated.zip"));
  EXPECT_NE(error_.find("symbolic link"), std::string::npos) << error_;
  EXPECT_TRUE(tree_files(elsewhere.path()).empty());
}

// A file that cannot be created part way leaves none of the members.
TEST_F(ZipArchives, FailedCreateLeavesNoMember) {
  // The 3 counts opens, not members, so it depends on how many the reader makes before the first
  // member is written. If that number changes, adjust it so that the failure still comes after a
  // member's file was created.
  platform::scoped_fault fail_second_file(platform::sys_op::open, 3, ENOSPC);
  EXPECT_FALSE(extract("py_deflated.zip"));
  EXPECT_TRUE(tree_files(target_).empty());
}

// Every single-byte change and every truncation of a small archive ends in
// a clean refusal that writes nothing, or in a success that wrote the
// members' contents unchanged (a changed date or name can pass).
TEST_F(ZipArchives, DamagedBytesNeverWriteWrongData) {
  const std::string good = nuvtest::read_file(archive("small_zip64.zip"));
  ASSERT_FALSE(good.empty());
  std::string first;
  for (int i = 0; i < 20; ++i) first += "first member ";
  // Contents are compared without names, since a changed name can pass. A multiset also notices a
  // member written twice, which a set would hide.
  const std::multiset<std::string> expected = {first, "second member\n"};
  const std::string damaged = work_.file("damaged.zip");
  auto check = [&](const std::string& bytes, const std::string& what) {
    nuvtest::write_file(damaged, bytes);
    // An accepted archive leaves its files behind, so each case starts from an empty target. The
    // damaged archive lies beside the target, where this removal does not reach it and
    // tree_files(target_) does not count it.
    fs::remove_all(target_);
    fs::create_directory(target_);
    std::string error;
    const bool ok = zip_extractor().extract({damaged, target_, {}, ""}, &error);
    std::multiset<std::string> contents;
    for (const auto& [name, data] : tree_files(target_)) contents.insert(data);
    if (ok) {
      EXPECT_EQ(contents, expected) << what;
    } else {
      EXPECT_TRUE(contents.empty()) << what << ": " << error;
    }
  };
  for (size_t at = 0; at < good.size(); ++at) {
    std::string bytes = good;
    // XOR with a nonzero value changes the byte whatever it was: 'P' (0x50) becomes 0x0a.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
    check(bytes, "byte " + std::to_string(at) + " changed");
  }
  // Lengths run 0, 7, 14 and so on, starting with an empty file and stopping short of the full
  // size, so the intact archive is never among the cuts.
  for (size_t length = 0; length < good.size(); length += 7) {
    check(good.substr(0, length), "cut at " + std::to_string(length));
  }
}

}  // namespace
