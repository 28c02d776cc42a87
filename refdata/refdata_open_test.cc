// Opening and closing the reference data: the AMS-II database of the test
// universe with its ZIP+4 and eLOT files, which the fixture "testdb" builds.
// (The restricted services of the open: restricted_open_test.cc.)
#include "refdata/refdata_open.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/state_table.h"
#include "platform/fault.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_open.h"
#include "refdata/amsii_query.h"
#include "refdata/amsii_status.h"
#include "refdata/amsii_test_support.h"
#include "refdata/elot.h"
#include "refdata/restricted_svcs.h"
#include "refdata/universe_data_test_support.h"
#include "refdata/zip4_block.h"
#include "refdata/zip4_scan.h"
#include "tools/refgen/data_files.h"

namespace {

using amsii_test::amsii_env;
using amsii_test::scoped_universe;
using universe_data::data_copy;
using universe_data::data_paths;
using universe_data::open;

// What every open of the universe opens with the service bits 8: the
// SuiteLink data are opened whatever the bits, and DPV always.
constexpr uint32_t kAlwaysOpen = kOpenAmsii | kOpenZip4 | kOpenDpv | kOpenSuiteLink;

TEST(ZtOpen, OpensAndClosesTheTestUniverse) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  ASSERT_EQ(open(env.host_text()), kZtOk) << env.log();
  EXPECT_EQ(open_flags(), kAlwaysOpen);
  EXPECT_TRUE(thread_amsii_context().connected);
  EXPECT_STREQ(amsii_data_version(), amsii_test::current_version().c_str());
  EXPECT_NE(env.log().find("*** OpenAMSII() ***"), std::string::npos);
  EXPECT_NE(env.log().find("*** Limited USPS Service Area: AE NY PR TX  ***"), std::string::npos);
  EXPECT_EQ(ZtClose(), kZtOk);
  EXPECT_EQ(open_flags(), 0u);
  EXPECT_FALSE(thread_amsii_context().connected);
  EXPECT_EQ(amsii_test::occurrences(env.log(), "*** AMS-II Closed ***"), 1);
  // A second close has nothing to do.
  EXPECT_EQ(ZtClose(), kZtOk);
  EXPECT_EQ(amsii_test::occurrences(env.log(), "*** AMS-II Closed ***"), 1);
}

TEST(ZtOpen, TheCacheBitsChooseTheMemoryOptions) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  ASSERT_EQ(open(env.host_text(), 0, 8, 5), kZtOk);
  EXPECT_TRUE(refdata_memory_options().zip4);
  EXPECT_FALSE(refdata_memory_options().dpv);
  EXPECT_TRUE(refdata_memory_options().lacs);
  EXPECT_EQ(ZtClose(), kZtOk);
}

TEST(ZtOpen, NegativeLoadKeysPreloadTheNationalIndexes) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  ASSERT_EQ(open(env.host_text(), -500), kZtOk) << env.log();
  EXPECT_EQ(ZtClose(), kZtOk);
  EXPECT_EQ(env.log().find("ERROR"), std::string::npos) << env.log();
}

TEST(ZtOpen, AFailedAmsiiOpenSetsNoFlag) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  EXPECT_EQ(open("127.0.0.1:1"), kZtOpenAmsiiFailed);
  EXPECT_NE(env.log().find("*** ERROR -2 *** FATAL: MySQL mynuv service conncetion failed ***"), std::string::npos)
      << env.log();
  EXPECT_NE(env.log().find("*** ERROR -1 *** fx() ***\nOpenAMSII() failure\n"), std::string::npos) << env.log();
  EXPECT_EQ(open_flags(), 0u);
  EXPECT_EQ(ZtClose(), kZtOk);
  EXPECT_EQ(env.log().find("AMS-II Closed"), std::string::npos);
}

TEST(ZtOpen, ExpiredDataFailTheOpenAndASecondOpenWorks) {
  scoped_universe expired(amsii_test::small_universe(), "0120");
  {
    amsii_env env(expired.name());
    EXPECT_EQ(open(env.host_text()), kZtOpenAmsiiFailed);
    EXPECT_NE(env.log().find("FATAL: USPS data has expired"), std::string::npos) << env.log();
    EXPECT_NE(env.log().find("OpenAMSII() failure"), std::string::npos);
    // The failed open closed its connection again.
    EXPECT_FALSE(thread_amsii_context().connected);
    EXPECT_EQ(open_flags(), 0u);
  }
  amsii_env env(amsii_test::kTestUniverseDatabase);
  ASSERT_EQ(open(env.host_text()), kZtOk) << env.log();
  EXPECT_EQ(state_by_code("TX")->row_count, 3);
  EXPECT_EQ(ZtClose(), kZtOk);
}

// Null texts count as empty: no host is a failed AMS-II open, no data
// folder a failed open of its files; the process goes on either way.
TEST(ZtOpen, NullTextsFailTheOpenWithoutACrash) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  EXPECT_EQ(ZtOpen(nullptr, nullptr, 0, 8, 7, nullptr, nullptr, nullptr, nullptr), kZtOpenAmsiiFailed);
  EXPECT_EQ(open_flags(), 0u);
  EXPECT_EQ(ZtOpen(nullptr, env.host_text().c_str(), 0, 8, 7, nullptr, nullptr, nullptr, nullptr), kZtOpenZip4Failed)
      << env.log();
  EXPECT_EQ(open_flags(), 0u);
  EXPECT_EQ(ZtClose(), kZtOk);
}

struct HostCase {
  const char* name;
  const char* host_text;  // "%s" stands for the test server's host
  const char* logged;     // the help line naming host and port
  int result;
};
const HostCase kHostCases[] = {
    {"PortAfterColon", "127.0.0.1:1", "host: 127.0.0.1, port: 1 DB:", kOpenAmsiiNoConnection},
    {"NoColonMeansPort7501", "127.0.0.1", "host: 127.0.0.1, port: 7501 DB:", kOpenAmsiiNoConnection},
    {"NoHostTextMeansSvcHost", "", "host: localhost, port: 7501 DB:", kOpenAmsiiNoConnection},
    {"PortNotANumber", "127.0.0.1:75x1", nullptr, kOpenAmsiiNoConnection},
    {"PortTooLarge", "127.0.0.1:65536", nullptr, kOpenAmsiiNoConnection},
};

class OpenAmsiiHost : public testing::TestWithParam<HostCase> {};

TEST_P(OpenAmsiiHost, ConnectsToTheHostAndPortOfTheText) {
  const HostCase& c = GetParam();
  amsii_env env(amsii_test::kTestUniverseDatabase);
  EXPECT_EQ(OpenAMSII("", c.host_text, 8, 0, 0), c.result);
  if (c.logged != nullptr) {
    EXPECT_NE(env.log().find(c.logged), std::string::npos) << env.log();
  } else {
    EXPECT_NE(env.log().find("FATAL: bad port in host text"), std::string::npos) << env.log();
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, OpenAmsiiHost, testing::ValuesIn(kHostCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(OpenAmsii, AHostTextTooLongToKeepIsRefused) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  const std::string host(300, 'h');
  EXPECT_EQ(OpenAMSII("", host.c_str(), 8, 0, 0), kOpenAmsiiBadHost);
  EXPECT_NE(env.log().find("*** ERROR -2 *** OpenAMSII() ***\nMISC_MALLOC()\n"), std::string::npos) << env.log();
}

// The ZIP+4 and eLOT steps.

constexpr int kServicesWithElot = 8 | kServiceElot;
constexpr int kNewYork = 0;  // the state key of NY

// The one number a statement on the calling thread's connection yields.
int32_t number_of(const char* statement) {
  EXPECT_GT(amsii_statement("%s", statement), 0);
  int count = 0;
  const char* rows = FetchAMSII("test", &count, nullptr, 0);
  EXPECT_EQ(count, 1) << statement;
  return static_cast<int32_t>(std::atol(rows));
}

// The add-on and route that a lookup of number in the block finds first.
std::string first_hit(int32_t offset, const char* number) {
  zip4_query q;
  q.state_key = kNewYork;
  q.offset = offset;
  q.entries.resize(1);
  zip4_make_entry(number, &q.entries[0]);
  bool separator = false;
  int hits = 0;
  if (Zip4RangeLookup(&q, &separator, &hits) <= 0 || q.entries[0].hit_count == 0) return "none";
  return std::string(q.entries[0].hits[0].addon) + " " + q.entries[0].hits[0].route;
}

// The bytes of the files of the universe's data version in a data folder
// (a build tree may keep the files of an earlier month).
int64_t folder_bytes(const std::string& folder) {
  int64_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().filename().string().find(amsii_test::current_version()) == std::string::npos) continue;
    n += static_cast<int64_t>(e.file_size());
  }
  return n;
}

// The state of a closed open: nothing held, nothing flagged.
void expect_all_closed() {
  EXPECT_EQ(open_flags(), 0u);
  EXPECT_EQ(elot_available(), 0);
  EXPECT_EQ(lacs_available() | rdi_available() | suitelink_available(), 0);
  EXPECT_EQ(refdata_cache_report().total(), 0);
  EXPECT_FALSE(thread_amsii_context().connected);
}

TEST(ZtOpenData, OpensTheZip4FilesAndTheElotSectionsOfTheUniverse) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  const data_paths data;
  ASSERT_EQ(open(env.host_text(), 0, kServicesWithElot, 1), kZtOk) << env.log();
  EXPECT_EQ(open_flags(), kAlwaysOpen | kOpenElot);
  EXPECT_EQ(elot_available(), kServiceElot);
  EXPECT_EQ(zip4_memory_bytes(), folder_bytes(data.folder(data_folder::zip4)));
  // Every section file belongs to a served prefix.
  EXPECT_EQ(elot_memory_bytes(), folder_bytes(data.folder(data_folder::elot)));
  // The offsets of the database lead to the blocks of their rows: W 34TH ST
  // (street 1 of NY) and its highrise rows.
  const int32_t w34 = number_of("SELECT rng FROM str_0 WHERE aps=1");
  char text[1024];
  zip4_scan_out out;
  out.text = text;
  out.size = sizeof text;
  EXPECT_EQ(Zip4Range(kNewYork, w34, 'R', "", "", &out), 9);
  EXPECT_EQ(std::string(text).substr(0, 29), "20\t20\tALTR\tALTR\tBLDG\tE\t\t-1\t\r\n");
  EXPECT_EQ(zip4_block_flag(kNewYork, w34), 1);
  EXPECT_EQ(first_hit(w34, "50"), "1001 C001");
  EXPECT_EQ(first_hit(number_of("SELECT rng FROM hgr_0 WHERE svc=0 AND uty=7"), "4510"), "1212 C002");
  EXPECT_EQ(first_hit(-number_of("SELECT def FROM hgr_0 WHERE svc=0 AND def IS NOT NULL"), "12"), "1213 C002");
  EXPECT_STREQ(elot_code("10001", "C001", "1101", "60"), "D0003");
  EXPECT_STREQ(elot_code("78701", "C060", "7050", "00"), "A0002");

  EXPECT_EQ(ZtClose(), kZtOk);
  expect_all_closed();
  EXPECT_EQ(amsii_test::occurrences(env.log(), "*** AMS-II Closed ***"), 1);
  EXPECT_STREQ(elot_code("10001", "C001", "1101", "60"), "D0000");
}

TEST(ZtOpenData, FileModeReadsTheSameBlocksWithoutImages) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  ASSERT_EQ(open(env.host_text(), 0, 8, 0), kZtOk) << env.log();
  EXPECT_EQ(zip4_memory_bytes(), 0);
  EXPECT_EQ(first_hit(number_of("SELECT rng FROM str_0 WHERE aps=1"), "50"), "1001 C001");
  EXPECT_EQ(ZtClose(), kZtOk);
}

TEST(ZtOpenData, WithoutTheElotBitNoSectionIsRead) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  data_paths data;
  data.root = env.dir().file("nothing");  // no eLOT folder
  std::filesystem::create_directories(data.root);
  for (const data_folder f : {data_folder::zip4, data_folder::dpv}) {
    std::filesystem::create_directory_symlink(data_paths{}.folder(f), data.folder(f));
  }
  ASSERT_EQ(open(env.host_text(), 0, 8, 1, data), kZtOk) << env.log();
  EXPECT_EQ(open_flags(), kAlwaysOpen);
  EXPECT_EQ(elot_available(), 0);
  EXPECT_EQ(elot_memory_bytes(), 0);
  EXPECT_EQ(ZtClose(), kZtOk);
}

struct FailureCase {
  const char* name;
  void (*damage)(const data_copy&);
  int service_bits;
  int result;
  const char* logged;  // a part of the log
};

const FailureCase kFailures[] = {
    {"Zip4FolderWithoutFiles",
     [](const data_copy& d) { std::filesystem::remove_all(d.paths().folder(data_folder::zip4)); }, 8, kZtOpenZip4Failed,
     "*** ERROR -2 *** fx() ***\nOpenZip4() failure rc=-2\n"},
    {"AStateFileMissing", [](const data_copy& d) { std::filesystem::remove(d.file(data_folder::zip4, "TX", ".ZP4")); },
     8, kZtOpenZip4Failed, "fopen() FAILURE TX zips=3 ape=42"},
    {"ElotIndexPastTheFile",
     [](const data_copy& d) {
       nuvtest::write_file(d.file(data_folder::elot, "ML", ".Z10"), std::string("\x09\0\0\0", 4));
     },
     kServicesWithElot, kZtOpenElotFailed, "OpenLOT() failure rc=-7"},
    {"ElotShorterThanItsCount",
     [](const data_copy& d) { nuvtest::write_file(d.file(data_folder::elot, "ML", ".Z78"), "\x01"); },
     kServicesWithElot, kZtOpenElotFailed, "FATAL: damaged eLOT file"},
};

class ZtOpenFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ZtOpenFailure, ClosesWhatItOpenedAndNamesThePath) {
  const FailureCase& c = GetParam();
  amsii_env env(amsii_test::kTestUniverseDatabase);
  const data_copy data(env);
  c.damage(data);
  EXPECT_EQ(open(env.host_text(), 0, c.service_bits, 1, data.paths()), c.result);
  EXPECT_NE(env.log().find(c.logged), std::string::npos) << env.log();
  const data_folder folder = c.result == kZtOpenZip4Failed ? data_folder::zip4 : data_folder::elot;
  EXPECT_NE(env.log().find(data.paths().folder(folder) + "\n"), std::string::npos) << env.log();
  expect_all_closed();
  EXPECT_EQ(amsii_test::occurrences(env.log(), "*** AMS-II Closed ***"), 1);
  EXPECT_EQ(ZtClose(), kZtOk);
}

INSTANTIATE_TEST_SUITE_P(Damage, ZtOpenFailure, testing::ValuesIn(kFailures),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ZtOpenData, ADamagedElotSectionDoesNotMatterWithoutTheElotBit) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  const data_copy data(env);
  nuvtest::write_file(data.file(data_folder::elot, "ML", ".Z10"), "\x01");
  EXPECT_EQ(open(env.host_text(), 0, 8, 1, data.paths()), kZtOk) << env.log();
  EXPECT_EQ(ZtClose(), kZtOk);
}

TEST(ZtOpenData, FindsTheFilesWhateverTheirLetterCase) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  const data_copy data(env);
  for (const data_folder f : {data_folder::zip4, data_folder::elot}) {
    for (const auto& e : std::filesystem::directory_iterator(data.paths().folder(f))) {
      std::string lower = e.path().filename().string();
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      std::filesystem::rename(e.path(), e.path().parent_path() / lower);
    }
  }
  ASSERT_EQ(open(env.host_text(), 0, kServicesWithElot, 1, data.paths()), kZtOk) << env.log();
  EXPECT_EQ(first_hit(number_of("SELECT rng FROM str_0 WHERE aps=1"), "50"), "1001 C001");
  EXPECT_STREQ(elot_code("10001", "C001", "1001", "05"), "A0001");
  EXPECT_EQ(ZtClose(), kZtOk);
}

TEST(ZtOpenData, ATruncatedZip4FileOpensAndRefusesTheBlockItCut) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  const data_copy data(env);
  const std::string ny = data.file(data_folder::zip4, "NY", ".ZP4");
  std::filesystem::resize_file(ny, std::filesystem::file_size(ny) - 3);
  for (const int cache_bits : {1, 0}) {
    SCOPED_TRACE(cache_bits);
    ASSERT_EQ(open(env.host_text(), 0, 8, cache_bits, data.paths()), kZtOk) << env.log();
    // RR 9 of 12601 is the last block of NY's file.
    EXPECT_EQ(first_hit(number_of("SELECT rng FROM rhc_0 WHERE rnm=32777"), "1"), "none");
    EXPECT_NE(env.log().find("ZIP+4 SEEK TO BLOCK FAILURE:(0)"), std::string::npos) << env.log();
    EXPECT_EQ(first_hit(number_of("SELECT rng FROM str_0 WHERE aps=1"), "50"), "1001 C001");
    EXPECT_EQ(ZtClose(), kZtOk);
  }
}

TEST(ZtOpenData, ASecondOpenFindsTheFilesOpenAndClosesEverything) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  ASSERT_EQ(open(env.host_text(), 0, kServicesWithElot, 1), kZtOk) << env.log();
  EXPECT_EQ(open(env.host_text(), 0, kServicesWithElot, 1), kZtOpenZip4Failed);
  EXPECT_NE(env.log().find("OpenZip4() failure rc=-1"), std::string::npos) << env.log();
  expect_all_closed();
  ASSERT_EQ(open(env.host_text(), 0, kServicesWithElot, 1), kZtOk) << env.log();
  EXPECT_EQ(ZtClose(), kZtOk);
}

struct FaultCase {
  const char* name;
  platform::sys_op op;
  int zip4_rc;  // openzp4's result when the fault hits a ZIP+4 file
  int elot_rc;  // openelot's result when it hits an eLOT section
  // The failures of the restricted services: of DPV (-2) and of SuiteLink
  // (-6), which the services 8 open with DPV in file mode.
  int dpv_failures;
  int suitelink_failures;
};

// DPV in file mode opens its 3 fixed tables and, for each of the 13 served
// prefixes, a main table and a replacement list; it reads every list into
// memory (empty ones too). SuiteLink opens, reads and allocates the image
// of "slk.asc"; a file it cannot open counts as absent data, which fails
// the open all the same.
const FaultCase kFaults[] = {
    {"Open", platform::sys_op::open, kZip4OpenFailed, kElotOpenFailed, 3 + 13 + 13, 1},
    {"Read", platform::sys_op::read, kZip4OpenReadFailed, kElotReadFailed, 13, 1},
    {"Alloc", platform::sys_op::alloc, kZip4OpenNoMemory, kElotNoMemory, 13, 1},
};

class ZtOpenFault : public testing::TestWithParam<FaultCase> {};

// Fails the 1st, 2nd, ... call of the operation, past the calls of a whole
// open (the log's own file opens count too, and failing one of them costs
// only its entry): each failed open names the reader's result and leaves
// nothing open, and each data file's call fails exactly one open.
TEST_P(ZtOpenFault, EveryFailingCallEndsInTheStepsErrorWithNothingOpen) {
  const FaultCase& c = GetParam();
  amsii_env env(amsii_test::kTestUniverseDatabase);
  constexpr int kPastEveryCall = 80;
  int zip4_failures = 0;
  int elot_failures = 0;
  int dpv_failures = 0;
  int suitelink_failures = 0;
  int rc = kZtOk;
  for (int nth = 1; nth <= kPastEveryCall; ++nth) {
    SCOPED_TRACE(nth);
    {
      platform::scoped_fault fault(c.op, nth);
      rc = open(env.host_text(), 0, kServicesWithElot, 1);
    }
    if (rc == kZtOk) {
      EXPECT_EQ(ZtClose(), kZtOk);
      continue;
    }
    const std::string log = env.log();
    if (rc == kZtOpenZip4Failed) {
      ++zip4_failures;
      EXPECT_NE(log.find("OpenZip4() failure rc=" + std::to_string(c.zip4_rc)), std::string::npos) << log;
    } else if (rc == kZtOpenRestrictedFailed) {
      const bool dpv = log.find("OpenRestrictedSvcs() failure rc=-2") != std::string::npos;
      const bool suitelink = log.find("OpenRestrictedSvcs() failure rc=-6") != std::string::npos;
      EXPECT_NE(dpv, suitelink) << log;
      dpv_failures += dpv ? 1 : 0;
      suitelink_failures += suitelink ? 1 : 0;
    } else {
      ASSERT_EQ(rc, kZtOpenElotFailed) << log;
      ++elot_failures;
      EXPECT_NE(log.find("OpenLOT() failure rc=" + std::to_string(c.elot_rc)), std::string::npos) << log;
    }
    expect_all_closed();
    NUVLogInit(env.log_path().c_str(), "amsii_test", 0);  // a fresh log for the next run
  }
  EXPECT_EQ(rc, kZtOk) << "the last run still met a fault";
  // Four states' files. The eLOT open looks for the file of each of the 13
  // served prefixes, present or not; only the 5 present ones are read.
  EXPECT_EQ(zip4_failures, 4);
  EXPECT_EQ(dpv_failures, c.dpv_failures);
  EXPECT_EQ(suitelink_failures, c.suitelink_failures);
  EXPECT_EQ(elot_failures, c.op == platform::sys_op::open ? 13 : 5);
}

INSTANTIATE_TEST_SUITE_P(Calls, ZtOpenFault, testing::ValuesIn(kFaults),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
