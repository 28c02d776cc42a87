/*
 * Runs open_nocase() against real files in a temporary folder and closes what it opens with
 * close_file(). In the table of cases each file holds its own name, so reading the descriptor
 * shows which of several candidates was chosen. Separate tests cover an absent folder, a name with
 * a slash and an injected failure of the open.
 */
#include "platform/file_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fault.h"
#include "tests/support/test_support.h"

namespace {

std::string read_all(int fd) {
  std::string s;
  char buf[64];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

struct LookupCase {
  const char* name;
  const char* on_disk;   // file names present, separated by '|'
  const char* asked;     // the name asked for
  const char* expected;  // the file opened, or "" when none
};

class OpenNocase : public testing::TestWithParam<LookupCase> {};

TEST_P(OpenNocase, FindsTheFileWhateverItsCase) {
  const LookupCase& c = GetParam();
  nuvtest::temp_dir dir;
  std::string names = c.on_disk;
  // With no bar left, min() turns npos into names.size(), so start ends one past the end and the
  // loop stops. A list without a bar thus runs once.
  for (std::size_t start = 0; start <= names.size();) {
    const std::size_t bar = std::min(names.find('|', start), names.size());
    const std::string name = names.substr(start, bar - start);
    if (!name.empty()) nuvtest::write_file(dir.file(name), name);
    start = bar + 1;
  }
  std::string opened;
  const int fd = platform::open_nocase(dir.path(), c.asked, &opened);
  if (c.expected[0] == '\0') {
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(errno, ENOENT);
    return;
  }
  ASSERT_GE(fd, 0);
  EXPECT_EQ(read_all(fd), c.expected);  // each file holds its own name
  EXPECT_EQ(opened, dir.file(c.expected));
  EXPECT_TRUE(platform::close_file(fd));
}

// In FirstInByteOrder the names differ at the second letter: 'Y' (0x59) sorts before 'y' (0x79),
// so nY0124.zp4 is the one opened.
INSTANTIATE_TEST_SUITE_P(
    Names, OpenNocase,
    testing::Values(LookupCase{"Exact", "NY0124.ZP4", "NY0124.ZP4", "NY0124.ZP4"},
                    LookupCase{"LowerOnDisk", "ny0124.zp4", "NY0124.ZP4", "ny0124.zp4"},
                    LookupCase{"MixedOnDisk", "Ny0124.Zp4", "NY0124.ZP4", "Ny0124.Zp4"},
                    LookupCase{"ExactWinsOverOtherCase", "ny0124.zp4|NY0124.ZP4", "NY0124.ZP4", "NY0124.ZP4"},
                    LookupCase{"FirstInByteOrder", "ny0124.zp4|nY0124.zp4", "NY0124.ZP4", "nY0124.zp4"},
                    LookupCase{"Missing", "NJ0124.ZP4", "NY0124.ZP4", ""},
                    LookupCase{"LongerNameIsNotTaken", "NY0124.ZP45", "NY0124.ZP4", ""}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(OpenNocaseErrors, MissingFolderAndSlashInName) {
  nuvtest::temp_dir dir;
  EXPECT_EQ(platform::open_nocase(dir.file("absent"), "X", nullptr), -1);
  EXPECT_EQ(errno, ENOENT);
  nuvtest::write_file(dir.file("x"), "x");
  // EINVAL rather than ENOENT shows that the name is refused for its form, not looked for and
  // missed.
  EXPECT_EQ(platform::open_nocase(dir.path(), "../x", nullptr), -1);
  EXPECT_EQ(errno, EINVAL);
}

TEST(OpenNocaseErrors, InjectedOpenFailure) {
  nuvtest::temp_dir dir;
  nuvtest::write_file(dir.file("A"), "a");
  // The file exists and has the exact name, so the error can only come from the fault.
  platform::scoped_fault fault(platform::sys_op::open, 1, EACCES);
  EXPECT_EQ(platform::open_nocase(dir.path(), "A", nullptr), -1);
  EXPECT_EQ(errno, EACCES);
  const int fd = platform::open_nocase(dir.path(), "A", nullptr);  // the fault fired once
  ASSERT_GE(fd, 0);
  platform::close_file(fd);
}

}  // namespace
