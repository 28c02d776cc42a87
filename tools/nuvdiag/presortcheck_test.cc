// nuvdiag presortcheck: the ok line and exit 0 for a small finished run,
// FAIL and exit 1 for a damaged one, exit 2 without a job folder; an AADC
// tray checked against the labeling tables of $NUV_ROOT/bin. The generated
// runs are checked in the presort module's tests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

// Two records: one presorted into one tray without barcodes (a Standard
// Mail 1-foot tray within the logged limits: by default a 5-digit one),
// one rejected; the statement data count the one piece.
void write_run(nuvtest::temp_dir& dir, const std::string& label_tot,
               const std::string& destination = "1220854201:ALBANY NY:12208:STD LTR 5D BC") {
  ASSERT_EQ(mkdir(dir.file("presort").c_str(), 0755), 0);
  nuvtest::write_file(dir.file("a_list.csv"),
                      "1,0aa,NAME 1,,,1 MAIN ST,ALBANY NY 12208,,,,,,,,\r\n"
                      "2,4aa,NAME 2,,,2 MAIN ST,ALBANY NY 12208-1001,122081001019,,,,,,,\r\n");
  nuvtest::write_file(dir.file("presort/rejects.csv"), "1,1,1,not selected\r\n");
  nuvtest::write_file(dir.file("presort/auto_list.csv"),
                      "2,4aa,,NAME 2,,,2 MAIN ST,ALBANY NY 12208-1001,,1,1,1,1\r\n");
  nuvtest::write_file(dir.file("presort/group_1.csv"), ",,NAME 2,2 MAIN ST,ALBANY NY 12208-1001,,,1-1,1\r\n");
  nuvtest::write_file(dir.file("presort/labels.dat"),
                      destination + ":ALBANY NY 12208:Tray 1 (1ft) Tot " + label_tot +
                          " (RT 1):AUTO\r\n");
  nuvtest::write_file(dir.file("presort/q_rprt.txt"),
                      "Rate Summary      Pieces\r\nAutomation       1\r\nTotal      1\r\n");
  // The Standard Mail statement data: the form and, in field 27, the pieces.
  nuvtest::write_file(dir.file("presort/pwiz.dat"), "3602R\r\n" + std::string(26, ':') + "1:\r\n");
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

// A tray of one piece of 12208 checked against the tables of
// $NUV_ROOT/bin: they name its AADC and ADC 120 and its 3-digit scheme 122.
TEST(NuvdiagPresortCheck, TraysAgainstTheLabelingTables) {
  nuvtest::temp_dir root;
  nuvtest::scoped_env env("NUV_ROOT", root.path());
  const struct {
    const char* name;
    const char* destination;
    bool tables;
    std::string out;
  } cases[] = {
      {"its AADC", "1200055801:AADC ALBANY NY:120:STD LTR AADC MACH", true,
       "ok records=2 presorted=1 rejected=1 containers=1\n"},
      {"another AADC", "1210055801:AADC ALBANY NY:121:STD LTR AADC MACH", true,
       "FAIL SEQ_NO 1 (ZIP 12208) in container 1 CIN 558 is not for 121 but for 120\n"},
      {"no tables", "1200055801:AADC ALBANY NY:120:STD LTR AADC MACH", false, "FAIL cannot load the labeling tables"},
      // 122 is no scheme's: its scheme tray is named by its own text.
      {"its 3-digit scheme", "1220054301:ALBANY NY:122:STD LTR BC SCHEME", true,
       "ok records=2 presorted=1 rejected=1 containers=1\n"},
      {"another 3-digit scheme", "1210054301:ALBANY NY:121:STD LTR BC SCHEME", true,
       "FAIL SEQ_NO 1 (ZIP 12208) in container 1 CIN 543 is not for 121 but for 122\n"},
      // Periodicals: the ADC column 2; a non-automation tray destination of
      // fewer than 24 pieces.
      {"another Periodicals ADC", "1210035601:ADC ALBANY NY:121:PER LTRS ADC NON BC", true,
       "FAIL SEQ_NO 1 (ZIP 12208) in container 1 CIN 356 is not for 121 but for 120\n"},
      {"Periodicals ADC tray of one piece", "1200035601:ADC ALBANY NY:120:PER LTRS ADC NON BC", true,
       "FAIL label 1200035601 holds 1 pieces, below the tray minimum 24\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root.file("bin"));
    if (c.tables) {
      std::filesystem::copy(nuvtest::source_dir() + "/presort/core/testdata/labeling", root.file("bin"));
    }
    nuvtest::temp_dir job;
    write_run(job, "1", c.destination);
    const diag_run_result r = run_nuvdiag({"presortcheck", job.path()});
    EXPECT_EQ(r.exit_code, c.tables && c.out.rfind("ok", 0) == 0 ? 0 : 1) << r.err;
    EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
  }
}

}  // namespace
