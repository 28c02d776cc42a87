/*
 * Tests the DPV data from the files to the result byte. The fixture writes a small set of tables,
 * opens them in memory or file mode and collects the log, and the tests then call dpv_interface,
 * dpv_lookup or the open and close functions against them. Several failures are checked both by
 * the code returned and by the log text, because dpv_interface gives the same 0 for a failed
 * lookup as for a point that is not there. The later tests damage the files, and the last two
 * check the writer that makes them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/fault.h"
#include "refdata/dpv_interface.h"
#include "refdata/dpv_lookup.h"
#include "refdata/dpv_test_files.h"
#include "refdata/zip4_test_bytes.h"

namespace {

using dpvtest::dpv_file_test;

// One call of dpv_interface and the byte it must return. The texts go in as a client would send
// them, without padding, so the cases also cover fields that are short, empty or too long.
struct InterfaceCase {
  const char* name;
  const char* type;  // record type letter and flag letters
  const char* route;
  const char* zip;
  const char* addon;
  const char* primary;
  const char* designator;
  const char* secondary;
  const char* observation;
  bool pmb;
  bool unique_zip;
  int result;
};

constexpr const char* kLongPrimary = "12345678901";

// The expected bytes are sums. A confirmed point is 3, and CMRA adds 4, pmb 8, no-stat 32 and
// vacant 64, so CmraVacantNoStat is 3 + 4 + 8 + 32 + 64 = 111. Without a primary number or an
// add-on the values mean other things: a street without a primary is 16, or 24 with pmb.
const InterfaceCase kInterfaceCases[] = {
    {"Confirmed", "S", "C001", "12345", "1234", "100", "", "", "", false, false, 3},
    {"ConfirmedWithPmb", "S", "C001", "12345", "1234", "100", "", "", "", true, false, 11},
    {"NotConfirmed", "S", "C001", "12345", "1234", "101", "", "", "", false, false, 0},
    {"NotConfirmedWithPmb", "S", "C001", "12345", "1234", "101", "", "", "", true, false, 8},
    {"Cmra", "S", "", "12345", "1234", "102", "", "", "", false, false, 7},
    {"Vacant", "S", "", "12345", "1234", "104", "", "", "", false, false, 67},
    {"NoStat", "S", "", "12345", "1234", "106", "", "", "", false, false, 35},
    {"CmraVacantNoStat", "S", "", "12345", "1234", "108", "", "", "", true, false, 111},
    {"LeadingZeroLookedUpAsDash", "S", "", "12345", "1234", "0123", "", "", "", false, false, 3},
    {"PrimaryOver10LookedUpEmpty", "S", "", "12345", "1234", kLongPrimary, "", "", "", false, false, 3},
    {"ReplacementListApplies", "S", "", "12345", "9999", "100", "", "", "", false, false, 3},
    {"HighriseSecondaryConfirmed", "H", "", "12345", "2001", "500", "APT", "5", "", false, false, 3},
    {"HighriseSecondaryDropped", "H", "", "12345", "2001", "500", "APT", "9", "", false, false, 2},
    {"StreetSecondaryDropped", "S", "", "12345", "1234", "100", "APT", "9", "", false, false, 2},
    {"DesignatorAloneDropped", "F", "", "12345", "2001", "500", "STE", "", "", false, false, 2},
    {"SecondaryOver8TakenEmpty", "S", "", "12345", "1234", "100", "", "123456789", "", false, false, 3},
    {"HighriseDefaultD", "HD", "", "12345", "2001", "500", "", "", "", false, false, 1},
    {"FirmDefaultD", "FD", "", "12345", "2001", "500", "", "", "", true, false, 9},
    {"FirmWithoutDefaultFlag", "F", "", "12345", "2001", "500", "", "", "", false, false, 3},
    {"StreetWithDFlagIsConfirmed", "SD", "", "12345", "1234", "100", "", "", "", false, false, 3},
    {"UniqueZip", "S", "", "12345", "1234", "101", "", "", "", false, true, 3},
    {"Military", "M", "", "12345", "1234", "101", "", "", "", false, false, 3},
    {"GeneralDeliveryWithPmb", "G", "", "12345", "1234", "", "", "", "", true, false, 11},
    {"DollarFlag", "S$", "", "12345", "1234", "101", "", "", "", false, false, 3},
    {"NoPrimaryStreet", "S", "", "12345", "1234", "", "", "", "", false, false, 16},
    {"NoPrimaryStreetWithPmb", "S", "", "12345", "1234", "", "", "", "", true, false, 24},
    {"NoPrimaryBox", "P", "", "12345", "1234", "", "", "", "", false, false, 32},
    {"NoPrimaryRuralWithPmb", "R", "", "12345", "1234", "", "", "", "", true, false, 40},
    {"NoAddonWithRoute", "S", "C001", "12345", "", "100", "", "", "", false, false, 64},
    {"NoAddonWithRouteAndPmb", "S", "C001", "12345", "", "100", "", "", "", true, false, 72},
    {"PhysicalNoPrimary", "", "", "12345", "", "", "", "", "<PHY_NO_PRIMARY>", false, false, 20},
    {"RuralNoPrimary", "", "", "12345", "", "", "", "", "<RHC_NO_PRIMARY>", true, false, 44},
    {"BoxNoPrimary", "", "", "12345", "", "", "", "", "<POB_NO_PRIMARY>", false, false, 36},
    {"MilitaryNoPrimary", "", "", "12345", "", "", "", "", "<MIL_NO_PRIMARY>", false, false, 52},
    {"OtherObservation", "", "", "12345", "", "", "", "", "<PHY_MISSING>", false, false, 4},
    {"AddonOfThreeDigits", "S", "", "12345", "123", "100", "", "", "", false, false, 4},
    // Failed lookups: not confirmed, never counted as confirmed.
    {"AddonWithDotFailsTheKey", "S", "", "12345", "12.4", "100", "", "", "", false, false, 0},
    {"SectionNotLoaded", "S", "", "14345", "1234", "100", "", "", "", false, false, 0},
    {"SectionWithoutPoints", "S", "", "13345", "1234", "100", "", "", "", true, false, 8},
    {"ZipOfFourCharacters", "S", "", "1234", "1234", "100", "", "", "", false, false, 0},
    {"ZipOfSixDigits", "S", "", "123451", "1234", "100", "", "", "", false, false, 0},
    {"SecondaryBlankThenText", "S", "", "12345", "1234", "100", "", " 5", "", false, false, 0},
};

class DpvInterface : public dpv_file_test, public testing::WithParamInterface<std::tuple<InterfaceCase, bool>> {};

// Memory mode and file mode give every result byte alike.
TEST_P(DpvInterface, GivesTheResultByte) {
  const auto& [c, memory_mode] = GetParam();
  write(dpvtest::small_universe());
  // A failed open would make the lookup return 0 and let the cases that expect 0 pass, so the test
  // stops here and shows the log.
  ASSERT_EQ(open(memory_mode), 0) << log();
  EXPECT_EQ(dpv_interface(c.type, c.route, c.zip, c.addon, c.primary, c.designator, c.secondary, c.observation, c.pmb,
                          c.unique_zip),
            c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, DpvInterface, testing::Combine(testing::ValuesIn(kInterfaceCases), testing::Bool()),
                         [](const auto& i) {
                           return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "_Memory" : "_File");
                         });

TEST_F(dpv_file_test, LookupGivesTheTableBits) {
  write(dpvtest::small_universe());
  ASSERT_EQ(open(true), 0);
  EXPECT_EQ(dpv_lookup("S", "123451234", "100", "", ""), kDpvInMain);
  EXPECT_EQ(dpv_lookup("S", "123451234", "102", "", ""), kDpvInMain + kDpvInCmra);
  EXPECT_EQ(dpv_lookup("S", "123451234", "108", "", ""), kDpvInMain + kDpvInCmra + kDpvInVacant + kDpvInNoStat);
  EXPECT_EQ(dpv_lookup("S", "123451234", "101", "", ""), 0);
  // Eight digits leave the ninth position blank, which is not a digit.
  EXPECT_EQ(dpv_lookup("S", "12345123", "100", "", ""), kDpvLookupBadZip4);
  EXPECT_EQ(dpv_lookup("S", "123451234", "100", "", " X"), kDpvLookupBadSecondary);
  // Section 14 is well formed but has no main table loaded, so -200 comes before a key is built.
  EXPECT_EQ(dpv_lookup("S", "143451234", "100", "", ""), kDpvLookupNoTable);
  // Texts longer than their fields are cut: "1234512345" keys as 123451234.
  EXPECT_EQ(dpv_lookup("S", "1234512345", "100", "", ""), kDpvInMain);
  uint64_t key = 0;
  // emdp passes its texts on without padding them, unlike dpv_lookup, so they are given at full
  // width: 9, 10, 4 and 8 characters.
  EXPECT_EQ(emdp("123459999", "100       ", "    ", "        ", &key), 0);
  // The first nine digits of the key read 123451234, not 123459999: the add-on 9999 has been
  // replaced by 1234.
  EXPECT_EQ(key, 1234512340000100000u);  // the replacement list of section 12
}

// A lookup that fails is logged and gives "not confirmed", whatever text a
// client sends; no table outside the loaded sections is read.
TEST_F(dpv_file_test, FailedLookupsAreLoggedAsNotConfirmed) {
  write(dpvtest::small_universe());
  ASSERT_EQ(open(true), 0);
  // The length 3 keeps the null byte at the end of "12", which a plain literal would lose. The
  // others include a single digit, letters, bytes above 127 and a text far longer than its field.
  const std::string texts[] = {
      "1", "99", "ab", std::string("\xff\xfe", 2), std::string(300, '9'), std::string("12\0", 3), "1434"};
  for (const std::string& zip : texts) {
    SCOPED_TRACE(zip);
    // The add-on stays at four digits, since a shorter one makes dpv_interface answer 4, as
    // AddonOfThreeDigits shows, and not the 0 wanted here.
    EXPECT_EQ(dpv_interface(zip, zip, zip, "1234", zip, zip, zip, zip, false, false), 0);
  }
  // The result alone cannot tell a missing section from a missing point, so the entry in the log
  // is searched for as well.
  EXPECT_EQ(dpv_interface("S", "", "14345", "1234", "100", "", "", "", false, false), 0);
  EXPECT_NE(log().find("*** ERROR -200 *** dpv_interface() ***\nDPV lookup failure rc=-200 ZIP+4=143451234: not "
                       "confirmed"),
            std::string::npos)
      << log();
  EXPECT_NE(log().find("DPV lookup failure rc=-101"), std::string::npos);
}

TEST_F(dpv_file_test, FileModeReadFailuresAreNotConfirmed) {
  write(dpvtest::small_universe());
  ASSERT_EQ(open(false), 0);
  {
    // The count starts with the fault, so 1 fails the first byte read of the main probe. Each
    // fault has a block of its own and ends with it, which keeps it away from the next call.
    platform::scoped_fault fault(platform::sys_op::read, 1, EIO);
    EXPECT_EQ(dpv_lookup("S", "123451234", "100", "", ""), kDpvLookupMainReadFailed);
  }
  {
    // Nine reads of the main table come before the CMRA table is asked, and the tenth fails there;
    // the result is the failure, not a partial kDpvInMain.
    platform::scoped_fault fault(platform::sys_op::read, 10, EIO);  // the first byte of the CMRA probe
    EXPECT_EQ(dpv_lookup("S", "123451234", "100", "", ""), kDpvLookupCmraReadFailed);
  }
  {
    platform::scoped_fault fault(platform::sys_op::read, 2, EIO);  // a later probe byte
    EXPECT_EQ(dpv_interface("S", "", "12345", "1234", "100", "", "", "", false, false), 0);
  }
  // A failed read leaves two entries, one from dpv_lookup with the system error and one from
  // dpv_interface with the code it turned into 0.
  EXPECT_NE(log().find("*** ERROR -203 *** dpv_lookup() ***"), std::string::npos) << log();
  EXPECT_NE(log().find("DPV lookup failure rc=-203"), std::string::npos);
  // A table that shrank after the open.
  std::filesystem::resize_file(dir_.file("hsa.z12"), 0);
  // The file is still open but now ends before the byte wanted, which gives -202 and not the -203
  // of a read error.
  EXPECT_EQ(dpv_interface("S", "", "12345", "1234", "100", "", "", "", false, false), 0);
  EXPECT_NE(log().find("DPV lookup failure rc=-202"), std::string::npos) << log();
}

TEST_F(dpv_file_test, FullTableWithoutSections) {
  write(dpvtest::small_universe(), true);
  EXPECT_EQ(std::filesystem::file_size(dir_.file("hsa.z00")), uint64_t{1} << 29);
  ASSERT_EQ(open(false, false), 0) << log();
  EXPECT_EQ(dpv_interface("S", "", "12345", "1234", "102", "", "", "", false, false), 7);
  // The replacement lists are still read by section, so 9999 becomes 1234 here too.
  EXPECT_EQ(dpv_interface("S", "", "12345", "9999", "100", "", "", "", false, false), 3);
  // Every section reads the full table, loaded or served or not.
  EXPECT_EQ(dpv_interface("S", "", "14345", "1234", "100", "", "", "", false, false), 0);
  // A miss and an unloaded table both give 0 above; the absence of -200 shows that the full table
  // was read.
  EXPECT_EQ(log().find("rc=-200"), std::string::npos);
  (void)dpv_tables_close();
  // A full table of another size is refused.
  std::filesystem::resize_file(dir_.file("hsa.z00"), 1024);
  // 1024 is a power of two and would do for a section, so the refusal comes from the required
  // size.
  EXPECT_EQ(open(false, false), kDpvOpenFullFailed);
  EXPECT_NE(log().find("*** ERROR -613 *** hsa_open() ***\nFATAL: FULL_VERSION_MASK specification"), std::string::npos)
      << log();
  EXPECT_NE(log().find("*** ERROR -3 *** dpv_open() ***\ndpv open failure\n" + dir_.file("hsa.z00")),
            std::string::npos);
}

TEST_F(dpv_file_test, MemoryCountersAndClose) {
  const dpv_data d = dpvtest::small_universe();
  write(d);
  ASSERT_EQ(open(true), 0);
  EXPECT_TRUE(dpv_tables_open());
  const auto size = [&](const char* name) { return static_cast<int64_t>(std::filesystem::file_size(dir_.file(name))); };
  EXPECT_EQ(dpv_memory_bytes(),
            size("hsa.z12") + size("hsa.z13") + size("dph.hsc") + size("dph.hsv") + size("dph.hsx"));
  // One record of 4 + 2 bytes; the list of section 13 adds nothing.
  EXPECT_EQ(dpv_lcd_memory_bytes(), 6);
  EXPECT_EQ(hsa_close(13), 0);
  // The second close finds no table and returns before the counter is touched, so the bytes are
  // taken off once.
  EXPECT_EQ(hsa_close(13), kHsaCloseNoneOpen);
  EXPECT_EQ(hsa_close(kDpvFullTable), kHsaCloseNoneOpen);
  EXPECT_EQ(dpv_memory_bytes(), size("hsa.z12") + size("dph.hsc") + size("dph.hsv") + size("dph.hsx"));
  EXPECT_EQ(dpv_tables_close(), 0);
  EXPECT_FALSE(dpv_tables_open());
  EXPECT_EQ(dpv_memory_bytes(), 0);
  EXPECT_EQ(dpv_lcd_memory_bytes(), 0);
  EXPECT_EQ(dpv_lookup("S", "123451234", "100", "", ""), kDpvLookupNoTable);
  // File mode holds nothing in memory but the lists.
  ASSERT_EQ(open(false), 0);
  EXPECT_EQ(dpv_memory_bytes(), 0);
  EXPECT_EQ(dpv_lcd_memory_bytes(), 6);
}

TEST_F(dpv_file_test, FolderMayEndInVersionAndUseTheOriginalForm) {
  std::filesystem::create_directory(dir_.file("dpv0124"));
  std::string error;
  ASSERT_TRUE(dpv_write_files(dir_.file("dpv0124"), dpvtest::small_universe(), false, &error)) << error;
  // The reader finds the names whatever their case.
  std::filesystem::rename(dir_.file("dpv0124/hsa.z12"), dir_.file("dpv0124/HSA.Z12"));
  uint8_t served[100] = {};
  served[12] = 1;
  dpv_open_options o;
  o.data_version = "0124";
  ASSERT_EQ(dpv_open(std::span<const uint8_t, 100>(served), "C:\\NUV\\dpv%v", o), 0) << log();
  EXPECT_EQ(dpv_interface("S", "", "12345", "1234", "100", "", "", "", false, false), 3);
}

TEST_F(dpv_file_test, ASecondOpenIsRefusedAndKeepsTheFirst) {
  write(dpvtest::small_universe());
  ASSERT_EQ(open(true), 0);
  // fixed_open finds dph.hsc loaded and returns -601; dpv_open turns that into -1 and, as it is an
  // already-open code, releases nothing.
  EXPECT_EQ(open(true), kDpvOpenFixedFailed);
  EXPECT_NE(log().find("*** ERROR -601 *** fixed_open() ***"), std::string::npos) << log();
  EXPECT_EQ(dpv_interface("S", "", "12345", "1234", "100", "", "", "", false, false), 3);
  EXPECT_EQ(fixed_open(dir_.path(), true), -601);
  EXPECT_EQ(hsa_open(dir_.path(), 12, true), kHsaAlreadyOpen);
}

// One way to break an open, by a damaged file or an injected fault, with the result and the log
// text it must give. When bytes is set, size is not looked at.
struct OpenFailure {
  const char* name;
  const char* file;     // the file to damage or remove; empty: none
  int size;             // -1 remove it, else cut it to this size (a list: rewrite with `bytes`)
  const char* bytes;    // replacement contents for a list, or null
  platform::sys_op op;  // a fault to inject, with nth 0 for none
  int nth;
  int rc;
  const char* logged;
};

// The nth numbers follow the order of the open in memory mode: dph.hsc, dph.hsv, dph.hsx, the main
// tables of sections 12 and 13, then the lists. So read 2 hits dph.hsv, alloc 4 hits the first
// main table, and alloc 6 and read 6 hit the first list. A wrong size has the short-read code in a
// fixed table, such as -612 for dph.hsv, but -613 in a section's table.
const OpenFailure kOpenFailures[] = {
    {"CmraMissing", "dph.hsc", -1, nullptr, platform::sys_op::open, 0, kDpvOpenFixedFailed,
     "*** ERROR -602 *** fixed_open() ***\nFATAL: fopen()"},
    {"VacantEmpty", "dph.hsv", 0, nullptr, platform::sys_op::open, 0, kDpvOpenFixedFailed,
     "*** ERROR -612 *** fixed_open() ***\nFATAL: table size 0 is not a power of two"},
    {"NoStatWronglySized", "dph.hsx", 100, nullptr, platform::sys_op::open, 0, kDpvOpenFixedFailed,
     "*** ERROR -616 *** fixed_open() ***\nFATAL: table size 100 is not a power of two"},
    {"NoMemoryForCmra", "", 0, nullptr, platform::sys_op::alloc, 1, kDpvOpenFixedFailed,
     "*** ERROR -603 *** fixed_open() ***\nmem_request=64\nDPV_MALLOC()"},
    {"VacantReadFails", "", 0, nullptr, platform::sys_op::read, 2, kDpvOpenFixedFailed,
     "*** ERROR -612 *** fixed_open() ***\nFATAL: fread()"},
    {"SectionMissing", "hsa.z13", -1, nullptr, platform::sys_op::open, 0, kDpvOpenSectionFailed,
     "*** ERROR -610 *** hsa_open() ***\nFATAL: fopen()"},
    {"SectionWronglySized", "hsa.z12", 65, nullptr, platform::sys_op::open, 0, kDpvOpenSectionFailed,
     "*** ERROR -613 *** hsa_open() ***\nFATAL: table size 65 is not a power of two"},
    {"SectionEmpty", "hsa.z12", 0, nullptr, platform::sys_op::open, 0, kDpvOpenSectionFailed,
     "*** ERROR -613 *** hsa_open() ***\nFATAL: table size 0 is not a power of two"},
    {"NoMemoryForSection", "", 0, nullptr, platform::sys_op::alloc, 4, kDpvOpenSectionFailed,
     "*** ERROR -611 *** hsa_open() ***\nmem_request="},
    {"ListMissing", "lcd.z13", -1, nullptr, platform::sys_op::open, 0, kDpvOpenListFailed,
     "*** ERROR -4 *** dpv_open() ***\nlcd open failure\n"},
    {"NoMemoryForList", "", 0, nullptr, platform::sys_op::alloc, 6, kDpvOpenListFailed,
     "*** ERROR -4 *** lcd_open() ***\nmem_request=6\nDPV_MALLOC()"},
    {"ListReadFails", "", 0, nullptr, platform::sys_op::read, 6, kDpvOpenListFailed,
     "*** ERROR -4 *** dpv_open() ***\nlcd open failure\n"},
    {"ListCut", "lcd.z12", 0, "91 B2 5B 07 D2", platform::sys_op::open, 0, kDpvOpenListFailed,
     "the size is not a whole number of records"},
    {"ListUnsorted", "lcd.z12", 0, "91 B2 5B 07 D2 04 90 B2 5B 07 D2 04", platform::sys_op::open, 0, kDpvOpenListFailed,
     "the ZIP+4s are not strictly ascending"},
    {"ListAddonPast9999", "lcd.z12", 0, "91 B2 5B 07 10 27", platform::sys_op::open, 0, kDpvOpenListFailed,
     "a replacement add-on passes 9999"},
    {"ListZipPast9Digits", "lcd.z12", 0, "00 CA 9A 3B D2 04", platform::sys_op::open, 0, kDpvOpenListFailed,
     "a ZIP+4 has more than 9 digits"},
};

class DpvOpenFailure : public dpv_file_test, public testing::WithParamInterface<OpenFailure> {};

// Each failure is logged with its step's code and the open's, and leaves
// nothing loaded.
TEST_P(DpvOpenFailure, IsLoggedAndLeavesNothingLoaded) {
  const OpenFailure& c = GetParam();
  write(dpvtest::small_universe());
  // The order of the tests matters: the list cases have size 0 with their bytes, and would be cut
  // to nothing if size were looked at first.
  if (c.bytes != nullptr) {
    nuvtest::write_file(dir_.file(c.file), zip4test::as_text(zip4test::hex_bytes(c.bytes)));
  } else if (c.file[0] != '\0' && c.size < 0) {
    std::filesystem::remove(dir_.file(c.file));
  } else if (c.file[0] != '\0') {
    std::filesystem::resize_file(dir_.file(c.file), static_cast<uintmax_t>(c.size));
  }
  {
    // Cases without a fault pass nth 0, which injects none. The block ends the fault before the
    // data are opened again below.
    platform::scoped_fault fault(c.op, c.nth, EACCES);
    EXPECT_EQ(open(true), c.rc);
  }
  EXPECT_NE(log().find(c.logged), std::string::npos) << log();
  EXPECT_FALSE(dpv_tables_open());
  EXPECT_EQ(dpv_memory_bytes(), 0);
  EXPECT_EQ(dpv_lcd_memory_bytes(), 0);
  EXPECT_EQ(dpv_interface("S", "", "12345", "1234", "100", "", "", "", false, false), 0);
  // Mended, the data open again.
  write(dpvtest::small_universe());
  // A slot left loaded by the failed open would make this one stop with an already-open code.
  ASSERT_EQ(open(true), 0) << log();
  EXPECT_EQ(dpv_interface("S", "", "12345", "1234", "100", "", "", "", false, false), 3);
}

INSTANTIATE_TEST_SUITE_P(Steps, DpvOpenFailure, testing::ValuesIn(kOpenFailures),
                         [](const auto& i) { return std::string(i.param.name); });

// A bit table cut to any length is refused, unless the length is itself a
// power of two: such a table is well formed, and its lookups stay inside it.
TEST_F(dpv_file_test, EveryTruncationOfABitTable) {
  write(dpvtest::small_universe());
  const std::string whole = nuvtest::read_file(dir_.file("hsa.z12"));
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    nuvtest::write_file(dir_.file("hsa.z12"), whole.substr(0, cut));
    for (bool memory_mode : {true, false}) {
      const int rc = open(memory_mode);
      // cut & (cut - 1) clears the lowest set bit: 64 gives 0 and is a power of two, 65 gives 64
      // and is not. Zero needs its own test because it would pass as well.
      const bool power_of_two = cut != 0 && (cut & (cut - 1)) == 0;
      EXPECT_EQ(rc, power_of_two ? 0 : kDpvOpenSectionFailed);
      const uint8_t r = dpv_interface("S", "", "12345", "1234", "100", "", "", "", false, false);
      // A shortened table may lose the point or change what is found, so no exact byte is
      // expected, just 0 or one with a confirmation bit.
      EXPECT_TRUE(r == 0 || (r & 3) != 0) << int{r};
      (void)dpv_tables_close();
    }
  }
}

// A list cut inside a record is refused; random damage is refused or
// gives lists whose lookups stay well formed.
TEST_F(dpv_file_test, DamagedReplacementLists) {
  dpv_data d = dpvtest::small_universe();
  // The three records are ascending and all in section 12, so lcd.z12 has 3 * 6 = 18 bytes.
  d.replacements = {{123450001, 1}, {123450002, 2}, {123459999, 1234}};
  write(d);
  const std::string whole = nuvtest::read_file(dir_.file("lcd.z12"));
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    nuvtest::write_file(dir_.file("lcd.z12"), whole.substr(0, cut));
    // Lengths 0, 6 and 12 leave whole records and open; the rest end inside a record.
    EXPECT_EQ(open(true), cut % 6 == 0 ? 0 : kDpvOpenListFailed);
    (void)dpv_tables_close();
  }
  std::mt19937 rng(122);
  int opened = 0;
  for (int round = 0; round < 200; ++round) {
    std::string damaged = whole;
    // The mask is 1 to 255 and not 0, so the chosen byte changes for certain.
    damaged[rng() % damaged.size()] ^= static_cast<char>(1 + rng() % 255);
    nuvtest::write_file(dir_.file("lcd.z12"), damaged);
    const int rc = open(true);
    ASSERT_TRUE(rc == 0 || rc == kDpvOpenListFailed) << rc;
    if (rc == 0) {
      ++opened;
      const uint8_t r = dpv_interface("S", "", "12345", "9999", "100", "", "", "", false, false);
      // 3 when add-on 9999 still maps to a known point, 0 when the damage has changed that.
      EXPECT_TRUE(r == 0 || r == 3) << int{r};
    }
    (void)dpv_tables_close();
  }
  EXPECT_GT(opened, 0);
}

TEST(DpvWriter, RefusesWhatTheFilesCannotHold) {
  nuvtest::temp_dir dir;
  const std::vector<std::pair<const char*, dpv_data>> bad = {
      {"ZipOfEightDigits", {{{"12345123", "1", "", "", false, false, false}}, {}, {}}},
      {"ZipWithLetter", {{{"1234512A4", "1", "", "", false, false, false}}, {}, {}}},
      {"SecondaryBlankThenText", {{{"123451234", "1", "", " 1", false, false, false}}, {}, {}}},
      {"ReplacementAddonPast9999", {{}, {{123451234, 10000}}, {}}},
      {"ReplacementGivenTwice", {{}, {{123451234, 1}, {123451234, 2}}, {}}},
      {"SectionPast99", {{}, {}, {100}}},
  };
  for (const auto& [name, data] : bad) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(dpv_write_files(dir.path(), data, false, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(DpvWriter, SizesEachTableToAPowerOfTwoForItsKeys) {
  nuvtest::temp_dir dir;
  dpv_data d;
  // All points share one ZIP+4 and differ in the primary, which gives 100 distinct keys. The first
  // nine carry the CMRA flag.
  for (int i = 0; i < 100; ++i) d.points.push_back({"123451234", std::to_string(i), "", "", i < 9, false, false});
  d.sections = {13};
  std::string error;
  ASSERT_TRUE(dpv_write_files(dir.path(), d, false, &error)) << error;
  // 100 * 8 = 800 bytes rounds up to 1024, and the 9 CMRA keys need 72, which rounds up to 128.
  EXPECT_EQ(std::filesystem::file_size(dir.file("hsa.z12")), 1024u);  // 100 keys, 8 bytes each
  EXPECT_EQ(std::filesystem::file_size(dir.file("hsa.z13")), 64u);    // no key: the smallest table
  EXPECT_EQ(std::filesystem::file_size(dir.file("dph.hsc")), 128u);   // 9 keys
  // An empty list is still a file, because dpv_open fails when a served section has none.
  EXPECT_EQ(std::filesystem::file_size(dir.file("lcd.z13")), 0u);
}

}  // namespace
