// nuvdiag amsii against the test universe on the test database server.
#include <gtest/gtest.h>

#include <string>

#include "common/daynum.h"
#include "common/daynum_testing.h"
#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_universe.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

// The AMS-II settings that point the program at the test universe.
class NuvdiagAmsii : public testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so each one gets its own universe, set
  // up before its body runs.
  diag_universe universe_;
};

TEST_F(NuvdiagAmsii, PrintsTheTestUniverse) {
  const diag_run_result r = run_nuvdiag({"amsii", universe_.host_text()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Version and expiry are computed at run time, so the expected line is not tied to one data
  // release.
  const std::string version = current_data_version();
  const std::string expiry = civil::iso_date(civil::version_expiry(version));
  EXPECT_EQ(r.out, version + "\t" + expiry + "\tAE NY PR TX\t00 06 09 10 11 12 13 14 73 75 76 77 78\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(NuvdiagAmsii, AFailedOpenPrintsTheLog) {
  const diag_run_result r = run_nuvdiag({"amsii", "127.0.0.1:1"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("OpenAMSII() failure"), std::string::npos) << r.err;
  // The log is printed for the user, so the database password must not appear in it.
  EXPECT_EQ(r.err.find(universe_.db.password), std::string::npos);
}

TEST_F(NuvdiagAmsii, WantsOneHost) {
  // Status 2 marks wrong arguments, apart from the 1 of a failed open.
  EXPECT_EQ(run_nuvdiag({"amsii"}).exit_code, 2);
  EXPECT_EQ(run_nuvdiag({"amsii", "a", "b"}).exit_code, 2);
}

}  // namespace
