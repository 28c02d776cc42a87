/*
 * Checks the probe arithmetic of both RDI tables against fixed values, then writes small sets of
 * rows to a temporary folder and opens and probes the resulting files. The fixture keeps the data
 * and the log in that folder and closes the tables after each test, since they are process-wide.
 * The failure cases damage one file or inject one fault, then expect a result code, a log text and
 * nothing left loaded. The last test gives the writer malformed rows.
 */
#include "refdata/rdi.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/log.h"
#include "platform/fault.h"
#include "refdata/dpv_hashed_table.h"
#include "refdata/rdi_format.h"
#include "refdata/rdi_writer.h"
#include "tests/support/test_support.h"

namespace {

// The byte index and bit of each probe of the 9- and 11-character keys of
// 12345-6789 and delivery point 01, worked out from the digests (SHA-256 by
// Python's hashlib) with the formulas of the RDI tables.
TEST(RdiIndex, ProbesOfTheWorkedKeys) {
  struct Probe {
    uint64_t index;
    uint8_t bit;
  };
  struct Case {
    const char* name;
    const char* key;
    // The table size minus 1 works as a mask because both sizes are powers of two; it keeps the
    // low 25 or 24 bits of a word.
    uint64_t mask;
    Probe probes[9];
  };
  // Successive probes start two digest bytes apart. The first index, 0x1E2B0D3, ends in the bytes
  // E2 B0 D3, so the second probe starts at B0: its bit is 0x80 >> (0xB0 >> 5) = 0x04, and as B0
  // is even its index 0xD3C338 lacks the 2^24 part.
  const Case cases[] = {
      {"NineDigits",
       "123456789",
       rdi_format::kZip4TableSize - 1,
       {{0x1E2B0D3, 0x80},
        {0xD3C338, 0x04},
        {0x13891EB, 0x02},
        {0x1EBB0F1, 0x08},
        {0xF1EF60, 0x04},
        {0x1609EC4, 0x01},
        {0xC41942, 0x08},
        {0x1420C20, 0x80},
        {0x20E320, 0x80}}},
      {"ElevenCharacters",
       "12345678901",
       rdi_format::kPointTableSize - 1,
       {{0x4AA248, 0x40},
        {0x48ACB4, 0x04},
        {0xB47DD6, 0x04},
        {0xD654CA, 0x10},
        {0xCA3EA5, 0x20},
        {0xA53F48, 0x40},
        {0x48C2C2, 0x40},
        {0xC26D64, 0x02},
        {0x641D23, 0x10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t digest[kSha20Size];
    sha20(c.key, std::strlen(c.key), digest);
    for (int i = 0; i < kHashedProbes; ++i) {
      const uint32_t w = hashed_probe_word(digest, i);
      EXPECT_EQ(hashed_probe_index(w, c.mask), c.probes[i].index) << i;
      EXPECT_EQ(hashed_probe_bit(w), c.probes[i].bit) << i;
    }
  }
}

class RdiFiles : public testing::Test {
 protected:
  void SetUp() override {
    // Lets a path that starts with C:\NUV lead to the temporary folder, as FolderMayEndInVersion
    // needs.
    root_ = std::make_unique<nuvtest::scoped_env>("NUV_ROOT", dir_.path());
    NUVLogInit(dir_.file("rdi.log").c_str(), "", 0);
  }
  // Without this the tables of one test would still be loaded in the next.
  void TearDown() override { rdi_close(); }
  // The row without a point marks its whole ZIP+4 in rts.hs9; the other two mark single points in
  // rts.hs11. A failed ASSERT leaves only this helper, not the test that called it.
  void write() {
    std::string error;
    ASSERT_TRUE(rdi_write_files(dir_.path(), {{"123451234", ""}, {"123452001", "05"}, {"123452001", "07"}}, &error))
        << error;
  }
  int open() { return rdi_open(dir_.path().c_str(), "0124"); }
  std::string log() const { return nuvtest::read_file(dir_.file("rdi.log")); }

  nuvtest::temp_dir dir_;
  // Declared after dir_, so it is destroyed first, while the folder still exists.
  std::unique_ptr<nuvtest::scoped_env> root_;
};

TEST_F(RdiFiles, APointInNeitherTableIsResidential) {
  write();
  EXPECT_EQ(std::filesystem::file_size(dir_.file("rts.hs9")), 33554432u);
  EXPECT_EQ(std::filesystem::file_size(dir_.file("rts.hs11")), 16777216u);
  ASSERT_EQ(open(), kRdiOpenOk) << log();
  EXPECT_EQ(rdi_memory_bytes(), 33554432 + 16777216);
  struct Case {
    const char* name;
    const char* zip;
    const char* addon;
    const char* point;
    int residential;
  };
  // Only two characters of the point count, so 075 is looked up as 07, which was written. For
  // short or null texts 0 means that no mark was given, not that the point was found.
  const Case cases[] = {
      {"ZipPlus4InTheFirstTable", "12345", "1234", "99", 0},
      {"AnyPointOfThatZipPlus4", "12345", "1234", "00", 0},
      {"PointInTheSecondTable", "12345", "2001", "05", 0},
      {"OtherPointOfThatZipPlus4", "12345", "2001", "06", 1},
      {"InNeitherTable", "12345", "3000", "01", 1},
      {"PointWithCheckDigit", "12345", "2001", "075", 0},
      {"ShortPoint", "12345", "2001", "0", 0},
      {"ShortAddon", "12345", "200", "05", 0},
      {"NullZip", nullptr, "2001", "05", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rdi_lookup(c.zip, c.addon, c.point), c.residential);
  }
  rdi_close();
  EXPECT_FALSE(rdi_is_open());
  EXPECT_EQ(rdi_memory_bytes(), 0);
  EXPECT_EQ(rdi_lookup("12345", "3000", "01"), 0);  // no data, no mark
}

TEST_F(RdiFiles, FolderMayEndInVersion) {
  std::filesystem::create_directory(dir_.file("dpv0124"));
  std::string error;
  // The only row belongs to rts.hs9, but the writer creates rts.hs11 as well, and the open needs
  // both files.
  ASSERT_TRUE(rdi_write_files(dir_.file("dpv0124"), {{"123451234", ""}}, &error)) << error;
  // The upper-case name shows that the file is found whatever its letter case.
  std::filesystem::rename(dir_.file("dpv0124/rts.hs9"), dir_.file("dpv0124/RTS.HS9"));
  ASSERT_EQ(rdi_open("C:\\NUV\\dpv%v", "0124"), 0) << log();
  EXPECT_EQ(rdi_lookup("12345", "1234", "01"), 0);
  EXPECT_EQ(rdi_lookup("12345", "1235", "01"), 1);
}

TEST_F(RdiFiles, MissingDataIsNotAnError) {
  EXPECT_EQ(open(), kRdiNotDetected);
  EXPECT_NE(log().find("*** rdi_open() ***\nINFO: RDI data not detected\n" + dir_.file("rts.hs9")), std::string::npos)
      << log();
  EXPECT_FALSE(rdi_is_open());
}

TEST_F(RdiFiles, OpenFailures) {
  struct Case {
    const char* name;
    const char* file;  // the file to change; empty: none
    int64_t size;      // -1 remove it, else its new size
    platform::sys_op op;
    // Picks which call of op fails: 1 strikes while rts.hs9 loads and 2 while rts.hs11 loads, as
    // each table takes one allocation and one read.
    int nth;  // 0: no fault
    int rc;
    const char* logged;
  };
  const Case cases[] = {
      {"NineTableOfAnotherSize", "rts.hs9", 1 << 24, platform::sys_op::open, 0, kRdiZip4BadSize,
       "*** ERROR -2 *** rdi_open() ***\nERROR: unexpected file length "},
      {"NineTableOneByteLonger", "rts.hs9", (1 << 25) + 1, platform::sys_op::open, 0, kRdiZip4BadSize,
       "ERROR: unexpected file length "},
      {"NineTableEmpty", "rts.hs9", 0, platform::sys_op::open, 0, kRdiZip4BadSize, "ERROR: unexpected file length "},
      {"NoMemoryForNine", "", 0, platform::sys_op::alloc, 1, kRdiZip4NoMemory,
       "*** ERROR -3 *** rdi_open() ***\nERROR: mem_request=33554432\nRDI_MALLOC()"},
      {"NineReadFails", "", 0, platform::sys_op::read, 1, kRdiZip4ReadFailed,
       "*** ERROR -4 *** rdi_open() ***\nERROT: fread()"},
      {"ElevenMissing", "rts.hs11", -1, platform::sys_op::open, 0, kRdiPointOpenFailed,
       "*** ERROR -5 *** rdi_open() ***\nERROR: fopen() "},
      {"ElevenOfAnotherSize", "rts.hs11", 1 << 25, platform::sys_op::open, 0, kRdiPointBadSize,
       "*** ERROR -6 *** rdi_open() ***\nERROR: unexpected file length "},
      {"NoMemoryForEleven", "", 0, platform::sys_op::alloc, 2, kRdiPointNoMemory,
       "*** ERROR -7 *** rdi_open() ***\nERROR: mem_request=16777216\nRDI_MALLOC()"},
      {"ElevenReadFails", "", 0, platform::sys_op::read, 2, kRdiPointReadFailed,
       "*** ERROR -8 *** rdi_open() ***\nERROT: fread()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores both files, since the case before may have removed or resized one.
    write();
    if (c.file[0] != '\0' && c.size < 0) std::filesystem::remove(dir_.file(c.file));
    if (c.file[0] != '\0' && c.size >= 0)
      std::filesystem::resize_file(dir_.file(c.file), static_cast<uintmax_t>(c.size));
    {
      // Ends with this block, so the fault cannot strike the log reading below.
      platform::scoped_fault fault(c.op, c.nth, EIO);
      EXPECT_EQ(open(), c.rc);
    }
    EXPECT_NE(log().find(c.logged), std::string::npos) << log();
    EXPECT_FALSE(rdi_is_open());
    EXPECT_EQ(rdi_memory_bytes(), 0);
    // With the tables loaded this point would give 1, so 0 confirms that the failed open left no
    // data in use.
    EXPECT_EQ(rdi_lookup("12345", "3000", "01"), 0);
  }
}

TEST(RdiWriter, RefusesMalformedRows) {
  nuvtest::temp_dir dir;
  // In turn: eight digits, ten digits, a letter in the ZIP+4, a one-digit point and a letter in
  // the point.
  const std::vector<std::vector<rdi_business>> bad = {
      {{"12345123", ""}}, {{"1234512345", ""}}, {{"12345123A", ""}}, {{"123451234", "5"}}, {{"123451234", "0A"}}};
  for (const auto& rows : bad) {
    std::string error;
    EXPECT_FALSE(rdi_write_files(dir.path(), rows, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
