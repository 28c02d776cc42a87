// nuvdiag presortcheck: the ok line and exit 0 for a small finished run,
// FAIL and exit 1 for a damaged one, exit 2 without a job folder. The
// generated runs are checked in the presort module's tests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

// Two records: one presorted into one tray without barcodes (a Standard
// Mail 5-digit 1-foot tray, within the logged limits), one rejected.
void write_run(nuvtest::temp_dir& dir, const std::string& label_tot) {
  ASSERT_EQ(mkdir(dir.file("presort").c_str(), 0755), 0);
  nuvtest::write_file(dir.file("a_list.csv"),
                      "1,0aa,NAME 1,,,1 MAIN ST,ALBANY NY 12208,,,,,,,,\r\n"
                      "2,4aa,NAME 2,,,2 MAIN ST,ALBANY NY 12208-1001,122081001019,,,,,,,\r\n");
  nuvtest::write_file(dir.file("presort/rejects.csv"), "1,1,1,not selected\r\n");
  nuvtest::write_file(dir.file("presort/auto_list.csv"),
                      "2,4aa,,NAME 2,,,2 MAIN ST,ALBANY NY 12208-1001,,1,1,1,1\r\n");
  nuvtest::write_file(dir.file("presort/group_1.csv"), ",,NAME 2,2 MAIN ST,ALBANY NY 12208-1001,,,1-1,1\r\n");
  nuvtest::write_file(dir.file("presort/labels.dat"),
                      "1220854201:ALBANY NY:12208:STD LTR 5D BC:ALBANY NY 12208:Tray 1 (1ft) Tot " + label_tot +
                          " (RT 1):AUTO\r\n");
  nuvtest::write_file(dir.file("presort/q_rprt.txt"),
                      "Rate Summary      Pieces\r\nAutomation       1\r\nTotal      1\r\n");
  nuvtest::write_file(dir.file("presort/ravov.log"),
                      "*** Letter Tray Detail ***\nminimum 1ft. 212 2ft. 425 -- maximum 1ft. 250 2ft. 500\n"
                      "*** IMb tracking base record ***\n\n*** Reconcile ***\nrecords=2 presorted=1 rejected=1\n");
}

TEST(NuvdiagPresortCheck, OkFailAndUsage) {
  nuvtest::temp_dir good;
  write_run(good, "1");
  diag_run_result r = run_nuvdiag({"presortcheck", good.path()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "ok records=2 presorted=1 rejected=1 containers=1\n");

  nuvtest::temp_dir bad;
  write_run(bad, "2");
  r = run_nuvdiag({"presortcheck", bad.path()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "FAIL labels.dat line 1 Tot 2 but group_1.csv has 1 lines\n");

  r = run_nuvdiag({"presortcheck"});
  EXPECT_EQ(r.exit_code, 2);
}

}  // namespace
