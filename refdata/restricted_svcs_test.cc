// Opening and closing the four restricted services together, on a database
// with the SuiteLink tables and data files written by the writers.
#include "refdata/restricted_svcs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "refdata/amsii_test_support.h"
#include "refdata/dpv_interface.h"
#include "refdata/dpv_tables.h"
#include "refdata/dpv_test_files.h"
#include "refdata/lacs_data.h"
#include "refdata/lacs_lookup.h"
#include "refdata/lacs_test_files.h"
#include "refdata/rdi.h"
#include "refdata/rdi_writer.h"
#include "refdata/refdata_open.h"
#include "refdata/slk.h"
#include "refdata/slk_writer.h"

namespace {

using amsii_test::amsii_env;
using amsii_test::scoped_universe;

// Takes the place of %v in the folders that open() passes, so dpv%v becomes dpv0124. SetUp spells
// out the same folder names, so change them together.
constexpr const char* kVersion = "0124";

// Fills the SuiteLink tables, which small_universe alone leaves undetected: slk_open would then
// fail, and with it every open in these tests. The word, the pair and the ZIP+4 are the same ones
// SetUp writes to slk.asc.
universe suitelink_universe() {
  universe u = amsii_test::small_universe();
  u.suitelink.dropped_words = {"INC"};
  u.suitelink.translations = {{"CO", "COMPANY"}};
  u.suitelink.zip9 = {"123451234"};
  return u;
}

class RestrictedSvcs : public testing::Test {
 protected:
  // The database is built once and shared by the whole suite, while the data files are written
  // anew for each test in SetUp.
  static void SetUpTestSuite() { db_ = new scoped_universe(suitelink_universe(), amsii_test::current_version()); }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }
  RestrictedSvcs() : env_(db_->name()) {}
  // Writes a complete set of files, so a test only removes what it wants absent.
  // FailuresStopTheOpen also calls this by hand between cases, so it must be able to run again
  // over existing files.
  void SetUp() override {
    env_.connect();
    for (const char* d : {"dpv0124", "zp40124", "lax0124/lacs"}) std::filesystem::create_directories(path(d));
    std::string error;
    ASSERT_TRUE(dpv_write_files(path("dpv0124"), dpvtest::small_universe(), false, &error)) << error;
    ASSERT_TRUE(rdi_write_files(path("dpv0124"), {{"123451234", ""}}, &error)) << error;
    ASSERT_TRUE(lacs_write_files(path("lax0124/lacs"), lacstest::small_universe(), &error)) << error;
    ASSERT_TRUE(slk_write_file(path("zp40124/slk.asc"), {{"123451234", "100", "ACME CO INC", "STE", "200"}},
                               {{"INC"}, {{"CO", "COMPANY"}}}, {}, &error))
        << error;
    served_[12] = served_[13] = 1;
  }
  // Runs even when an ASSERT has ended the test early. The flags and loaded data outlive the
  // fixture object, so without this close they would reach the next test.
  void TearDown() override { dpv_close(served_); }

  std::string path(const std::string& name) const { return env_.dir().file(name); }
  // One argument drives both memory options. limited_service_area keeps its default of true, so
  // the DPV main table is loaded by section.
  int open(int services, bool in_memory = true) {
    restricted_setup setup;
    setup.data_version = kVersion;
    setup.dpv_in_memory = setup.lacs_in_memory = in_memory;
    return OpenRestrictedSvcs(services, "C:\\NUV\\zp4%v", "C:\\NUV\\dpv%v", "C:\\NUV\\lax%v", served_, setup);
  }
  bool logged(const std::string& text) const { return env_.log().find(text) != std::string::npos; }

  static scoped_universe* db_;
  amsii_env env_;
  uint8_t served_[100] = {};
};

scoped_universe* RestrictedSvcs::db_ = nullptr;

TEST_F(RestrictedSvcs, OpensAllFourAndClosesThem) {
  // The second pass opens again after a close, so the test also covers reopening in the same
  // process.
  for (bool in_memory : {true, false}) {
    SCOPED_TRACE(in_memory ? "memory" : "file");
    ASSERT_EQ(open(kServiceLacs | kServiceRdi, in_memory), kRestrictedOk) << env_.log();
    EXPECT_EQ(restricted_open_flags(), uint32_t{kOpenDpv | kOpenLacs | kOpenSuiteLink | kOpenRdi});
    EXPECT_EQ(lacs_available(), 64);
    EXPECT_EQ(rdi_available(), 32);
    EXPECT_EQ(suitelink_available(), 8);
    // The same call returns 0 once dpv_close has run, so 7 here can only come from loaded DPV
    // data.
    EXPECT_EQ(dpv_interface("S", "", "12345", "1234", "102", "", "", "", false, false), 7);
    // SetUp writes only 123451234 to the RDI files: that ZIP+4 gives 0, and the unlisted 123452001
    // gives 1. The second lookup is the telling one, since 0 is also the answer when RDI is not
    // open.
    EXPECT_EQ(rdi_lookup("12345", "1234", "01"), 0);
    EXPECT_EQ(rdi_lookup("12345", "2001", "01"), 1);
    // lax_sha_hsl takes no argument and answers for the key set here, so this call must come
    // first.
    ASSERT_EQ(lax_set_key("78702", "RR 2 BOX 15"), 0);
    EXPECT_EQ(lax_sha_hsl(), kLaxKnown);
    slk_suite suite;
    // The file holds ACME CO INC and the lookup asks for ACME CO; INC is among the dropped words,
    // so the two names agree and suite 200 is found.
    EXPECT_EQ(slk_lookup("123451234", "100", "ACME CO", &suite), 1);
    EXPECT_STREQ(suite.secondary, "200");
    dpv_close(served_);
    EXPECT_EQ(restricted_open_flags(), 0u);
    EXPECT_EQ(lacs_available() | rdi_available() | suitelink_available(), 0);
    EXPECT_EQ(
        dpv_memory_bytes() + dpv_lcd_memory_bytes() + lacs_memory_bytes() + rdi_memory_bytes() + slk_memory_bytes(), 0);
    EXPECT_EQ(dpv_interface("S", "", "12345", "1234", "102", "", "", "", false, false), 0);
  }
}

TEST_F(RestrictedSvcs, RdiAbsentOnlyWarns) {
  // Without rts.hs9 RDI counts as absent and only warns. With rts.hs9 present but rts.hs11 gone
  // the open fails with -5, as FailuresStopTheOpen checks.
  std::filesystem::remove(path("dpv0124/rts.hs9"));
  ASSERT_EQ(open(kServiceRdi), kRestrictedOk) << env_.log();
  EXPECT_TRUE(logged("*** WARNING: RDI non-fatal rdi_open() failure ***\nRDI data not found\n")) << env_.log();
  EXPECT_EQ(rdi_available(), 0);
  EXPECT_EQ(restricted_open_flags() & kOpenRdi, 0u);
  EXPECT_EQ(rdi_lookup("12345", "2001", "01"), 0);  // never marked
}

TEST_F(RestrictedSvcs, ServicesNotAskedForAreNotOpened) {
  // Either removal would be fatal if its service were asked for (-3 for LACSLink, -5 for RDI), so
  // kRestrictedOk shows that neither open was tried.
  std::filesystem::remove_all(path("lax0124"));
  std::filesystem::remove(path("dpv0124/rts.hs11"));
  ASSERT_EQ(open(0), kRestrictedOk) << env_.log();
  EXPECT_EQ(restricted_open_flags(), uint32_t{kOpenDpv | kOpenSuiteLink});
  EXPECT_EQ(lacs_available(), 0);
  EXPECT_EQ(rdi_available(), 0);
  EXPECT_EQ(lacs_memory_bytes(), 0);
}

TEST_F(RestrictedSvcs, FailuresStopTheOpen) {
  struct Case {
    const char* name;
    const char* remove;  // a file or folder to remove
    int rc;
    const char* logged;
    uint32_t flags;  // flags left for dpv_close
  };
  const Case cases[] = {
      {"DpvMissing", "dpv0124/dph.hsc", kRestrictedDpvFailed,
       "*** ERROR -2 *** OpenRestrictedSvcs() ***\nERROR: DPV fatal dpv_open()", 0},
      {"LacsMissing", "lax0124/lacs/llk_nam.dat", kRestrictedLacsFailed,
       "*** ERROR -3 *** OpenRestrictedSvcs() ***\nERROR: LacsLINK fatal lax_open()", kOpenDpv},
      {"RdiSecondTableMissing", "dpv0124/rts.hs11", kRestrictedRdiFailed,
       "*** ERROR -5 *** OpenRestrictedSvcs() ***\nERROR: RDI fatal rdi_open()", kOpenDpv | kOpenLacs},
      {"SuiteLinkDataMissing", "zp40124/slk.asc", kRestrictedSuiteLinkFailed,
       "*** ERROR -6 *** OpenRestrictedSvcs() ***\nERROR: SuiteLINK fatal slk_open()", kOpenDpv | kOpenLacs | kOpenRdi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // every file in place again
    std::filesystem::remove(path(c.remove));
    EXPECT_EQ(open(kServiceLacs | kServiceRdi), c.rc);
    // The expected text includes the case's own result code, so a log entry left by an earlier
    // case cannot satisfy it.
    EXPECT_TRUE(logged(c.logged)) << env_.log();
    EXPECT_EQ(restricted_open_flags(), c.flags);
    // Compares two truth values, so it also fails if LACSLink is flagged but holds no memory.
    EXPECT_EQ(lacs_memory_bytes() > 0, (c.flags & kOpenLacs) != 0);  // a failed LACSLink open keeps nothing
    dpv_close(served_);
    EXPECT_EQ(dpv_memory_bytes() + lacs_memory_bytes() + rdi_memory_bytes() + slk_memory_bytes(), 0);
  }
}

TEST_F(RestrictedSvcs, EmptySuiteLinkTablesFailEvenWhenNotAskedFor) {
  // The data files from SetUp stay in place, so the failure comes from the empty tables alone. The
  // second connect must follow the change of variable for the open to use this database. The
  // variable is declared after the database and so is destroyed before it.
  const scoped_universe empty(amsii_test::small_universe(), amsii_test::current_version());
  const nuvtest::scoped_env database("NUV_AMS_DATABASE", empty.name());
  env_.connect();
  EXPECT_EQ(open(0), kRestrictedSuiteLinkFailed);
  EXPECT_TRUE(logged("INFO: SuiteLINK tables not detected")) << env_.log();
  EXPECT_EQ(restricted_open_flags(), uint32_t{kOpenDpv});
}

}  // namespace
