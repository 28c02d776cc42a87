// Load files and the bulk load: the escapes, the counts, and loads that
// must fail.
#include "tools/refgen/load_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "refdata/amsii_test_support.h"
#include "tests/support/test_support.h"
#include "tools/refgen/amsii_writer.h"

namespace {

struct ValueCase {
  const char* name;
  sql_value value;
  const char* written;
};
// Null and TextN differ only by the backslash, and EmptyText must stay distinct from NULL. The
// apostrophe in the Backslash case is left alone, as the load statement names no enclosing
// character.
const ValueCase kValues[] = {
    {"Null", sql_value::null_value(), "\\N"},
    {"Number", sql_value::of(int64_t{-42}), "-42"},
    {"PlainText", sql_value::of(std::string("MAIN ST")), "MAIN ST"},
    {"Tab", sql_value::of(std::string("A\tB")), "A\\tB"},
    {"LineFeed", sql_value::of(std::string("A\nB")), "A\\nB"},
    {"Backslash", sql_value::of(std::string("O'BRIEN \\ SONS")), "O'BRIEN \\\\ SONS"},
    {"TextN", sql_value::of(std::string("N")), "N"},
    {"EmptyText", sql_value::of(std::string()), ""},
};

class LoadValue : public testing::TestWithParam<ValueCase> {};

TEST_P(LoadValue, IsWrittenEscaped) {
  std::string out;
  append_load_value(out, GetParam().value);
  EXPECT_EQ(out, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Values, LoadValue, testing::ValuesIn(kValues),
                         [](const auto& i) { return std::string(i.param.name); });

// A connection to a fresh database of the test server.
class BulkLoad : public testing::Test {
 protected:
  // The order matters: the database is created over the admin connection because the connect below
  // selects it, and the local-infile handler is set before connecting.
  void SetUp() override {
    ASSERT_EQ(amsii_test::admin_sql("CREATE DATABASE " + name_), "");
    const nuvtest::test_db db = nuvtest::test_db_settings();
    conn_.reset(mysql_init(nullptr));
    // Forces TCP, since the client library would otherwise use a Unix socket for the host
    // "localhost" and ignore the port.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(conn_.get(), MYSQL_OPT_PROTOCOL, &protocol);
    allow_load_files(conn_.get());
    ASSERT_NE(mysql_real_connect(conn_.get(), db.host.c_str(), db.user.c_str(), db.password.c_str(), name_.c_str(),
                                 db.port, nullptr, 0),
              nullptr);
    // MyISAM and the non-unique key on nam give DISABLE KEYS and ENABLE KEYS something to act on.
    // The 28 characters of nam are the limit that the ValueCut cases exceed by one.
    ASSERT_EQ(mysql_query(conn_.get(), "CREATE TABLE cnm (cnm INT NOT NULL, nam VARCHAR(28) NOT NULL, KEY (nam)) "
                                       "ENGINE=MyISAM DEFAULT CHARSET=latin1"),
              0);
  }
  // IF EXISTS keeps the cleanup quiet when SetUp failed before the database was created.
  void TearDown() override { amsii_test::admin_sql("DROP DATABASE IF EXISTS " + name_); }
  table_rows cnm(std::vector<std::vector<sql_value>> rows) const {
    return table_rows{"cnm", "cnm", -1, {"cnm", "nam"}, std::move(rows)};
  }
  // Reads over the admin connection, apart from the one that loaded. Each column in the text is
  // followed by a TAB, the last one too, hence the "\t\n" in expected results.
  std::string rows_of_table() {
    std::string rows;
    EXPECT_EQ(amsii_test::admin_sql("SELECT cnm, nam FROM " + name_ + ".cnm ORDER BY cnm", &rows), "");
    return rows;
  }

  std::string name_ = amsii_test::unique_database_name();
  nuvtest::temp_dir dir_;
  std::unique_ptr<MYSQL, void (*)(MYSQL*)> conn_{nullptr, mysql_close};
};

TEST_F(BulkLoad, LoadsEveryRowWithItsEscapes) {
  const table_rows t = cnm({{sql_value::of(int64_t{1}), sql_value::of(std::string("A\tB\\C"))},
                            {sql_value::of(int64_t{2}), sql_value::of(std::string("LINCOLN'S NEW SALEM"))}});
  std::string error;
  ASSERT_TRUE(write_load_file(t, dir_.path(), error)) << error;
  // The file holds the escapes as two characters each, while the table read below holds the raw
  // tab and the single backslash.
  EXPECT_EQ(nuvtest::read_file(dir_.file("cnm.tsv")), "1\tA\\tB\\\\C\n2\tLINCOLN'S NEW SALEM\n");
  table_load load;
  ASSERT_TRUE(load_table(conn_.get(), load_file_of(t), dir_.path(), error, &load)) << error;
  EXPECT_EQ(load.rows, 2);
  EXPECT_EQ(rows_of_table(), "1\tA\tB\\C\t\n2\tLINCOLN'S NEW SALEM\t\n");
}

struct FailedLoadCase {
  const char* name;
  std::string file;  // the load file's text
  const char* error;
};
// Each file is loaded against a description of two rows. The expected text "table cnm: the load"
// fits both "the load failed" and "the load gave ... warnings", so a case passes whether the
// server refuses or warns. FewerLines gives no warning and is caught by the affected rows, 1
// against 2.
const FailedLoadCase kFailedLoads[] = {
    // The server refuses a cut in its first row and warns of one in a later row.
    {"ValueCut", "1\tA\n2\t" + std::string(29, 'X') + "\n", "table cnm: the load"},
    {"ValueCutInTheFirstRow", "1\t" + std::string(29, 'X') + "\n2\tB\n", "table cnm: the load"},
    {"ValueConverted", "1\tA\nx2\tB\n", "table cnm: the load"},
    {"NullInANotNullColumn", "1\tA\n2\t\\N\n", "table cnm: the load"},
    {"FewerLines", "1\tA\n", "table cnm: loaded 1 rows of 2"},
};

class FailedLoad : public BulkLoad, public testing::WithParamInterface<FailedLoadCase> {};

TEST_P(FailedLoad, FailsNamingTheTable) {
  const table_rows t = cnm({{sql_value::of(int64_t{1}), sql_value::of(std::string("A"))},
                            {sql_value::of(int64_t{2}), sql_value::of(std::string("B"))}});
  // Written by hand instead of through write_load_file, so that the file can disagree with the
  // rows that load_file_of describes.
  nuvtest::write_file(dir_.file("cnm.tsv"), GetParam().file);
  std::string error;
  // A null load is allowed; load_table then skips the statistics.
  EXPECT_FALSE(load_table(conn_.get(), load_file_of(t), dir_.path(), error, nullptr));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// The case name becomes part of the test name, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Loads, FailedLoad, testing::ValuesIn(kFailedLoads),
                         [](const auto& i) { return std::string(i.param.name); });

// The server may ask for any file; the handler sends only the load file.
TEST_F(BulkLoad, TheConnectionRefusesAnyOtherFile) {
  nuvtest::write_file(dir_.file("other.tsv"), "9\tSECRET\n");
  const std::string sql = "LOAD DATA LOCAL INFILE '" + dir_.file("other.tsv") + "' INTO TABLE cnm";
  // Sent directly, not through load_table, so no path is admitted at this moment and the handler
  // refuses whatever file is asked for.
  EXPECT_NE(mysql_query(conn_.get(), sql.c_str()), 0);
  EXPECT_NE(std::string(mysql_error(conn_.get())).find("refused to send a file other than the table's load file"),
            std::string::npos)
      << mysql_error(conn_.get());
  // The refusal must also leave nothing behind: no row of the other file may have reached the
  // table.
  EXPECT_EQ(rows_of_table(), "");
}

}  // namespace
