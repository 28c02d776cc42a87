// AMSExtractDownload and AMSInstallDownload over a download set in
// $NUV_ROOT/download with its hdr.dat.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "installer/download_header.h"
#include "installer/download_set_testing.h"
#include "installer/installer_exports.h"
#include "installer/setup_log.h"
#include "installer/tree_testing.h"

namespace fs = std::filesystem;
using namespace installer_testing;

namespace {

// Gives each test its own copy of the download set, with one earlier file already in temp.
// recorder_ is installed as the extractor and keeps its jobs, so a test can tell whether
// extraction was tried.
class Download : public download_set_suite {
 protected:
  void SetUp() override {
    download_set_suite::SetUp();
    fs::create_directories(root_ + "/mynuv/data");
    // fs::copy creates only the last folder level, so root_ must exist already; the line above
    // creates it.
    fs::copy(set_folder(), download_);
    fs::create_directories(temp_);
    nuvtest::write_file(temp_ + "/earlier.txt", "earlier");
    installer_set_extractor(&recorder_);
  }
  // Runs before recorder_ is destroyed, so the installer is not left with a pointer to it.
  void TearDown() override { installer_set_extractor(nullptr); }
  std::string log_text() const { return nuvtest::read_file(log_); }

  std::string root_ = work_.file("root"), download_ = root_ + "/download", temp_ = download_ + "/temp",
              log_ = work_.file("setup.log");
  recording_extractor recorder_;
};

struct ExtractCase {
  const char* name;
  const char* archive_name;
  const char* changed;  // a file of the download folder changed; "" none
  bool removed;         // ... removed, else its last byte changed
  int result;
  const char* version;  // on success
  const char* log_part;
};

// dpv.exe is outside kDownloadFileSet (which has dpvall.exe), so even with hdr.dat gone it unpacks
// and fails only for want of version.dpv. For "usa.exe" no usa.exe.exe exists, so the name is
// taken as given, and its ".exe" is cut to find version.usa.
constexpr ExtractCase kExtractCases[] = {
    {"name_without_exe", "usa", "", false, EXTRACT_DOWNLOAD_OK, "2612", ""},
    {"name_as_given", "usa.exe", "", false, EXTRACT_DOWNLOAD_OK, "2612", ""},
    {"no_version_file", "dpv", "", false, EXTRACT_DOWNLOAD_VERSION, "", "ERROR: *** get_version(2)\n"},
    {"missing_archive", "nosuch", "", false, EXTRACT_DOWNLOAD_EXTRACT, "", "ERROR: *** cmd(1)\n"},
    {"name_leaving_the_folder", "../download/usa", "", false, EXTRACT_DOWNLOAD_EXTRACT, "", "bad archive name"},
    {"archive_not_matching_header", "usa", "usa.exe", false, EXTRACT_DOWNLOAD_HEADER, "", "bad sha for "},
    {"header_missing", "usa", "hdr.dat", true, EXTRACT_DOWNLOAD_HEADER, "", "REQUIRED HEADER " /* then the path */},
    {"outside_the_set_crc_only", "dpv", "hdr.dat", true, EXTRACT_DOWNLOAD_VERSION, "", "get_version(2)"},
};

class ExtractDownload : public Download, public testing::WithParamInterface<ExtractCase> {};

TEST_P(ExtractDownload, UnpacksIntoTempOrChangesNothing) {
  const ExtractCase& c = GetParam();
  const std::string changed = download_ + "/" + c.changed;
  if (c.removed) {
    fs::remove(changed);
  } else if (c.changed[0] != '\0') {
    std::string bytes = nuvtest::read_file(changed);
    // Flips one bit but keeps the length, so the header check fails on the digest, not the length.
    bytes.back() ^= 0x01;
    nuvtest::write_file(changed, bytes);
  }
  const auto before = tree_files(temp_);
  // version_out is filled only after the commit, so this text must survive every failure.
  char version[5] = "none";
  EXPECT_EQ(AMSExtractDownload(c.archive_name, version, log_.c_str()), c.result) << log_text();
  EXPECT_NE(log_text().find(c.log_part), std::string::npos) << log_text();
  if (c.result == EXTRACT_DOWNLOAD_OK) {
    EXPECT_STREQ(version, c.version);
    EXPECT_EQ(nuvtest::read_file(temp_ + "/st_61.MYD"), "st_61.MYD of usa.exe 2612\n");
    EXPECT_EQ(nuvtest::read_file(temp_ + "/earlier.txt"), "earlier");
  } else {
    EXPECT_STREQ(version, "none");
    EXPECT_EQ(tree_files(temp_), before);
  }
  // The header is checked before extract is called, so a refused archive leaves no job.
  if (c.result == EXTRACT_DOWNLOAD_HEADER) {
    EXPECT_TRUE(recorder_.jobs.empty());
  }
  EXPECT_EQ(log_text().find(kDataPassword), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Archives, ExtractDownload, testing::ValuesIn(kExtractCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Download, InstallMovesTheDatabaseFilesAndTheRest) {
  char version[5];
  ASSERT_EQ(AMSExtractDownload("usa", version, log_.c_str()), 0) << log_text();
  // Must come second: it takes its files from temp and reuses the log path set by
  // AMSExtractDownload.
  ASSERT_EQ(AMSInstallDownload("usa", nullptr), 0) << log_text();
  const auto db = tree_files(root_ + "/mynuv/data/usa");
  EXPECT_EQ(db.at("qezub.frm"), "qezub.frm of usa.exe 2612\n");
  EXPECT_EQ(db.at("st_7.MYI"), "st_7.MYI of usa.exe 2612\n");
  EXPECT_EQ(db.count("db.opt"), 1u);
  EXPECT_EQ(db.count("version.usa"), 0u);
  // Only earlier.txt is left for the last move: version.usa was deleted in step 1 and the rest
  // went to the database folder.
  EXPECT_EQ(tree_files(root_ + "/AMSusa"), (std::map<std::string, std::string>{{"earlier.txt", "earlier"}}));
  EXPECT_TRUE(tree_files(temp_).empty());
  EXPECT_NE(log_text().find("\nAMSInstallDownload()\n"), std::string::npos);
}

TEST_F(Download, InstallWithNothingUnpackedFailsAtTheFirstMove) {
  fs::remove(temp_ + "/earlier.txt");
  ASSERT_TRUE(setup_log_open(log_.c_str()));
  // The first move has index 0, so its code is -(0 + 2) = -2. It fails before the commit, so
  // neither target folder appears.
  EXPECT_EQ(AMSInstallDownload("usa", nullptr), -2);
  EXPECT_NE(log_text().find("ERROR: cmd(2) *** move " + temp_ + "/*.frm"), std::string::npos) << log_text();
  EXPECT_FALSE(fs::exists(root_ + "/mynuv/data/usa"));
  EXPECT_FALSE(fs::exists(root_ + "/AMSusa"));
}

// Both functions open the log before they look at the name or a folder, so a failure there leaves
// the tree unchanged.
TEST_F(Download, LogThatCannotBeOpenedGivesTheFirstFailureCode) {
  const auto before = tree_files(temp_);
  char version[5] = "none";
  EXPECT_EQ(AMSExtractDownload("usa", version, work_.file("no/such/folder/setup.log").c_str()),
            EXTRACT_DOWNLOAD_EXTRACT);
  EXPECT_EQ(AMSInstallDownload("usa", nullptr), -1);  // the log path left by the call above
  EXPECT_STREQ(version, "none");
  EXPECT_EQ(tree_files(temp_), before);
  EXPECT_FALSE(fs::exists(root_ + "/mynuv/data/usa"));
}

}  // namespace
