// nuvdiag pave: a PAVE entry of the built libnuvlist.so on a project of the
// test database server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"
#include "tools/nuvdiag/diag_test_db.h"

namespace {

TEST(PaveWord, RunsAnEntryOfTheLibrary) {
  const nuvtest::test_db db = nuvtest::test_db_settings();
  const nuvtest::scoped_env user("NUV_DB_USER", db.user);
  const nuvtest::scoped_env password("NUV_DB_PASSWORD", db.password);
  const std::string server = db.host + ":" + std::to_string(db.port);
  const std::string database = "pave_diag_" + std::to_string(getpid());
  nuvtest::temp_dir dir;
  const nuvtest::scoped_env root("NUV_ROOT", dir.path());
  mkdir(dir.file("tmp").c_str(), 0755);
  std::filesystem::copy(nuvtest::source_dir() + "/presort/core/testdata/labeling", dir.file("bin"));
  nuvtest::write_file(dir.file("config.svc"), "MAILERID=123456\n");
  std::string input;
  for (int k = 1; k <= 250; ++k) {
    char line[40];
    std::snprintf(line, sizeof line, "%05dFIRM %-15d\r\n", k, k);
    input += line;
  }
  nuvtest::write_file(dir.file("desc.ztd"), "1 1 5 KEY\r\n2 6 20 FIRM\r\n0 25 1 END\r\n");
  nuvtest::write_file(dir.file("in.txt"), input);
  ASSERT_EQ(run_nuvdiag({"list", "project", server, db.user, database}).out, "rc=0\n");
  ASSERT_EQ(run_nuvdiag({"list", "import", server, db.user, database, dir.file("desc.ztd"), dir.file("in.txt")}).out,
            "rc=0 list=1001 Imported=250 Skipped=0\n");
  run_test_sql(db, "UPDATE " + database + ".stgi1001 SET erc='****', f25='12208', f26='1001', f29='01'");

  const std::string library = nuvtest::build_dir() + "/deliverables/libnuvlist.so";
  const auto pave = [&](const std::string& entry) {
    return run_nuvdiag({"pave", library, server, database, entry, dir.path(), "ALBANY NY 12208", "0", "300", "1001",
                        "0", "0", "0", "WHERE erc LIKE '***%'", "12208", dir.file("config.svc")});
  };
  EXPECT_EQ(pave("PAVE_FCM_LTRS").out, "result=-250\n");
  const diag_run_result standard = pave("_PAVE_STD_LTRS");
  EXPECT_EQ(standard.out, "result=250\n") << standard.err;
  EXPECT_EQ(pave("PAVE_NONE").exit_code, 1);
  EXPECT_EQ(run_nuvdiag({"pave", library, server}).exit_code, 2);
  run_test_sql(db, "DROP DATABASE " + database);
}

}  // namespace
