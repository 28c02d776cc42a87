// nuvdiag destinations: every lookup of a ZIP on the hand-made labeling
// tables, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

// A root whose bin folder is the hand-made labeling set.
class NuvdiagDestinations : public testing::Test {
 protected:
  // Links the tables into the temporary root instead of copying them, so anything written under
  // bin would land in the source tree. The link must exist before a command runs with this root. A
  // failure to create it throws, which stops the test here.
  void SetUp() override {
    std::filesystem::create_directory_symlink(nuvtest::source_dir() + "/presort/core/testdata/labeling",
                                              dir_.file("bin"));
  }
  nuvtest::temp_dir dir_;
};

// Compares the complete output, so a new, renamed or reordered line in the command has to be
// changed here too. In these answers a three-digit code has a key scaled to five digits, 100
// giving 10000, while the five-digit code 31293 is its own key.
TEST_F(NuvdiagDestinations, EveryLookup) {
  expect_diag_answer(
      {"PeriodicalsWithOrigin",
       {"destinations", "10002", "2", "--root", dir_.path(), "--origin", "12001"},
       0,
       "zip=10002\nclass=2\nprefix=100\nzip3_text=NEW YORK NY 100\nscheme3_code=100\n"
       "scheme3_marked=1\nscheme3_label_marker=S\nscheme3_label=NEW YORK NY 100\nscf_code=100\n"
       "scf_text=SCF NEW YORK NY 100\nentry_scf_result=0\nentry_scf=120\nscf_flag=0\n"
       "flats_scf_code=000\nflats_scf_number=100\nflats_scf_text=NEW YORK NY 100\nadc_code=100\n"
       "adc_text=ADC NEW YORK NY 100\nadc_key=10000\naadc_code=100\naadc_text=AADC NEW YORK NY 100\n"
       "aadc_key=10000\nmixed_flats_code=31293\nmixed_flats_text=MXD MACON GA 31293\nmixed_flats_key=31293\n"
       "mixed_letters_code=100\nmixed_letters_text=MXD NEW YORK NY "
       "100\nmixed_letters_key=10000\nletters_scheme5=10001\n"
       "flats_scheme5=10002\nline1_5dg=NEW YORK NY 10002\nline1_letters_scheme=NEW YORK NY 10001\n"
       "line1_flats_scheme=NEW YORK NY 10002\norigin=12001\nomx_result=0\nomx_code=07099\n"
       "omx_line=ADC DV DANIELS NJ 07099\nomx_marked=0\nfcm_mixed_result=0\n"
       "fcm_mixed_line=MXD DV DANIELS NJ 07099\n"});
}

// The code 07099 keeps its leading zero as text, but its key is a number and prints as 7099. A
// missing label line is no failure: the field stays empty, the log on standard error tells why,
// and the status is still 0.
TEST_F(NuvdiagDestinations, NamedAdcAndMissingLines) {
  const diag_run_result r = run_nuvdiag({"destinations", "07102", "FCM_LTRS", "--root", dir_.path()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("\nadc_code=07099\nadc_text=ADC DV DANIELS NJ 07099\nadc_key=7099\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nline1_5dg=\n"), std::string::npos);
  EXPECT_NE(r.err.find("No OFFSET FOR (07102)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("L201A TXT OFFSET FAILURE"), std::string::npos) << r.err;
}

// Bad arguments give status 2, but well-formed ones on a root without tables give 1. The table is
// local to the test because its entries need the paths of folders that exist only while it runs.
TEST_F(NuvdiagDestinations, Refusals) {
  nuvtest::temp_dir empty;
  const diag_answer kAnswers[] = {
      {"NoClass", {"destinations", "10002"}, 2, ""},
      {"BadZip", {"destinations", "1000", "0", "--root", dir_.path()}, 2, ""},
      {"BadClass", {"destinations", "10002", "XYZ_LTRS", "--root", dir_.path()}, 2, ""},
      {"BadOrigin", {"destinations", "10002", "0", "--root", dir_.path(), "--origin", "12"}, 2, ""},
      {"NoTables", {"destinations", "10002", "0", "--root", empty.path()}, 1, ""},
  };
  for (const diag_answer& a : kAnswers) {
    // Adds the case name to a failure message, as all cases share one test.
    SCOPED_TRACE(a.name);
    expect_diag_answer(a);
  }
}

}  // namespace
