// nuvdiag list, code128 and i2of5: their printed forms; the list words run
// against the test database server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"
#include "tools/nuvdiag/diag_test_db.h"

namespace {

// Checks the printed codes of the two barcode commands, then takes one mailing list through the
// list commands on a real database server. The barcode rows are independent of each other. The
// list test is one chain: project comes first, import makes list 1001, exports read it, and
// natural-import makes list 1002 from the natural export. Exported files are compared with the
// generated input, so a loss at any step of the round trip shows up.
const diag_answer kBarcodeAnswers[] = {
    {"code128_zip", {"code128", "12345"}, 0, "rc=0 205 202 74 33 55 77 196 206\n"},
    {"code128_not_digits", {"code128", "12a"}, 1, "rc=-1\n"},
    {"i2of5_plain", {"i2of5", "0", "12345678"}, 0, "rc=0 197 44 66 88 110 198\n"},
    {"i2of5_check", {"i2of5", "5", "12345678"}, 0, "rc=0 197 44 66 88 110 37 198\n"},
    {"i2of5_bad_check", {"i2of5", "95", "1"}, 2, ""},
    {"list_unknown_word", {"list", "drop"}, 2, ""},
};
class BarcodeAnswer : public testing::TestWithParam<diag_answer> {};
TEST_P(BarcodeAnswer, IsPrinted) { expect_diag_answer(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Answers, BarcodeAnswer, testing::ValuesIn(kBarcodeAnswers),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ListWords, ProjectImportExportAndNaturalRoundTrip) {
  const nuvtest::test_db db = nuvtest::test_db_settings();
  // Has to be set before the first command runs: the password reaches the program through the
  // environment and is in none of the argument lists.
  const nuvtest::scoped_env password("NUV_DB_PASSWORD", db.password);
  const std::string server = db.host + ":" + std::to_string(db.port);
  // The process id keeps test processes running at the same time on one server out of each other's
  // database.
  const std::string database = "lmt_diag_" + std::to_string(getpid());
  nuvtest::temp_dir dir;
  // KEY takes columns 1 to 5 and FIRM 6 to 25. The records below must keep these widths.
  nuvtest::write_file(dir.file("desc.ztd"), "1 1 5 KEY\r\n2 6 20 FIRM\r\n0 25 1 END\r\n");
  std::string input;
  for (int k = 1; k <= 200; ++k) {
    char line[40];
    // Five digits, "FIRM " and a number padded to 15 make 25 characters, as the description says.
    // With CR, LF and the terminating null that is 28 bytes, within the 40 of the buffer.
    std::snprintf(line, sizeof line, "%05dFIRM %-15d\r\n", k, k);
    input += line;
  }
  nuvtest::write_file(dir.file("in.txt"), input);

  EXPECT_EQ(run_nuvdiag({"list", "project", server, db.user, database}).out, "rc=0\n");
  const diag_run_result imported =
      run_nuvdiag({"list", "import", server, db.user, database, dir.file("desc.ztd"), dir.file("in.txt")});
  EXPECT_EQ(imported.out, "rc=0 list=1001 Imported=200 Skipped=0\n") << imported.err;
  // Progress goes to standard error, which leaves the result line alone on standard output.
  EXPECT_NE(imported.err.find("progress 2/200 records"), std::string::npos) << imported.err;
  const diag_run_result exported =
      run_nuvdiag({"list", "export", server, db.user, database, "1001", dir.file("desc.ztd"), dir.file("out.txt")});
  EXPECT_EQ(exported.out, "rc=0 Exported=200 Exception=0 Skipped=0\n") << exported.err;
  // Equal to the last byte, padding and CR LF included.
  EXPECT_EQ(nuvtest::read_file(dir.file("out.txt")), input);
  // The condition selects the ten rows 191 to 200, and --nth 5 keeps one in five of them: 2
  // exported and 8 skipped.
  const diag_run_result where = run_nuvdiag({"list", "export", server, db.user, database, "1001", dir.file("desc.ztd"),
                                             dir.file("some.txt"), "--where", "WHERE apk > 190", "--nth", "5"});
  EXPECT_EQ(where.out, "rc=0 Exported=2 Exception=0 Skipped=8\n");
  // Writes nat.txt, which the natural-import below reads.
  EXPECT_EQ(run_nuvdiag({"list", "export", server, db.user, database, "1001", dir.file("desc.ztd"), dir.file("nat.txt"),
                         "--natural"})
                .out,
            "rc=0 Exported=200 Exception=0 Skipped=0\n");
  // The copy becomes list 1002, the number after the first import's 1001, and the next export asks
  // for it by that number.
  EXPECT_EQ(run_nuvdiag({"list", "natural-import", server, db.user, database, dir.file("nat.txt"), "copy"}).out,
            "rc=0 list=1002 Inserted Stage=200 Attribute=0 Skipped=0\n");
  EXPECT_EQ(
      run_nuvdiag({"list", "export", server, db.user, database, "1002", dir.file("desc.ztd"), dir.file("copy.txt")})
          .out,
      "rc=0 Exported=200 Exception=0 Skipped=0\n");
  EXPECT_EQ(nuvtest::read_file(dir.file("copy.txt")), input);

  // Reached even when a check above has failed, because EXPECT does not end the test. An ASSERT in
  // its place would leave the database behind on the server.
  run_test_sql(db, "DROP DATABASE " + database);
}

}  // namespace
