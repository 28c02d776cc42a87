// The PAVE entries of the loaded libnuvlist.so on a list of generated
// pieces (presortgen pieces --stage) in the test database: each entry
// under its plain and its underscore name reaches its own class.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "lists/list_tables.h"
#include "lists/project_db.h"
#include "pave/pave_test_support.h"
#include "tests/support/test_support.h"

namespace {

using pave_entry = int32_t (*)(const char*, const char*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                               const char*, const char*, const char*);
using open_fn = int (*)(const char*, const char*, const char*, const char*);

// One run of a flats entry: the entry, its options, where its lines put
// the counts, and the statement it writes.
struct FlatsEntryCase {
  const char* entry;
  int32_t options;
  std::size_t first_count;  // the large-route field
  const char* statement;    // the statement's form, or "" for none
};

// Both flats entries, without and with carrier sort (option bit 64).
const FlatsEntryCase kFlatsEntryCases[] = {
    {"PAVE_STD_FLTS", 0, 6, "3602R"},
    {"PAVE_STD_FLTS", 64, 6, "3602R"},
    {"PAVE_PER_FLTS", 0, 7, ""},
    {"PAVE_PER_FLTS", 64, 7, ""},
};

class NuvlistPave : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = dlopen((nuvtest::build_dir() + "/deliverables/libnuvlist.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    db_ = nuvtest::test_db_settings();
    spec_ = db_.host + ":" + std::to_string(db_.port);
    database_ = "pave_so_" + std::to_string(getpid());
    // The list is written through the test's own connection.
    ASSERT_EQ(connect_project(spec_.c_str(), db_.user.c_str(), db_.password.c_str(), nullptr), 0);
    ASSERT_EQ(create_project_database(database_), 0);
    ASSERT_EQ(connect_project(spec_.c_str(), db_.user.c_str(), db_.password.c_str(), database_.c_str()), 0);
    ASSERT_EQ(create_stage_table(pave_testing::kTestList), 0);
    // The indexes a list import makes: the write-back finds each row by apk.
    ASSERT_EQ(create_stage_indexes(pave_testing::kTestList), 0);
    ASSERT_NO_FATAL_FAILURE(generate(300));
    nuvtest::write_file(root_.file("config.svc"), "MAILERID=123456\n");
    nuvtest::write_file(root_.file("USPSZONE.122"), "005---999    1\r\n");  // the Periodicals zone chart
    int32_t echo = 0;
    fn<int (*)(const char*, int32_t*)>("NUVInitLog")(root_.file("list.log").c_str(), &echo);
    ASSERT_EQ(fn<open_fn>("NUVPrjOpen")(spec_.c_str(), db_.user.c_str(), db_.password.c_str(), database_.c_str()), 0);
  }
  // Fills the stage table with `count` generated pieces; coded_ counts the
  // ZIP+4-coded ones whose routing code a barcode can carry.
  void generate(int count) {
    ASSERT_EQ(ExecuteProject("DELETE FROM stgi1001", false), 0);
    const nuvtest::program_result generated =
        nuvtest::run_program({PRESORTGEN_PROGRAM, "pieces", "--zips",
                              nuvtest::source_dir() + "/testdata/universe/places/us-zipcodes.csv", "--job",
                              root_.file("job"), "--count", std::to_string(count), "--seed", "7", "--origin", "40003",
                              "--stage", root_.file("stage.tsv")});
    ASSERT_EQ(generated.exit_code, 0) << generated.err;
    ASSERT_EQ(pave_testing::load_stage_file(root_.file("stage.tsv"), pave_testing::kTestList), count);
    coded_ = int32_t(count_of("erc LIKE '***%' AND f25 REGEXP '^[0-9]{5}$' AND f26 REGEXP '^[0-9]{4}$' AND "
                              "(f29='' OR f29 REGEXP '^[0-9]{2}$')"));
  }
  long count_of(const std::string& where) {
    long n = -1;
    EXPECT_EQ(fetch_number("test", ("SELECT count(*) FROM stgi1001 WHERE " + where).c_str(), false, &n), 1);
    return n;
  }
  void TearDown() override {
    (void)ExecuteProject(("DROP DATABASE IF EXISTS " + database_).c_str(), true);
    close_project();
  }
  template <class F>
  F fn(const std::string& name) {
    void* symbol = dlsym(handle_, name.c_str());
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
  }
  int32_t call(const std::string& name, int32_t tray, int32_t options = 0) {
    int32_t list = pave_testing::kTestList;
    return fn<pave_entry>(name)(root_.path().c_str(), origin_.c_str(), &options, &tray, &list, nullptr, nullptr,
                                nullptr, "WHERE erc LIKE '***%'", entry_zip_.c_str(), root_.file("config.svc").c_str());
  }
  std::string log() const { return nuvtest::read_file(root_.file("list.log")); }
  // Runs the case's entry over the stage table and checks its sacks.
  void expect_every_piece_sacked(const FlatsEntryCase& c) {
    const std::string name = std::string(c.entry) + " options " + std::to_string(c.options);
    ASSERT_EQ(ExecuteProject("UPDATE stgi1001 SET f7=''", false), 0);
    ASSERT_EQ(call(c.entry, flats_weight_, c.options), coded_) << name << "\n" << log();
    const auto lines = pave_testing::report_lines(nuvtest::read_file(root_.file("tmp/q_rprt.txt")));
    ASSERT_FALSE(lines.empty()) << name;
    long placed = 0;
    for (const auto& f : lines) {
      ASSERT_EQ(f.size(), 14u) << name;
      placed += pave_testing::line_pieces(f, c.first_count, 6);
      EXPECT_EQ(std::stol(f[c.first_count + 6]), placed) << name << " sack " << f[0];
      // A 3-digit or 3-digit scheme package rides in the sack of its own destination.
      if ((f[1] == "3DG" || f[1] == "3DGS") && (f[2] == "3DG" || f[2] == "3DGS")) {
        EXPECT_EQ(f[4], f[3]) << name << " sack " << f[0];
      }
    }
    EXPECT_EQ(placed, coded_) << name;
    long distinct = -1;
    EXPECT_EQ(fetch_number("test", "SELECT count(DISTINCT left(f7,7)) FROM stgi1001 WHERE f7<>''", false, &distinct),
              1);
    EXPECT_EQ(distinct, coded_) << name;
    const auto labels = pave_testing::report_lines(nuvtest::read_file(root_.file("tmp/labels.txt")));
    EXPECT_EQ(std::to_string(labels.size()), lines.back()[0]) << name << ": one label per sack";
    const std::string statement = nuvtest::read_file(root_.file("tmp/pwiz.dat"));
    if (c.statement[0] != '\0') {
      EXPECT_EQ(statement.rfind(c.statement, 0), 0u) << name << statement;
      EXPECT_NE(statement.find("\t" + std::to_string(coded_) + "\t"), std::string::npos) << name << statement;
    } else {
      EXPECT_TRUE(statement.empty()) << name;
    }
  }

  // Every case of kFlatsEntryCases sacks every piece (with `scheme_sacks`,
  // a 3-digit scheme sack among them), and no piece is lost or package short.
  void expect_flats_entries_sack_every_piece(bool scheme_sacks) {
    for (const FlatsEntryCase& c : kFlatsEntryCases) {
      expect_every_piece_sacked(c);
      if (scheme_sacks) {
        EXPECT_NE(nuvtest::read_file(root_.file("tmp/q_rprt.txt")).find("3DGS"), std::string::npos) << c.entry;
      }
    }
    EXPECT_EQ(log().find("Lost pieces"), std::string::npos);
    EXPECT_EQ(nuvtest::container_errors(log()), "");
  }

  pave_testing::pave_root root_;
  void* handle_ = nullptr;
  nuvtest::test_db db_;
  std::string spec_, database_;
  int32_t coded_ = 0;
  std::string origin_ = "ALBANY NY 12208";
  std::string entry_zip_ = pave_testing::kEntryZip;
  int32_t flats_weight_ = 1250;  // ten-thousandths of a pound
};

TEST_F(NuvlistPave, EachEntryByBothNames) {
  ASSERT_GE(coded_, 200);
  ASSERT_LT(coded_, 500);
  for (const char* prefix : {"", "_"}) {
    // Too few for First-Class: minus the count of ZIP+4-coded rows.
    EXPECT_EQ(call(prefix + std::string("PAVE_FCM_LTRS"), 300), -coded_) << prefix;
    EXPECT_EQ(call(prefix + std::string("PAVE_FCM_FLTS"), 300), -coded_) << prefix;
    // Enough for the other classes: their letters and flats are presorted.
    for (const char* entry : {"PAVE_STD_LTRS", "PAVE_PER_LTRS"}) {
      EXPECT_EQ(call(prefix + std::string(entry), 300), coded_) << prefix << entry << "\n" << log();
    }
    for (const char* entry : {"PAVE_STD_FLTS", "PAVE_PER_FLTS"}) {
      EXPECT_EQ(call(prefix + std::string(entry), 1000), coded_) << prefix << entry << "\n" << log();
    }
  }
  EXPECT_EQ(log().find("Lost pieces"), std::string::npos);
  EXPECT_NE(log().find("00700123456000000000"), std::string::npos);
  EXPECT_NE(log().find("00702123456000000000"), std::string::npos);
  EXPECT_NE(log().find("00704123456000000000"), std::string::npos);
}

TEST_F(NuvlistPave, FirstClassEntriesPresortByBothNames) {
  ASSERT_NO_FATAL_FAILURE(generate(800));
  ASSERT_GE(coded_, 500);
  for (const char* prefix : {"", "_"}) {
    for (const char* entry : {"PAVE_FCM_LTRS", "PAVE_FCM_FLTS"}) {
      const std::string name = prefix + std::string(entry);
      EXPECT_EQ(call(name, 300), coded_) << name << "\n" << log();
      // Every presorted piece has its own sequence; the other rows none.
      EXPECT_EQ(count_of("f7<>''"), coded_) << name;
      long distinct = -1;
      EXPECT_EQ(fetch_number("test", "SELECT count(DISTINCT left(f7,7)) FROM stgi1001 WHERE f7<>''", false, &distinct),
                1);
      EXPECT_EQ(distinct, coded_) << name;
      EXPECT_GT(nuvtest::read_file(root_.file("tmp/q_rprt.txt")).size(), 0u) << name;
    }
  }
  EXPECT_EQ(log().find("Lost pieces"), std::string::npos);
}

// The flats entries of Standard Mail and Periodicals, with and without
// carrier sort (option bit 64), sack every generated piece: lines of 14
// fields whose pieces add up to the running totals, one sequence per
// piece, one label per sack, and the Standard Mail statement counts them.
TEST_F(NuvlistPave, FlatsEntriesSackEveryGeneratedPiece) {
  ASSERT_NO_FATAL_FAILURE(generate(1200));
  nuvtest::write_file(root_.file("config.svc"), "MAILERID=123456\nCLASS=STD_FLTS\nSACK_MAX=40\n");
  expect_flats_entries_sack_every_piece(false);
}

// The same over the tables presortgen makes of the ZIP excerpt, whose
// 3-digit schemes span several prefixes, with 5,000 pieces at a quarter
// pound entered at the list's origin: every package rides in the sack of
// its own scheme and no container or package error is logged. The 100,000-piece runs
// of these classes are too slow for this suite.
TEST_F(NuvlistPave, FlatsSchemePackagesRideInTheirOwnSacks) {
  std::filesystem::remove_all(root_.file("bin"));
  const nuvtest::program_result tables = nuvtest::run_program(
      {PRESORTGEN_PROGRAM, "tables", "--zips", nuvtest::source_dir() + "/testdata/universe/places/us-zipcodes.csv",
       "--root", root_.path()});
  ASSERT_EQ(tables.exit_code, 0) << tables.err;
  ASSERT_NO_FATAL_FAILURE(generate(5000));
  origin_ = "BAGDAD KY 40003";
  entry_zip_ = "40003";
  flats_weight_ = 2500;
  nuvtest::write_file(root_.file("config.svc"), "MAILERID=123456\nCLASS=STD_FLTS\n");
  expect_flats_entries_sack_every_piece(true);
}

}  // namespace
