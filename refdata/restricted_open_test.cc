// The restricted services in the open of the reference data: DPV,
// LACSLink, RDI and SuiteLink of the test universe (which the fixture
// "testdb" writes) opened by ZtOpen as the server opens them, what they
// answer for the universe's cases, and the damaged or missing files that
// stop the open.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "refdata/amsii_context.h"
#include "refdata/amsii_test_support.h"
#include "refdata/dpv_interface.h"
#include "refdata/dpv_lookup.h"
#include "refdata/lacs_lookup.h"
#include "refdata/rdi.h"
#include "refdata/refdata_open.h"
#include "refdata/restricted_svcs.h"
#include "refdata/slk.h"
#include "refdata/universe_data_test_support.h"
#include "tools/refgen/universe.h"

namespace {

using amsii_test::amsii_env;
using universe_data::data_copy;
using universe_data::data_paths;
using universe_data::open;

// Leaves out kServiceElot; a test that wants the eLOT sections adds that bit itself.
constexpr int kAllServices = kServiceSuiteLink | kServiceRdi | kServiceLacs;

// The bytes of the files in a folder whose names begin with `prefix`.
int64_t bytes_of(const std::string& folder, const std::string& prefix) {
  // Looks at one folder without descending, which is why the LACSLink callers pass the "lacs"
  // subfolder itself.
  int64_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    // rfind with start position 0 can match only at the front of the name, so this is a
    // starts-with test.
    if (e.path().filename().string().rfind(prefix, 0) == 0) n += static_cast<int64_t>(e.file_size());
  }
  return n;
}

// Everything released and every flag and byte back at 0.
void expect_all_closed() {
  // The flags cover the restricted services as well, since open_flags() merges theirs in. The
  // AMS-II connection is not checked here; the damage test does that itself.
  EXPECT_EQ(open_flags(), 0u);
  EXPECT_EQ(lacs_available() | rdi_available() | suitelink_available(), 0);
  EXPECT_EQ(refdata_cache_report().total(), 0);
}

// One choice of service bits with the flags and availability bytes that the open must then show.
struct ServicesCase {
  const char* name;
  int service_bits;
  // The test adds kOpenAmsii and kOpenZip4. Flag bits and service bits are numbered apart: asking
  // for RDI with service bit 32 sets kOpenRdi, which is 64, so the "Rdi" row expects 1 + 8 + 2 +
  // 32 + 64 = 107 in all.
  uint32_t flags;  // besides AMS-II and ZIP+4
  // The expected availability bytes: the service's own bit while it is open, else 0.
  uint8_t lacs, rdi, suitelink;
};

const ServicesCase kServices[] = {
    // SuiteLink opens whatever the bits ask for; DPV always.
    {"NoneAskedFor", 0, kOpenDpv | kOpenSuiteLink, 0, 0, 8},
    {"SuiteLink", 8, kOpenDpv | kOpenSuiteLink, 0, 0, 8},
    {"Rdi", 8 | 32, kOpenDpv | kOpenSuiteLink | kOpenRdi, 0, 32, 8},
    {"LacsLink", 8 | 64, kOpenDpv | kOpenSuiteLink | kOpenLacs, 64, 0, 8},
    {"All", kAllServices, kOpenDpv | kOpenSuiteLink | kOpenRdi | kOpenLacs, 64, 32, 8},
};

// Runs the rows of kServices, each in both cache modes.
class ZtOpenServices : public testing::TestWithParam<ServicesCase> {};

TEST_P(ZtOpenServices, OpenTheServicesTheBitsAskForAndCloseThem) {
  const ServicesCase& c = GetParam();
  amsii_env env(amsii_test::kTestUniverseDatabase);
  // 7 sets all three memory options and 0 clears them. The second round also shows that a full
  // open works again after a close in the same process.
  for (const int cache_bits : {7, 0}) {
    SCOPED_TRACE(cache_bits);
    ASSERT_EQ(open(env.host_text(), 0, c.service_bits, cache_bits), kZtOk) << env.log();
    EXPECT_EQ(open_flags(), kOpenAmsii | kOpenZip4 | c.flags);
    EXPECT_EQ(lacs_available(), c.lacs);
    EXPECT_EQ(rdi_available(), c.rdi);
    EXPECT_EQ(suitelink_available(), c.suitelink);
    // Compared as truth values, because some LACSLink and RDI bytes stay in memory even with cache
    // bits 0; the exact counts are checked in the cache report test.
    EXPECT_EQ(refdata_cache_report().lax > 0, c.lacs != 0);
    EXPECT_EQ(refdata_cache_report().rdi > 0, c.rdi != 0);
    EXPECT_EQ(ZtClose(), kZtOk);
    expect_all_closed();
  }
  // The log covers both rounds, so an error entry from either open or close fails the test here.
  EXPECT_EQ(env.log().find("ERROR"), std::string::npos) << env.log();
}

INSTANTIATE_TEST_SUITE_P(Bits, ZtOpenServices, testing::ValuesIn(kServices),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ZtOpenRestricted, TheCacheReportCountsTheBytesHeld) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  const data_paths data;
  const std::string dpv = data.folder(data_folder::dpv);
  const std::string lacs = data.folder(data_folder::lacslink) + "/lacs";
  const std::string zip4 = data.folder(data_folder::zip4);
  // The eLOT bit is added so that the lot count has sections to report.
  ASSERT_EQ(open(env.host_text(), 0, kAllServices | kServiceElot, 7), kZtOk) << env.log();
  const refdata_cache_counts memory = refdata_cache_report();
  // Summed by state, because the same folder also holds "slk.asc", which is counted under slk.
  EXPECT_EQ(memory.zp4, bytes_of(zip4, "NY") + bytes_of(zip4, "PR") + bytes_of(zip4, "AE") + bytes_of(zip4, "TX"));
  // Takes the main tables (hsa.) and the fixed tables (dph.) but not the lcd. lists, whose
  // replacements the report counts apart as lcd.
  EXPECT_EQ(memory.dpv, bytes_of(dpv, "hsa.") + bytes_of(dpv, "dph."));
  EXPECT_EQ(memory.lcd, 6);  // the one replacement of the universe
  EXPECT_EQ(memory.lot, bytes_of(data.folder(data_folder::elot), "ML"));
  EXPECT_EQ(memory.slk, bytes_of(zip4, "slk.asc"));
  // 48 shifted left by 20 is 50331648 bytes, the 48 MiB of the two fixed-size RDI tables together,
  // however few points they mark.
  EXPECT_EQ(memory.rdi, (int64_t{32} + 16) << 20);
  // Guards total() against leaving out a kind when a count is added or renamed.
  EXPECT_EQ(memory.total(), memory.zp4 + memory.dpv + memory.lcd + memory.lot + memory.lax + memory.slk + memory.rdi);
  // The data must be closed before the next open, since opening ZIP+4 files that are still open
  // fails.
  EXPECT_EQ(ZtClose(), kZtOk);
  expect_all_closed();

  // In file mode the bit tables and the hashed index stay on disk; the
  // lists, the LACSLink tables, the SuiteLink image and RDI do not.
  ASSERT_EQ(open(env.host_text(), 0, kAllServices, 0), kZtOk) << env.log();
  const refdata_cache_counts file = refdata_cache_report();
  EXPECT_EQ(file.zp4, 0);
  EXPECT_EQ(file.dpv, 0);
  EXPECT_EQ(file.lcd, memory.lcd);
  // Both modes hold the other LACSLink tables, so they cancel out in the difference and what
  // remains is the size of the hashed index files, such as "llk.hs3" and "llk.hsl".
  EXPECT_EQ(memory.lax - file.lax, bytes_of(lacs, "llk.hs"));
  EXPECT_EQ(file.slk, memory.slk);
  EXPECT_EQ(file.rdi, memory.rdi);
  EXPECT_EQ(ZtClose(), kZtOk);
}

TEST(ZtOpenRestricted, RdiDataAbsentOnlyWarns) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  const data_copy data(env);
  // Both files have to go for the data to count as absent. With "rts.hs9" present and "rts.hs11"
  // missing the open fails, as the damage case RdiPointTableMissing shows.
  std::filesystem::remove(data.plain_file(data_folder::dpv, "rts.hs9"));
  std::filesystem::remove(data.plain_file(data_folder::dpv, "rts.hs11"));
  ASSERT_EQ(open(env.host_text(), 0, kAllServices, 7, data.paths()), kZtOk) << env.log();
  EXPECT_NE(env.log().find("*** WARNING: RDI non-fatal rdi_open() failure ***\nRDI data not found\n"),
            std::string::npos)
      << env.log();
  EXPECT_EQ(open_flags() & kOpenRdi, 0u);
  EXPECT_EQ(rdi_available(), 0);
  // The open goes on past the RDI warning: LACSLink is available as usual.
  EXPECT_EQ(lacs_available(), 64);
  // With the tables loaded this same point gives 1 (see RdiMarksThePointsInNeitherTable). Without
  // them the answer must be 0, so that missing data do not make every address residential.
  EXPECT_EQ(rdi_lookup("11201", "3002", "00"), 0);  // never marked
  EXPECT_EQ(ZtClose(), kZtOk);
}

TEST(ZtOpenRestricted, LacsLinkNotAskedForIsNotRead) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  const data_copy data(env);
  // With the folder gone, an attempt to read LACSLink would fail the open, so success shows that
  // the missing service bit kept it from being tried.
  std::filesystem::remove_all(data.paths().folder(data_folder::lacslink));
  ASSERT_EQ(open(env.host_text(), 0, 8 | kServiceRdi, 7, data.paths()), kZtOk) << env.log();
  EXPECT_EQ(lacs_available(), 0);
  EXPECT_EQ(refdata_cache_report().lax, 0);
  EXPECT_EQ(ZtClose(), kZtOk);
}

// One way of damaging the data files, with the two log entries it must lead to: the failing
// service's own and the one of ZtOpen.
struct DamageCase {
  const char* name;
  // A plain function pointer, so the lambdas of the table cannot capture anything and must find
  // their file through the data_copy.
  void (*damage)(const data_copy&);
  // Must include the bit of the damaged service if that service is optional. DPV and SuiteLink
  // open regardless, so SuiteLinkDataMissing fails even with 0.
  int service_bits;
  int restricted_rc;   // OpenRestrictedSvcs's result
  // Matched as a substring, so a row may stop before the parts that vary, such as a path or a
  // count.
  const char* logged;  // the failing open's own entry
};

// The cases choose n for the length of the file, not for its content: 100 and 3000 are not powers
// of two, and 0 gives an empty table.
void write_bytes(const std::string& path, std::size_t n) { nuvtest::write_file(path, std::string(n, '\xff')); }

// The RDI row writes 1 << 20 bytes, a power of two, because that table is checked against its one
// fixed length and not for being a power of two.
const DamageCase kDamage[] = {
    {"DpvSectionMissing",
     [](const data_copy& d) { std::filesystem::remove(d.plain_file(data_folder::dpv, "hsa.z78")); }, 8,
     kRestrictedDpvFailed, "*** ERROR -610 *** hsa_open() ***\nFATAL: fopen()\n"},
    {"DpvTableNotAPowerOfTwo", [](const data_copy& d) { write_bytes(d.plain_file(data_folder::dpv, "dph.hsv"), 100); },
     8, kRestrictedDpvFailed, "*** ERROR -612 *** fixed_open() ***\nFATAL: table size 100 is not a power of two\n"},
    {"DpvMainTableEmpty", [](const data_copy& d) { write_bytes(d.plain_file(data_folder::dpv, "hsa.z10"), 0); }, 8,
     kRestrictedDpvFailed, "*** ERROR -613 *** hsa_open() ***\nFATAL: table size 0 is not a power of two\n"},
    {"DpvListCut", [](const data_copy& d) { write_bytes(d.plain_file(data_folder::dpv, "lcd.z10"), 5); }, 8,
     kRestrictedDpvFailed, "*** ERROR -4 *** dpv_open() ***\nlcd open failure\n"},
    {"LacsRecordsCut",
     [](const data_copy& d) {
       // One byte less leaves the last record incomplete.
       const std::string path = d.plain_file(data_folder::lacslink, "lacs/llk_rv9.esd");
       std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
     },
     8 | kServiceLacs, kRestrictedLacsFailed, "*** ERROR -7 *** lax_rv9_open() ***\nFATAL: ro_rv9esd_cnt("},
    {"LacsIndexTableMissing",
     [](const data_copy& d) { std::filesystem::remove(d.plain_file(data_folder::lacslink, "lacs/llk.hs3")); },
     8 | kServiceLacs, kRestrictedLacsFailed, "/lacs/llk.hs3\nNo such file or directory\n"},
    {"LacsIndexNotAPowerOfTwo",
     [](const data_copy& d) { write_bytes(d.plain_file(data_folder::lacslink, "lacs/llk.hsl"), 3000); },
     8 | kServiceLacs, kRestrictedLacsFailed,
     "*** ERROR -3 *** fx() ***\nFATAL: table size 3000 is not a power of two"},
    {"RdiTableOfTheWrongSize",
     [](const data_copy& d) { write_bytes(d.plain_file(data_folder::dpv, "rts.hs9"), 1 << 20); }, 8 | kServiceRdi,
     kRestrictedRdiFailed, "*** ERROR -2 *** rdi_open() ***\nERROR: unexpected file length "},
    {"RdiPointTableMissing",
     [](const data_copy& d) { std::filesystem::remove(d.plain_file(data_folder::dpv, "rts.hs11")); }, 8 | kServiceRdi,
     kRestrictedRdiFailed, "*** ERROR -5 *** rdi_open() ***\nERROR: fopen() "},
    {"SuiteLinkDataMissing",
     [](const data_copy& d) { std::filesystem::remove(d.plain_file(data_folder::zip4, "slk.asc")); }, 0,
     kRestrictedSuiteLinkFailed, "*** slk_open() ***\nINFO: SuiteLINK data not detected\n"},
    {"SuiteLinkRecordCut",
     [](const data_copy& d) {
       // Cutting the last byte damages the file without removing it, which must give the "damaged"
       // error and not the "not detected" entry of the row above.
       const std::string path = d.plain_file(data_folder::zip4, "slk.asc");
       std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
     },
     8, kRestrictedSuiteLinkFailed, "*** ERROR -3 *** slk_open() ***\nFATAL: damaged SuiteLINK data\n"},
};

// Runs the rows of kDamage, each against its own copy of the data files.
class ZtOpenDamage : public testing::TestWithParam<DamageCase> {};

// In memory mode and in file mode: the open fails with -3, names the
// failing service's code, and leaves nothing open.
TEST_P(ZtOpenDamage, StopsTheOpenAndClosesWhatItOpened) {
  const DamageCase& c = GetParam();
  amsii_env env(amsii_test::kTestUniverseDatabase);
  const data_copy data(env);
  // Done once, on the copy, so both modes open the same damaged files and the shared universe data
  // stay whole for other tests.
  c.damage(data);
  for (const int cache_bits : {7, 0}) {
    SCOPED_TRACE(cache_bits);
    // Without this the second round would find the entries of the first, and the count of "AMS-II
    // Closed" below would be 2.
    nuvtest::write_file(env.log_path(), "");  // a fresh log for each mode
    EXPECT_EQ(open(env.host_text(), 0, c.service_bits, cache_bits, data.paths()), kZtOpenRestrictedFailed);
    const std::string log = env.log();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // The entry carries two codes: -3 is ZtOpen's result for the whole step, and rc tells which
    // service failed.
    EXPECT_NE(log.find("*** ERROR -3 *** fx() ***\nOpenRestrictedSvcs() failure rc=" + std::to_string(c.restricted_rc) +
                       "\n"),
              std::string::npos)
        << log;
    // ZtClose logs this line after its last close step, so one occurrence shows that the cleanup
    // ran to its end exactly once.
    EXPECT_EQ(amsii_test::occurrences(log, "*** AMS-II Closed ***"), 1) << log;
    expect_all_closed();
    EXPECT_FALSE(thread_amsii_context().connected);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ZtOpenDamage, testing::ValuesIn(kDamage),
                         [](const auto& i) { return std::string(i.param.name); });

// The universe opened as a server with every service opens it.
class UniverseOpen : public testing::Test {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs; ZtClose then returns kZtOk
  // because the failed open left nothing open.
  void SetUp() override { ASSERT_EQ(open(env_.host_text(), 0, kAllServices, 7), kZtOk) << env_.log(); }
  void TearDown() override { EXPECT_EQ(ZtClose(), kZtOk); }
  // Being a member, it is built before SetUp and destroyed after TearDown, so the database
  // settings and the log last through the close.
  amsii_env env_{amsii_test::kTestUniverseDatabase};
};

// The arguments of one dpv_interface call, in the order of its parameters, and the byte it must
// return.
struct DpvCase {
  const char* name;
  const char* type;  // record type letter and flag letters
  // Matters when there is no add-on: rows NoAddonWithRoute and NoAddon differ in the route alone,
  // and give 64 and 4.
  const char* route;
  const char* zip;
  const char* addon;
  const char* primary;
  const char* designator;
  // A secondary that is not confirmed lowers the result instead of clearing it: at add-on 1212,
  // STE 4510 gives 3 and STE 4511 gives 2, while a building not found at its add-on gives 0.
  const char* secondary;
  // Used by the rows without add-on and primary, where it names the kind of address whose number
  // is missing.
  const char* observation;
  // Adds 8 to the result, even when the address is not confirmed: number 52 with a PMB gives 8.
  bool pmb;
  bool unique_zip;
  // With add-on and primary, the low two bits hold 0 to 3 for how far the address is confirmed,
  // plus 4 for CMRA, 8 for PMB, 32 for no-stat and 64 for vacant; all but PMB make 3 + 4 + 64 + 32
  // = 103. Without a primary or add-on the same bits mean something else: a PO box without a
  // number gives 32, and the same box without an add-on 4 + 32 = 36.
  uint8_t result;
};

// The universe's DPV points (testdata/universe/README.md) and every value
// dpv_interface gives.
const DpvCase kDpvCases[] = {
    {"Confirmed", "S", "C001", "10001", "1001", "50", "", "", "", false, false, 3},
    {"InsideARangeButNotAPoint", "S", "C001", "10001", "1001", "52", "", "", "", false, false, 0},
    {"Cmra", "S", "C001", "10001", "1001", "60", "", "", "", false, false, 3 + 4},
    {"Vacant", "S", "C001", "10001", "1101", "51", "", "", "", false, false, 3 + 64},
    {"NoStat", "S", "C001", "10001", "1101", "71", "", "", "", false, false, 3 + 32},
    {"CmraVacantAndNoStat", "S", "C001", "10001", "1101", "89", "", "", "", false, false, 3 + 4 + 64 + 32},
    {"WithPmb", "S", "C001", "10001", "1001", "50", "", "", "", true, false, 3 + 8},
    {"NotConfirmedWithPmb", "S", "C001", "10001", "1001", "52", "", "", "", true, false, 8},
    {"SuiteConfirmed", "H", "C002", "10001", "1212", "350", "STE", "4510", "", false, false, 3},
    {"SuiteNotConfirmed", "H", "C002", "10001", "1213", "350", "STE", "4511", "", false, false, 2},
    {"SuiteOfAnotherAddon", "H", "C002", "10001", "1212", "350", "STE", "4511", "", false, false, 2},
    {"BuildingNotAtTheAddon", "H", "C002", "10001", "1214", "350", "STE", "4512", "", false, false, 0},
    {"HighriseDefaultWithoutSecondary", "HD", "C002", "10001", "1201", "350", "", "", "", false, false, 1},
    {"FirmDefaultWithoutSecondary", "FD", "C002", "10001", "1250", "350", "", "", "", false, false, 1},
    {"StreetSecondaryDropped", "S", "C001", "10001", "1001", "50", "APT", "5", "", false, false, 2},
    {"ReplacedZip4", "S", "C001", "10001", "1009", "50", "", "", "", false, false, 3},
    {"ReplacedZip4OtherNumber", "S", "C001", "10001", "1009", "52", "", "", "", false, false, 0},
    {"PoBox", "P", "B001", "10008", "0100", "125", "", "", "", false, false, 3},
    {"RuralRouteBox", "R", "R005", "12601", "9501", "12", "", "", "", false, false, 3},
    {"HyphenatedPrimary", "S", "C021", "11201", "3101", "37-05", "", "", "", false, false, 3},
    {"AlphanumericPrimary", "S", "C031", "14201", "4101", "A15", "", "", "", false, false, 3},
    {"PuertoRico", "S", "C050", "00926", "6001", "5", "", "", "", false, false, 3},
    {"LacsLinkOldAddress", "S", "C010", "10002", "2101", "123", "", "", "", false, false, 0},
    {"LacsLinkNewAddress", "S", "C011", "10002", "2201", "123", "", "", "", false, false, 3},
    {"LacsLinkDpvDecides", "S", "C062", "78702", "7301", "1350", "", "", "", false, false, 3},
    {"LacsLinkDpvRefuses", "S", "C062", "78702", "7301", "1250", "", "", "", false, false, 0},
    {"SectionNotServed", "S", "C001", "90001", "0001", "10", "", "", "", false, false, 0},
    {"Military", "M", "M001", "09021", "0001", "4190", "", "", "", false, false, 3},
    {"GeneralDelivery", "G", "G001", "06390", "9999", "", "", "", "", false, false, 3},
    {"UniqueZip", "S", "C000", "00544", "0001", "1", "", "", "", false, true, 3},
    {"DollarFlag", "S$", "C001", "10001", "1001", "52", "", "", "", false, false, 3},
    {"NoPrimaryOnABox", "P", "B001", "10008", "0100", "", "", "", "", false, false, 32},
    {"NoPrimaryOnARoute", "R", "R005", "12601", "9501", "", "", "", "", true, false, 40},
    {"NoPrimary", "S", "C001", "10001", "1001", "", "", "", "", false, false, 16},
    {"NoAddonWithRoute", "S", "C001", "10001", "", "50", "", "", "", false, false, 64},
    {"NoAddonPhysicalNoPrimary", "S", "", "10001", "", "", "", "", "<PHY_NO_PRIMARY>", false, false, 20},
    {"NoAddonBoxNoPrimary", "P", "", "10008", "", "", "", "", "<POB_NO_PRIMARY>", false, false, 36},
    {"NoAddonRouteNoPrimary", "R", "", "12601", "", "", "", "", "<RHC_NO_PRIMARY>", true, false, 44},
    {"NoAddonMilitaryNoPrimary", "M", "", "09021", "", "", "", "", "<MIL_NO_PRIMARY>", false, false, 52},
    {"NoAddon", "S", "", "10001", "", "50", "", "", "", false, false, 4},
};

// Takes WithParamInterface and not TestWithParam, because UniverseOpen already brings in
// testing::Test. SetUp and TearDown therefore open and close the whole universe once for each row.
class UniverseDpv : public UniverseOpen, public testing::WithParamInterface<DpvCase> {};

TEST_P(UniverseDpv, GivesTheResultByte) {
  // The lookup needs no setup besides the open data, so the rows do not depend on one another's
  // order.
  const DpvCase& c = GetParam();
  EXPECT_EQ(dpv_interface(c.type, c.route, c.zip, c.addon, c.primary, c.designator, c.secondary, c.observation, c.pmb,
                          c.unique_zip),
            c.result);
}

INSTANTIATE_TEST_SUITE_P(Universe, UniverseDpv, testing::ValuesIn(kDpvCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The tables list businesses, so the lookup works by exclusion: 0 when the point or its whole
// ZIP+4 is listed, 1 when neither is.
TEST_F(UniverseOpen, RdiMarksThePointsInNeitherTable) {
  struct Case {
    const char* zip;
    const char* addon;
    const char* point;
    // The expected rdi_lookup result: 1 for residential, 0 for business.
    int residential;
  };
  // The rows for 10001-1001 separate the point table from the ZIP+4 table: point 50 is listed and
  // 60 is not, although they share the ZIP+4. At 10001-1212 two different points give 0, because
  // the ZIP+4 as a whole is listed.
  const Case cases[] = {
      {"10001", "1001", "50", 0},  // a business point
      {"10001", "1001", "60", 1},  // the next point of its ZIP+4: in neither table
      {"10001", "1212", "10", 0},  // a ZIP+4 of businesses, whatever the point
      {"10001", "1212", "99", 0},  //
      {"10001", "1120", "51", 0},  //
      {"11201", "3002", "00", 1},  // in neither table
      {"78702", "7301", "07", 1},  //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zip) + "-" + c.addon + " " + c.point);
    EXPECT_EQ(rdi_lookup(c.zip, c.addon, c.point), c.residential);
  }
}

// Both spellings of the firm must come down to the same words, while ACME TRAVEL, which lacks
// COMPANY, must not match: part of a name is not enough.
TEST_F(UniverseOpen, SuiteLinkFindsTheSuiteOfTheUniverseFirm) {
  struct Case {
    const char* firm;
    int result;
    const char* designator;
    const char* secondary;
  };
  // THE and INC are dropped words, CO becomes COMPANY.
  const Case cases[] = {
      {"ACME TRAVEL COMPANY", kSlkExactFirm, "STE", "4510"},
      {"THE ACME TRAVEL CO INC", kSlkExactFirm, "STE", "4510"},
      {"ACME TRAVEL", kSlkNotFound, "", ""},
      {"OTHER FIRM", kSlkNotFound, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firm);
    // Declared inside the loop, so a miss is compared with a fresh suite and cannot pass or fail
    // on what the row before left in it.
    slk_suite suite;
    EXPECT_EQ(slk_lookup("100011201", "350", c.firm, &suite), c.result);
    EXPECT_STREQ(suite.designator, c.designator);
    EXPECT_STREQ(suite.secondary, c.secondary);
  }
  // The ZIP+4 of the building must be one that sl9 holds.
  slk_suite suite;
  // 1212 is the add-on of suite 4510 itself. The search starts from the building's ZIP+4,
  // 10001-1201, so even the right firm is not found here.
  EXPECT_EQ(slk_lookup("100011212", "350", "ACME TRAVEL CO", &suite), kSlkNotFound);
}

// Every lookup of the universe's DPV points and LACSLink lines, with near
// misses, as one text.
std::string universe_answers(const universe& u) {
  // Collects the answers as text, so that two modes can be compared with one string comparison and
  // a single line can be searched for.
  std::string out;
  for (const u_dpv_point& p : u.dpv.points) {
    // The added 9 makes a number that is near the point but differs from it, so misses are
    // compared as well as hits.
    for (const std::string& primary : {p.primary, p.primary + "9"}) {
      for (const bool with_secondary : {true, false}) {
        // For a point that has no secondary, both rounds ask the same question and write the same
        // line twice.
        const std::string secondary = with_secondary ? p.secondary : "";
        out += "dpv " + p.zip4 + " " + primary + " " + secondary + " -> " +
               std::to_string(dpv_lookup("S", p.zip4, primary, p.designator, secondary)) + "\n";
      }
    }
    for (const u_dpv_replacement& r : u.dpv.replacements) {
      // Picks the replacements that lead to this point: same ZIP, and a new add-on equal to the
      // point's. A replacement of 10001-1009 by add-on 1001, say, is asked with the points of
      // 10001-1001 under the old ZIP+4.
      if (r.zip4.substr(0, 5) != p.zip4.substr(0, 5) || r.addon != p.zip4.substr(5)) continue;
      out += "dpv " + r.zip4 + " " + p.primary + " -> " +
             std::to_string(dpv_lookup("S", r.zip4, p.primary, p.designator, p.secondary)) + "\n";
    }
  }
  for (const u_lacs_line& l : u.lacslink.lines) {
    for (const std::string& line : {l.line, l.line + " X"}) {
      // The LACSLink calls work through the thread's state and must keep this order: set the key,
      // look it up, find its run of records, then decode them one by one.
      EXPECT_EQ(lax_set_key(l.zip, line), 0);
      const int rc = lax_sha_hsl();
      const lax_thread_state& s = thread_lax_state();
      out += "lacs " + l.zip + " " + line + " -> " + std::to_string(rc);
      // The found key and the run belong to a known line, so for other results the code alone is
      // written.
      if (rc == kLaxKnown) {
        const lacs_rv9_record* first = nullptr;
        const int n = lax_find_run(&first);
        out += std::string(" ") + s.found_key + " \"" + s.found_secondary + "\" run " + std::to_string(n);
        for (int i = 0; i < n; ++i) {
          // Decoding fills s.record, which the next round overwrites, so its fields are copied
          // into the text at once. They are written for result 1 only; other results appear as
          // their number.
          const int d = lax_decode(first[i]);
          out += " [" + std::to_string(d);
          if (d == 1)
            out += std::string(" ") + s.record.primary_low + "-" + s.record.primary_high + " " + s.record.street;
          out += "]";
        }
      }
      out += "\n";
    }
  }
  return out;
}

TEST(ZtOpenRestricted, MemoryAndFileModesGiveTheSameAnswers) {
  std::string error;
  // Reads the universe's source description, so the questions and the expected answers do not come
  // from the files under test.
  const std::optional<universe> u = parse_universe(nuvtest::read_file(nuvtest::test_universe_file()), error);
  ASSERT_TRUE(u.has_value()) << error;
  amsii_env env(amsii_test::kTestUniverseDatabase);
  std::string answers[2];
  for (const int cache_bits : {7, 0}) {
    ASSERT_EQ(open(env.host_text(), 0, kAllServices, cache_bits), kZtOk) << env.log();
    // Index 0 holds the answers of memory mode, index 1 those of file mode.
    answers[cache_bits == 7 ? 0 : 1] = universe_answers(*u);
    EXPECT_EQ(ZtClose(), kZtOk);
  }
  // Equality alone would also hold if both modes missed everything, which is why the loops below
  // check the answers of memory mode against the universe.
  EXPECT_EQ(answers[0], answers[1]);
  // Every point was found, and every line known.
  for (const u_dpv_point& p : u->dpv.points) {
    // The three marks are added to kDpvInMain, so a point with none of them must give kDpvInMain
    // alone.
    const int flags = (p.cmra ? kDpvInCmra : 0) + (p.vacant ? kDpvInVacant : 0) + (p.no_stat ? kDpvInNoStat : 0);
    // Must match the line format of universe_answers to the letter. The closing newline keeps a
    // shorter number from matching the start of a longer one.
    const std::string found =
        "dpv " + p.zip4 + " " + p.primary + " " + p.secondary + " -> " + std::to_string(kDpvInMain + flags) + "\n";
    EXPECT_NE(answers[0].find(found), std::string::npos) << found;
  }
  for (const u_lacs_line& l : u->lacslink.lines) {
    // The 0 is the lookup's result, and the key found follows it, so this checks that the line is
    // known and that it leads to its new key. The text stops there because the secondary and the
    // run come next on the line.
    const std::string found = "lacs " + l.zip + " " + l.line + " -> 0 " + l.new_key;
    EXPECT_NE(answers[0].find(found), std::string::npos) << found;
  }
  // The near misses must not have logged errors either, in memory mode or in file mode.
  EXPECT_EQ(env.log().find("ERROR"), std::string::npos) << env.log();
}

}  // namespace
