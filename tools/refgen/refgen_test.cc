// refgen: the universe description, the rows it gives, and the database it
// builds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/word_key.h"
#include "refdata/amsii_schema.h"
#include "refdata/amsii_test_support.h"
#include "tests/support/test_support.h"
#include "tools/refgen/amsii_rows.h"
#include "tools/refgen/amsii_writer.h"
#include "tools/refgen/ews_writer.h"
#include "tools/refgen/name_keys.h"
#include "tools/refgen/refgen_test_support.h"
#include "tools/refgen/universe.h"

namespace {

using refgen_test::bundled_universe;
using refgen_test::rows_of;

// Checks the way from a JSON description to a database in its stages: parse_universe refuses a
// wrong shape, build_amsii_rows refuses what does not resolve and otherwise gives the rows in
// memory, and write_amsii loads those rows into a server. The two tables of bad cases share this
// struct, one table for each of the first two stages. The tests of rows, word keys, phonetics and
// the EWS file need no server. The database tests need one and work on a single database name made
// from the process id, which is dropped after each test. The command tests run the built refgen
// program against that same database.
struct BadCase {
  const char* name;
  const char* json;
  const char* error;  // a part of the error text
};
// These break the shape of the description: a missing member, a wrong type, or members that
// exclude each other. Several entries use the ZIP "1" and are still refused for the other fault,
// because the digits of a ZIP are checked when the rows are built (see ShortZip below).
const BadCase kBadDescriptions[] = {
    {"NotJson", "{", "not a JSON document"},
    {"StateWithoutCode", R"({"states": [{}]})", "universe.states[0]: missing \"code\""},
    {"ZipNotText", R"({"states": [{"code": "NY", "zips": [{"zip": 10001, "city": "X"}]}]})",
     "universe.states[0].zips[0]: \"zip\" must be a text"},
    {"BadFlag", R"({"states": [{"code": "NY", "zips": [{"zip": "10001", "city": "X", "flags": [4]}]}]})",
     "\"flags\" may hold 8 and 32"},
    {"BadKeys", R"({"states": [{"code": "PR", "urbanizations": [{"name": "U", "keys": [1]}]}]})",
     "\"keys\" must be null or two integers"},
    {"AliasWithoutName", R"({"states": [{"code": "NY", "aliases": [{"street": "s", "alias": {}}]}]})",
     "universe.states[0].aliases[0].alias: missing \"name\""},
    {"RangeAndDefault",
     R"({"states": [{"code": "NY", "routes": [{"zip": "1", "ranges": [{"range": "1", "default": true}]}]}]})",
     "universe.states[0].routes[0].ranges[0]: give exactly one of \"range\", \"default\": true or \"name\""},
    {"RangeOfThreeNumbers",
     R"({"states": [{"code": "NY", "streets": [{"id": "s", "zip": "1", "name": "M",
         "ranges": [{"range": ["1", "2", "3"], "addon": "0001"}]}]}]})",
     "\"range\" must be a text or two texts"},
    {"NeitherAddonNorCode",
     R"({"states": [{"code": "NY", "zips": [{"zip": "1", "city": "C", "po_boxes": [{"range": "1"}]}]}]})",
     "universe.states[0].zips[0].po_boxes[0]: give either \"addon\" or \"code\""},
    {"ElotEntryWithoutSequence",
     R"({"states": [{"code": "NY", "elot": [{"zip": "1", "route": "C001", "entries": [{"addon": "0001"}]}]}]})",
     "universe.states[0].elot[0].entries[0]: missing \"sequence\""},
    {"ElotPointsNotNumbers",
     R"({"states": [{"code": "NY", "elot": [{"zip": "1", "route": "C001",
         "entries": [{"addon": "0001", "points": ["1", "2"], "sequence": 1}]}]}]})",
     "\"points\" must be two integers"},
};

// Kept apart from BadReference because these inputs must already fail in parse_universe, while
// those must pass it.
class BadDescription : public testing::TestWithParam<BadCase> {};

TEST_P(BadDescription, IsRefusedWithItsPlace) {
  std::string error;
  EXPECT_FALSE(parse_universe(GetParam().json, error).has_value());
  // The expected text need only occur somewhere in the error, so a case can leave out the place or
  // the words around it.
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// The name of the case becomes part of the test's name, so gtest needs it to be unique in the
// table and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Descriptions, BadDescription, testing::ValuesIn(kBadDescriptions),
                         [](const auto& i) { return std::string(i.param.name); });

// These are well formed, so the parser accepts them and the fault shows when names, ids and ZIPs
// are resolved. An entry carries the valid context it needs to reach its own fault: ShortZip
// defines city C, as an unknown city is a fault too. The route number 2048 is one more than 0x7FF,
// the mask with which blocks_of in the support header reads an RR number.
const BadCase kBadReferences[] = {
    {"UnknownState", R"({"states": [{"code": "XX"}]})", "unknown state code XX"},
    {"StateTwice", R"({"states": [{"code": "NY"}, {"code": "NY"}]})", "state NY described twice"},
    {"UnknownCity", R"({"states": [{"code": "NY", "zips": [{"zip": "10001", "city": "X"}]}]})", "unknown city X"},
    {"ShortZip", R"({"states": [{"code": "NY", "cities": [{"name": "C"}], "zips": [{"zip": "1001", "city": "C"}]}]})",
     "\"1001\" is not a 5-digit ZIP"},
    {"StreetInAnotherZip",
     R"({"states": [{"code": "NY", "streets": [{"id": "s", "zip": "10001", "name": "MAIN"}]}]})",
     "ZIP 10001 is not a ZIP of NY"},
    {"UnknownSuffix",
     R"({"states": [{"code": "NY", "cities": [{"name": "C"}], "zips": [{"zip": "10001", "city": "C"}],
         "streets": [{"id": "s", "zip": "10001", "name": "MAIN", "suffix": "XYZ"}]}]})",
     "unknown suffix XYZ"},
    {"UnknownDirectional",
     R"({"states": [{"code": "NY", "cities": [{"name": "C"}], "zips": [{"zip": "10001", "city": "C"}],
         "streets": [{"id": "s", "zip": "10001", "name": "MAIN", "predir": "NN"}]}]})",
     "unknown directional NN"},
    {"UnknownStreetId",
     R"({"states": [{"code": "NY", "highrises": [{"street": "nowhere"}]}]})", "unknown street id nowhere"},
    {"UniqueRowOfANormalZip",
     R"({"states": [{"code": "NY", "cities": [{"name": "C"}], "zips": [{"zip": "10001", "city": "C"}],
         "unique_rows": [{"zip": "10001", "addon_low": "0001", "addon_high": "0001"}]}]})",
     "ZIP 10001 is not a unique ZIP"},
    {"RuralRouteTooLarge",
     R"({"states": [{"code": "NY", "cities": [{"name": "C"}], "zips": [{"zip": "10001", "city": "C"}],
         "routes": [{"zip": "10001", "number": 2048}]}]})",
     "route number out of range"},
};

class BadReference : public testing::TestWithParam<BadCase> {};

TEST_P(BadReference, IsRefusedWithItsPlace) {
  std::string error;
  const std::optional<universe> u = parse_universe(GetParam().json, error);
  // An assertion and not an expectation, since *u is read next. A case that stops here belongs in
  // kBadDescriptions.
  ASSERT_TRUE(u.has_value()) << error;
  EXPECT_FALSE(build_amsii_rows(*u, "0125", error).has_value());
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(References, BadReference, testing::ValuesIn(kBadReferences),
                         [](const auto& i) { return std::string(i.param.name); });

// Derives the expected table names from the schema: a national table once under its own name, any
// other once per state key with the key as suffix, so zp5 gives zp5_0, zp5_1, zp5_10 and zp5_42.
TEST(AmsiiRows, EveryTableOfTheSchemaForEveryState) {
  const amsii_rows rows = rows_of(bundled_universe());
  EXPECT_EQ(rows.state_keys, (std::vector<int>{0, 1, 10, 42}));
  std::set<std::string> built;
  // insert reports in second whether the name was new. A table built twice fails here, which the
  // comparison of the two sets could not show.
  for (const table_rows& t : rows.tables) EXPECT_TRUE(built.insert(t.table).second) << t.table;
  std::set<std::string> expected;
  for (const amsii_table_def& t : amsii_tables()) {
    if (t.scope == table_scope::national) {
      expected.insert(t.name);
    } else {
      for (const int key : rows.state_keys) expected.insert(std::string(t.name) + "_" + std::to_string(key));
    }
  }
  // Equality finds both a table of the schema that was not built and a built one the schema does
  // not have.
  EXPECT_EQ(built, expected);
}

// The value of a column in a row of a table.
sql_value cell(const amsii_rows& rows, const std::string& table, size_t row, const std::string& column) {
  const table_rows* t = find_table(rows, table);
  // An EXPECT, because a fatal gtest assertion returns nothing and does not compile in a function
  // that returns a value. The guard on the next line then leaves before the null pointer is used.
  EXPECT_NE(t, nullptr) << table;
  // A row past the end gives a default value and records no failure, so two cells that are both
  // missing compare equal.
  if (t == nullptr || row >= t->rows.size()) return {};
  for (size_t c = 0; c < t->columns.size(); ++c) {
    if (t->columns[c] == column) return t->rows[row][c];
  }
  // Reached when no column name matched, so a misspelt column fails the test and does not pass as
  // a null.
  ADD_FAILURE() << table << " has no column " << column;
  return {};
}

// The expected values are tied to the order of the bundled universe: rows keep the order of the
// description and keys count from 1. An entry inserted before a checked one shifts row indexes and
// keys here. ZIPs are held as numbers, so 00501 reads 501.
TEST(AmsiiRows, KeysFollowTheOrderOfTheDescription) {
  const amsii_rows rows = rows_of(bundled_universe());
  // zp5_0: 00501 first, with key 1, HOLTSVILLE (the third city), unique.
  EXPECT_EQ(cell(rows, "zp5_0", 0, "zp5"), sql_value::of(501));
  EXPECT_EQ(cell(rows, "zp5_0", 0, "apz"), sql_value::of(1));
  EXPECT_EQ(cell(rows, "zp5_0", 0, "apc"), sql_value::of(3));
  EXPECT_EQ(cell(rows, "zp5_0", 0, "svc"), sql_value::of(kZp5Unique));
  // 10001: streets, firms and general delivery on route 90.
  EXPECT_EQ(cell(rows, "zp5_0", 3, "svc"), sql_value::of(kZp5Streets | kZp5Firms | kZp5GeneralDelivery));
  EXPECT_EQ(cell(rows, "zp5_0", 3, "grt"), sql_value::of(90));
  // BUFFALO and WEST SENECA share a city group; W SENECA is the abbreviation.
  EXPECT_EQ(cell(rows, "cty_0", 5, "apg"), cell(rows, "cty_0", 6, "apg"));
  EXPECT_NE(cell(rows, "cty_0", 6, "abr"), sql_value::null_value());
  // W 34TH ST: suffix ST (the 11th suffix), pre-directional W.
  EXPECT_EQ(cell(rows, "str_0", 0, "sfx"), sql_value::of(11));
  EXPECT_EQ(cell(rows, "str_0", 0, "sdr"), sql_value::of(0x80));
  // A street without a directional has NULL in sdr, not 0.
  EXPECT_EQ(cell(rows, "str_0", 2, "sdr"), sql_value::null_value());  // BROADWAY
  // The abbreviation KNICKRBCKR and its full name one apn later, kind 24.
  EXPECT_EQ(cell(rows, "npc_0", 2, "apn"), sql_value::of(2));
  EXPECT_EQ(cell(rows, "npc_0", 3, "apn"), sql_value::of(3));
  // svc joins the kind of the name and the mailing name flag in one number, so both must be there.
  EXPECT_EQ(cell(rows, "npc_0", 3, "svc"), sql_value::of(kNpcFullNameKind | kNpcMailingName));
  // RR 5 with bit 15, HC 2 without.
  EXPECT_EQ(cell(rows, "rhc_0", 0, "rnm"), sql_value::of(0x8005));
  // 0x8005 above is 0x8000 | 5, while an HC number is stored plain. Bit 15 therefore tells RR 5
  // from HC 5, which would otherwise share a value.
  EXPECT_EQ(cell(rows, "rhc_0", 1, "rnm"), sql_value::of(2));
  // The urbanization without keys.
  EXPECT_EQ(cell(rows, "urb", 2, "key1"), sql_value::null_value());
  EXPECT_EQ(cell(rows, "qezub", 0, "version"), sql_value::of(std::string("0125")));
}

// Two rows may agree in street name (pnm) and ZIP (apz) as long as the urbanization key (apu)
// differs. Merging streets by name and ZIP would lose one of them.
TEST(AmsiiRows, TheSameStreetInTwoUrbanizations) {
  const amsii_rows rows = rows_of(bundled_universe());
  const table_rows* str = find_table(rows, "str_1");
  ASSERT_NE(str, nullptr);
  // cell returns the same default for two missing rows, so without this count the two equalities
  // below could hold on a table with no rows.
  ASSERT_GE(str->rows.size(), 2u);
  EXPECT_EQ(cell(rows, "str_1", 0, "pnm"), cell(rows, "str_1", 1, "pnm"));
  EXPECT_EQ(cell(rows, "str_1", 0, "apz"), cell(rows, "str_1", 1, "apz"));
  EXPECT_NE(cell(rows, "str_1", 0, "apu"), cell(rows, "str_1", 1, "apu"));
}

// A key of nullopt means the name must not have that key. The keys of words come from
// fcmn_word_key itself, so the cases test which words are chosen and in what order, not how a
// single word is hashed.
struct KeyCase {
  const char* name;
  const char* text;
  std::optional<int16_t> key1, key2;
};
// A number gives its negative value and takes key1 wherever it stands: 31ST gives -31, and CALLE 1
// gives -1 with CALLE second. Of MARTIN and LUTHER, equally long, the later comes first, and the
// shorter KING and JR get no key. BOB BOB yields one key, since the second would equal the first.
const KeyCase kKeyCases[] = {
    {"OneWord", "BROADWAY", fcmn_word_key("BROADWAY", 0), std::nullopt},
    {"NumberBeforeShortWord", "31ST ST", -31, fcmn_word_key("ST", 0)},
    {"LaterLongWordFirst", "MARTIN LUTHER KING JR", fcmn_word_key("LUTHER", 0), fcmn_word_key("MARTIN", 0)},
    {"NumberAfterPrefix", "CALLE 1", -1, fcmn_word_key("CALLE", 0)},
    {"EqualKeysCountOnce", "BOB BOB", fcmn_word_key("BOB", 0), std::nullopt},
    {"NoKeyedWord", "#", std::nullopt, std::nullopt},
};

class WordKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(WordKeys, ChooseTheWordsTheSearchesKeyFirst) {
  const name_word_keys k = word_keys_of(GetParam().text);
  // Comparing optionals also checks absence: a key found where nullopt is expected fails.
  EXPECT_EQ(k.key1, GetParam().key1);
  EXPECT_EQ(k.key2, GetParam().key2);
}

INSTANTIATE_TEST_SUITE_P(Names, WordKeys, testing::ValuesIn(kKeyCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Phonetics, AreTheKeysOfTheWholeName) {
  // SMITH: primary SM0, alternate XMT.
  const name_phonetics p = phonetics_of("SMITH");
  EXPECT_EQ(p.sx1, 0x18E00000u);
  EXPECT_EQ(p.sx2, 0xD8C00000u);
  // The blank does not count: the name is coded as one run of letters, so a name written with or
  // without it gets the same key.
  EXPECT_EQ(phonetics_of("MAIN ST").sx1, phonetics_of("MAINST").sx1);
}

// The file consists of records of 89 bytes, the header first, with no separate count of streets in
// what is checked here.
TEST(EwsWriter, WritesAHeaderAndOneRecordPerStreet) {
  nuvtest::temp_dir dir;
  universe u;
  u.ews_description = "TEST";
  u.ews = {{"78702", "N", "NEWCOMB", "LN", "W"}};
  std::string error;
  ASSERT_TRUE(write_ews_file(u, dir.file("USPS.EWS"), error)) << error;
  const std::string data = nuvtest::read_file(dir.file("USPS.EWS"));
  // One header and one street make 178 bytes.
  ASSERT_EQ(data.size(), 2u * 89);
  EXPECT_EQ(data.substr(0, 5), "CTEST");
  // The second record starts at byte 89. Its fields are padded with blanks: 5 for the ZIP, 2 for
  // the pre-directional, 28 for the name, 4 for the suffix and 2 for the post-directional, 41 in
  // all.
  EXPECT_EQ(data.substr(89, 41), "78702N NEWCOMB                     LN  W ");
  // 29 characters are one more than the name field holds. The writer must refuse the street, not
  // cut the name.
  u.ews[0].name = std::string(29, 'X');
  EXPECT_FALSE(write_ews_file(u, dir.file("USPS.EWS"), error));
  EXPECT_NE(error.find("longer than 28"), std::string::npos);
}

// Database builds.
class RefgenDatabase : public testing::Test {
 protected:
  // gtest runs this after a failed assertion too, so the next test does not meet the database of
  // this one. IF EXISTS is needed because a test may end without having created it.
  void TearDown() override { sql("DROP DATABASE IF EXISTS " + name_); }
  db_target target() const {
    const nuvtest::test_db db = nuvtest::test_db_settings();
    return db_target{db.host, db.port, db.user, db.password, name_};
  }
  // Runs a statement; returns its rows as TAB/LF text.
  std::string sql(const std::string& statement) {
    std::string rows;
    const std::string error = amsii_test::admin_sql(statement, &rows);
    // The failure is recorded but the test goes on, and the caller gets whatever rows were read.
    if (!error.empty()) ADD_FAILURE() << statement << ": " << error;
    return rows;
  }
  // A database refgen did not build: an AMS-II data version table with a
  // row (version 0724).
  void make_foreign_database() {
    sql("CREATE DATABASE " + name_);
    sql("CREATE TABLE " + name_ + ".qezub (version CHAR(4))");
    sql("INSERT INTO " + name_ + ".qezub VALUES ('0724')");
  }
  // Every table's definition and checksum.
  std::string fingerprint() {
    std::string out;
    // The server's own list of tables is used, so a table that is extra or missing changes the
    // fingerprint as well.
    std::istringstream tables(sql("SHOW TABLES FROM " + name_));
    std::string table;
    while (std::getline(tables, table)) {
      // A row of sql ends with a TAB before its LF. getline removes the LF, and the cut at the TAB
      // leaves the bare name for the statements below.
      table = table.substr(0, table.find('\t'));
      out += sql("SHOW CREATE TABLE " + name_ + "." + table);
      out += sql("CHECKSUM TABLE " + name_ + "." + table);
      out += sql("SELECT COUNT(*) FROM " + name_ + "." + table);
    }
    return out;
  }
  // The process id keeps test processes that run at the same time on one server apart.
  std::string name_ = "refgen_t" + std::to_string(getpid());
};

TEST_F(RefgenDatabase, BuildsFromScratchAndTwiceGivesIdenticalTables) {
  // A run that was killed before its TearDown can have left a database of this name.
  sql("DROP DATABASE IF EXISTS " + name_);
  const amsii_rows rows = rows_of(bundled_universe());
  std::string error;
  ASSERT_TRUE(write_amsii(rows, target(), reader_account{}, error)) << error;
  const std::string first = fingerprint();
  // Shows that the fingerprint has content, since two empty texts would also compare equal below.
  EXPECT_NE(first.find("zp5_42"), std::string::npos);
  EXPECT_EQ(sql("SELECT version FROM " + name_ + ".qezub"), "0125\t\n");
  // Nothing is dropped in between, so this replaces the database of the first call. The rows are
  // built anew, so a difference in building them would show as well as one in writing them.
  ASSERT_TRUE(write_amsii(rows_of(bundled_universe()), target(), reader_account{}, error)) << error;
  EXPECT_EQ(fingerprint(), first);
}

TEST_F(RefgenDatabase, SetsUpAnAccountThatReadsTheData) {
  std::string error;
  // Accounts belong to the whole server, so the name carries the process id like the database
  // does.
  const reader_account reader{"refgen_reader" + std::to_string(getpid()), "r3ader-pw", "%"};
  ASSERT_TRUE(write_amsii(rows_of(bundled_universe()), target(), reader, error)) << error;
  const std::string grants = sql("SHOW GRANTS FOR '" + reader.user + "'@'%'");
  EXPECT_NE(grants.find("GRANT SELECT ON `" + name_ + "`.*"), std::string::npos);
  // The server creates and writes its PS Form 3553 table.
  EXPECT_NE(grants.find("GRANT INSERT, UPDATE, CREATE ON `" + name_ + "`.`ps3553`"), std::string::npos) << grants;
  // Dropping the database in TearDown does not remove the account.
  sql("DROP USER '" + reader.user + "'@'%'");
}

TEST_F(RefgenDatabase, RefusesADatabaseItDidNotBuildAndLeavesItAsItIs) {
  make_foreign_database();
  std::string error;
  // Starts as the opposite of what is expected, so the call has to set it.
  bool refused = false;
  EXPECT_FALSE(write_amsii(rows_of(bundled_universe()), target(), reader_account{}, error, &refused));
  EXPECT_TRUE(refused);
  EXPECT_NE(error.find("the database " + name_ + " exists and refgen did not build it"), std::string::npos) << error;
  // The list must be exactly qezub: neither a marker nor a data table may have been added before
  // the refusal.
  EXPECT_EQ(sql("SHOW TABLES FROM " + name_), "qezub\t\n");
  EXPECT_EQ(sql("SELECT version FROM " + name_ + ".qezub"), "0724\t\n");
}

TEST_F(RefgenDatabase, MarksTheDatabasesItBuilds) {
  std::string error;
  // Starts as true, so a successful call has to clear it.
  bool refused = true;
  ASSERT_TRUE(write_amsii(rows_of(bundled_universe()), target(), reader_account{}, error, &refused)) << error;
  EXPECT_FALSE(refused);
  // The marker is what a foreign database lacks: make_foreign_database has a qezub with a version
  // and is refused all the same.
  EXPECT_EQ(sql("SELECT COUNT(*) FROM " + name_ + "." + kRefgenMarkerTable), "1\t\n");
}

// The command line: the database it builds must be named, and only one it
// built itself is replaced.
struct CommandCase {
  const char* name;
  // What stands under the name before the run: nothing, the result of make_foreign_database, or a
  // database that write_amsii built in the same test.
  enum class existing { none, foreign, own } before;
  bool name_database;  // pass --database
  int exit_code;
  const char* message;  // a part of standard error; "" for none
};
const CommandCase kCommandCases[] = {
    {"WithoutDatabaseOption", CommandCase::existing::foreign, false, 2, "no --database"},
    {"OnADatabaseItDidNotBuild", CommandCase::existing::foreign, true, 2, "refgen did not build it"},
    {"OnANewDatabase", CommandCase::existing::none, true, 0, ""},
    {"OnADatabaseItBuilt", CommandCase::existing::own, true, 0, ""},
};

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test.
// TestWithParam would bring in a second testing::Test base.
class RefgenCommand : public RefgenDatabase, public testing::WithParamInterface<CommandCase> {};

TEST_P(RefgenCommand, ReplacesOnlyADatabaseItBuilt) {
  const CommandCase& c = GetParam();
  if (c.before == CommandCase::existing::foreign) {
    make_foreign_database();
  } else if (c.before == CommandCase::existing::own) {
    std::string error;
    ASSERT_TRUE(write_amsii(rows_of(bundled_universe()), target(), reader_account{}, error)) << error;
    // Empties the version table, so the version read at the end can come only from the run of the
    // program. It also shows that refgen knows its own database by something other than this row.
    sql("DELETE FROM " + name_ + ".qezub");
  }
  const db_target t = target();
  // The program gets the password through this variable, as the argument list below does not carry
  // it.
  const nuvtest::scoped_env password("NUV_REFGEN_PASSWORD", t.password);
  std::vector<std::string> argv = {nuvtest::build_dir() + "/tools/refgen/refgen",
                                   "--universe", nuvtest::test_universe_file(),
                                   "--version", refgen_test::kVersion,
                                   "--host", t.host,
                                   "--port", std::to_string(t.port),
                                   "--user", t.user};
  if (c.name_database) argv.insert(argv.end(), {"--database", name_});
  const nuvtest::program_result r = nuvtest::run_program(argv);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  // An empty message is found at position 0 of any text, so the successful cases put no condition
  // on standard error.
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  // Both foreign cases must leave the database as it was, whether the run stopped for the missing
  // option or for the missing marker.
  if (c.before == CommandCase::existing::foreign) {
    if (c.name_database) {
      // The program can name the database only when it was given one, so the case without the
      // option is left out.
      EXPECT_NE(r.err.find(name_), std::string::npos) << r.err;
    }
    EXPECT_EQ(sql("SHOW TABLES FROM " + name_), "qezub\t\n");
    EXPECT_EQ(sql("SELECT version FROM " + name_ + ".qezub"), "0724\t\n");
  } else {
    EXPECT_EQ(sql("SELECT version FROM " + name_ + ".qezub"), std::string(refgen_test::kVersion) + "\t\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefgenCommand, testing::ValuesIn(kCommandCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(RefgenDatabase, RefusesADatabaseNameThatIsNoIdentifier) {
  db_target t = target();
  // Names are joined into SQL text, where this one would end a statement and begin another. It
  // must be refused by the check of the name, with that check's error, before it is used in a
  // statement.
  t.database = "usa; DROP DATABASE mysql";
  std::string error;
  EXPECT_FALSE(write_amsii(rows_of(bundled_universe()), t, reader_account{}, error));
  EXPECT_NE(error.find("not a database name"), std::string::npos);
}

}  // namespace
