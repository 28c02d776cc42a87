/*
 * Checks positioned reads and the file size on a temporary file of ten digits, where the byte at
 * offset n is the digit n, so the expected bytes follow from the offset.
 */
#include "platform/pread.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fault.h"
#include "tests/support/test_support.h"

namespace {

class PreadTest : public testing::Test {
 protected:
  void SetUp() override {
    nuvtest::write_file(dir_.file("f"), "0123456789");
    fd_ = ::open(dir_.file("f").c_str(), O_RDONLY);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override { ::close(fd_); }
  nuvtest::temp_dir dir_;
  int fd_ = -1;
};

struct ReadCase {
  const char* name;
  int64_t offset;
  std::size_t asked;
  int64_t got;
  const char* bytes;
};

class PreadCases : public PreadTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(PreadCases, ReadsWithoutMovingThePosition) {
  const ReadCase& c = GetParam();
  char buf[32] = {};
  ASSERT_EQ(platform::pread_full(fd_, buf, c.asked, c.offset), c.got);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(c.got > 0 ? c.got : 0)), c.bytes);
  // The descriptor was just opened, so its position is still 0 unless the read moved it.
  EXPECT_EQ(::lseek(fd_, 0, SEEK_CUR), 0);
}

// ShortAtTheEnd asks for 8 bytes at offset 7 of 10, so 3 arrive; starting at 10 or 50 gives 0, not
// an error.
INSTANTIATE_TEST_SUITE_P(Reads, PreadCases,
                         testing::Values(ReadCase{"Middle", 3, 4, 4, "3456"}, ReadCase{"ShortAtTheEnd", 7, 8, 3, "789"},
                                         ReadCase{"AtTheEnd", 10, 4, 0, ""}, ReadCase{"PastTheEnd", 50, 4, 0, ""}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PreadTest, NegativeOffsetAndInjectedFault) {
  char buf[4];
  EXPECT_EQ(platform::pread_full(fd_, buf, 4, -1), -1);
  EXPECT_EQ(errno, EINVAL);
  // Armed after the negative offset was tried; the next call is a valid read, so its failure can
  // only be the injected one.
  platform::scoped_fault fault(platform::sys_op::read, 1, EIO);
  EXPECT_EQ(platform::pread_full(fd_, buf, 4, 0), -1);
  EXPECT_EQ(errno, EIO);
}

TEST_F(PreadTest, FileSize) {
  EXPECT_EQ(platform::file_size(fd_), 10);
  EXPECT_EQ(platform::file_size(-1), -1);
}

}  // namespace
