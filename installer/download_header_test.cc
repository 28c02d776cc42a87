/*
 * Tests the building and checking of hdr.dat and the digest export on files in a temporary media
 * folder. The fixture writes the download set and points NUV_MEDIA at it; a typical test then
 * calls AMSBldHdr, alters the header or a file, runs AMSHdrChk and reads hdr_check.log. That order
 * matters, since a header built after the change would describe the changed file. Expected digests
 * come from AMSGetSha itself, except in the 3 GiB test, whose pinned value checks the algorithm
 * independently.
 */
#include "installer/download_header.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>

#include "installer/file_digest.h"
#include "platform/fault.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class MediaFolder : public testing::Test {
 protected:
  void SetUp() override {
    for (const std::string_view name : kDownloadFileSet) {
      // With a 7-character name the contents are 12 + 7 + 1 = 20 bytes, the length expected below
      // for usa.exe and zp4.exe; changing this text changes those numbers.
      nuvtest::write_file(media_.file(std::string(name)), "contents of " + std::string(name) + "\n");
    }
  }
  std::string header() const { return nuvtest::read_file(media_.file("hdr.dat")); }
  std::string check_log() const { return nuvtest::read_file(media_.file("hdr_check.log")); }
  // Replaces the header line of `name` with `line` (nothing: removes it).
  void set_header_line(const std::string& name, const std::string& line) {
    // Needs a header whose lines all end in LF, as AMSBldHdr writes them, so that find gives a
    // real position for each line.
    std::string text = header(), out;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      const std::string l = text.substr(at, end - at + 1);
      // The TAB makes the whole name match, not just its start. `line` goes in as it stands, so it
      // must bring its own LF or it joins the next line.
      out += l.starts_with(name + "\t") ? line : l;
      at = end + 1;
    }
    nuvtest::write_file(media_.file("hdr.dat"), out);
  }
  nuvtest::temp_dir media_;
  // Declared after media_ because its initializer calls media_.path(), and members are initialized
  // in declaration order.
  nuvtest::scoped_env media_env_{"NUV_MEDIA", media_.path()};
};

TEST_F(MediaFolder, HeaderListsTheSetInOrderWithLengthsAndDigests) {
  ASSERT_EQ(AMSBldHdr(), 0);
  char digest[kDigestTextSize];
  std::string expected;
  for (const std::string_view name : kDownloadFileSet) {
    const long long length = AMSGetSha(media_.file(std::string(name)).c_str(), digest);
    expected += std::string(name) + "\t" + std::to_string(length) + "\t" + digest + "\n";
  }
  EXPECT_EQ(header(), expected);
}

TEST_F(MediaFolder, UnreadableFileIsWrittenWithItsCodeAndNoDigest) {
  fs::remove(media_.file("lot.exe"));
  ASSERT_EQ(AMSBldHdr(), 0);
  EXPECT_NE(header().find("lot.exe\t-1\t\n"), std::string::npos) << header();
}

// One change to a good set, the flags of the check, and what it gives.
struct CheckCase {
  const char* name;
  const char* file;          // the file changed
  const char* header_line;   // replaces its header line ("": removes it); nullptr: unchanged
  bool remove_file;
  const char* new_contents;  // nullptr: unchanged
  int32_t flags;
  int result;
  const char* log_part;      // appears in the check log; "%s" is the media folder
};

constexpr int32_t kAll = kHdrCheckLacs | kHdrCheckElot;

// "USA.exe" for "usa.exe" keeps the 20 bytes, so the length agrees and only the digest can fail,
// while "short" has 5 and fails on length. Without the LACS flag five of the six files are
// expected, hence verified:5. 3000000000 exceeds 2147483647, the signed 32-bit maximum, and must
// reach the log uncut.
const CheckCase kCheckCases[] = {
    {"all_verified", "usa.exe", nullptr, false, nullptr, kAll, 0, "verified:6 errors:0 missing:0 \r\n"},
    {"same_length_other_digest", "usa.exe", nullptr, false, "contents of USA.exe\n", kAll, 1,
     "ERROR: bad sha for %s/usa.exe ("},
    {"other_length", "zp4.exe", nullptr, false, "short", kAll, 1,
     "ERROR: bad length for %s/zp4.exe (20 expected vs. 5 found)\r\nDOWNLOAD THIS FILE AGAIN -- BAD FTP DOWNLOAD"},
    {"missing_file", "dpvall.exe", nullptr, true, nullptr, kAll, 1, "MISSING FILE -- %s/dpvall.exe\r\n\r\n"},
    {"flags_off_skip_missing_lacs", "lacs.exe", nullptr, true, nullptr, 0, 0,
     "SKIPPING FILE -- lacs.exe\r\nLACS IS NOT ENABLED"},
    {"flags_off_skip_missing_elot", "lot.exe", nullptr, true, nullptr, 0, 0,
     "SKIPPING FILE -- lot.exe\r\neLOT IS NOT ENABLED"},
    {"line_missing_counts_missing", "zp4.exe", "", false, nullptr, kAll, 1,
     "MISSING FILE -- %s/zp4.exe\r\nNOT LISTED IN %s/hdr.dat"},
    {"lacs_line_not_needed_without_flag", "lacs.exe", "", true, nullptr, kHdrCheckElot, 0,
     "verified:5 errors:0 missing:0 "},
    {"length_over_two_gib", "usa.exe", "usa.exe\t3000000000\t0000000000000000000000000000000000000000\n", false,
     nullptr, kAll, 1, "(3000000000 expected vs. 20 found)"},
};

class HeaderCheck : public MediaFolder, public testing::WithParamInterface<CheckCase> {};

// Replaces each "%s"; the search resumes behind the inserted text, so a "%s" within the folder
// path is not expanded again.
std::string with_folder(const std::string& text, const std::string& folder) {
  std::string out = text;
  for (size_t at = out.find("%s"); at != std::string::npos; at = out.find("%s", at + folder.size())) {
    out.replace(at, 2, folder);
  }
  return out;
}

TEST_P(HeaderCheck, CountsAndLogs) {
  const CheckCase& c = GetParam();
  ASSERT_EQ(AMSBldHdr(), 0);
  if (c.header_line != nullptr) set_header_line(c.file, c.header_line);
  // Removed only after AMSBldHdr has written a real length and digest for it, not the -1 line that
  // an absent file gets.
  if (c.remove_file) fs::remove(media_.file(c.file));
  if (c.new_contents != nullptr) nuvtest::write_file(media_.file(c.file), c.new_contents);
  const int32_t flags = c.flags;
  EXPECT_EQ(AMSHdrChk(&flags), c.result);
  const std::string log = check_log();
  EXPECT_TRUE(log.starts_with("*** DOWNLOAD CHECK ***\r\n\r\n")) << log;
  EXPECT_NE(log.find(with_folder(c.log_part, media_.path())), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Sets, HeaderCheck, testing::ValuesIn(kCheckCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MediaFolder, BadShaNamesTheComputedDigest) {
  ASSERT_EQ(AMSBldHdr(), 0);
  nuvtest::write_file(media_.file("usa.exe"), "contents of USA.exe\n");
  char digest[kDigestTextSize];
  // Taken after the change, so this is the digest of the altered contents; the length is still 20,
  // which lets the check go on to the digest.
  ASSERT_EQ(AMSGetSha(media_.file("usa.exe").c_str(), digest), 20);
  const int32_t flags = kAll;
  EXPECT_EQ(AMSHdrChk(&flags), 1);
  EXPECT_NE(check_log().find("ERROR: bad sha for " + media_.file("usa.exe") + " (" + digest + ")\r\n"),
            std::string::npos);
}

TEST_F(MediaFolder, EmptyHeaderChecksNothing) {
  nuvtest::write_file(media_.file("hdr.dat"), "");
  const int32_t flags = kAll;
  EXPECT_EQ(AMSHdrChk(&flags), 0);
  EXPECT_NE(check_log().find("*** SUMMARY ***\r\nverified:0 errors:0 missing:0 \r\n"), std::string::npos)
      << check_log();
}

// A header line may name only a file of the set: a path to a file outside
// the media folder is never read, never logged with its digest, and the
// line counts as an error even when its length and digest are right.
struct NameCase {
  const char* name;
  const char* header_name;  // "%abs", "%rel": the outside file's absolute or relative path
};

// The last two contain usa.exe, a real member of the set: the name must be compared as written,
// with no folder part resolved or stripped first.
constexpr NameCase kNameCases[] = {
    {"relative_path_out", "%rel"},
    {"absolute_path", "%abs"},
    {"backslash_path", "sub\\..\\usa.exe"},
    {"file_name_with_a_part_after", "usa.exe/."},
};

class HeaderPathName : public MediaFolder, public testing::WithParamInterface<NameCase> {};

TEST_P(HeaderPathName, IsRefusedUnread) {
  nuvtest::temp_dir outside;
  const std::string secret = outside.file("secret.txt");
  nuvtest::write_file(secret, "secret contents\n");
  char digest[kDigestTextSize];
  const long long length = AMSGetSha(secret.c_str(), digest);
  std::string name = GetParam().header_name;
  if (name == "%abs") name = secret;
  if (name == "%rel") name = fs::relative(secret, media_.path()).string();
  ASSERT_EQ(AMSBldHdr(), 0);
  // Added to a complete header, so the six good files still verify and the one error can come from
  // this line alone.
  nuvtest::write_file(media_.file("hdr.dat"),
                      header() + name + "\t" + std::to_string(length) + "\t" + digest + "\n");
  const int32_t flags = kAll;
  EXPECT_EQ(AMSHdrChk(&flags), 1);
  const std::string log = check_log();
  EXPECT_NE(log.find("ERROR: bad name in header -- " + name + "\r\nNOT A FILE OF THE DOWNLOAD SET"),
            std::string::npos)
      << log;
  // A "bad sha" entry shows the digest it computed, so a comparison with the outside file would be
  // visible here.
  EXPECT_EQ(log.find(digest), std::string::npos) << log;
  EXPECT_NE(log.find("verified:6 errors:1 missing:0 "), std::string::npos) << log;
  std::string why;
  EXPECT_FALSE(header_line_matches(media_.path(), name, &why));
  EXPECT_NE(why.find("not a file of the download set"), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(Names, HeaderPathName, testing::ValuesIn(kNameCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MediaFolder, NoHeaderGivesMinusOne) {
  const int32_t flags = kAll;
  EXPECT_EQ(AMSHdrChk(&flags), -1);
  EXPECT_NE(check_log().find("REQUIRED HEADER " + media_.file("hdr.dat") + " NOT FOUND\r\nALL FTP UPDATE FILES MUST BE IN " +
                             media_.path() + "/\r\n"),
            std::string::npos)
      << check_log();
}

TEST_F(MediaFolder, ReadFailureEndsTheCheckWithItsCode) {
  ASSERT_EQ(AMSBldHdr(), 0);
  const int32_t flags = kAll;
  // Set after AMSBldHdr so that building the header is not hit. The failure falls on version.txt,
  // the first file of the set, and its code is returned in place of a count.
  platform::scoped_fault fail_read(platform::sys_op::read, 1);
  EXPECT_EQ(AMSHdrChk(&flags), FILE_SHA_READ);
  EXPECT_NE(check_log().find("FATAL: fread() " + media_.file("version.txt")), std::string::npos);
  EXPECT_EQ(check_log().find("*** SUMMARY ***"), std::string::npos);
}

TEST_F(MediaFolder, GetShaOfMissingFileWritesNothing) {
  char digest[kDigestTextSize] = "untouched";
  EXPECT_EQ(AMSGetSha(media_.file("none.exe").c_str(), digest), -1);
  EXPECT_STREQ(digest, "untouched");
}

// ru_maxrss is in KiB on Linux and is a high-water mark that never falls, so the difference of two
// calls is growth above the earlier peak, not memory in use.
long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A 3 GiB sparse file: its length is read whole as 64 bits, its digest is
// that of sha256sum, and memory stays bounded while it is read.
TEST(LargeFile, ThreeGibSparseFileIsDigestedInBoundedMemory) {
  const std::string folder = nuvtest::build_dir() + "/installer";
  nuvtest::temp_dir scratch;  // only for a unique name
  const std::string path = folder + "/sparse-" + fs::path(scratch.path()).filename().string() + ".bin";
  // 3 << 30 is 3221225472, above the signed 32-bit maximum, so a length cut to 32 signed bits
  // could not match.
  constexpr uint64_t kSize = 3ull << 30;
  { nuvtest::write_file(path, ""); }
  fs::resize_file(path, kSize);
  // sha256sum of 3 GiB of zero bytes: 305b66a59d15b252092fbda9d09711230c429f35
  // 1897cbd430e7b55a35fd3b97 (pinned: sha256sum itself takes 11 s on it).
  const std::string expected = "305B66A59D15B252092FBDA9D09711230C429F35";

  const long before = peak_rss_kib();
  char digest[kDigestTextSize];
  const long long length = AMSGetSha(path.c_str(), digest);
  const long growth = peak_rss_kib() - before;
  fs::remove(path);
  EXPECT_EQ(length, static_cast<long long>(kSize));
  // The digest text is the first 40 of the 64 hex digits of SHA-256, in upper case.
  EXPECT_EQ(std::string(digest), expected);
  // 64 * 1024 KiB is 64 MiB, a forty-eighth of the file, so holding the whole file in memory would
  // fail here.
  EXPECT_LT(growth, 64 * 1024) << "peak memory grew by " << growth << " KiB";
}

}  // namespace
