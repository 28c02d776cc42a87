// Statements of the lookups: texts escaped (null ones empty), key lists
// checked, patterns kept, ZIP selections written only from keys, long
// statements refused; and names holding quotes, backslashes and percent
// signs finding exactly their rows on the database.
#include "refdata/lookup_sql.h"

#include <gtest/gtest.h>

#include <string>

#include "refdata/amsii_connect.h"
#include "refdata/browse_services.h"
#include "refdata/city_by_name.h"
#include "refdata/lookup_test_support.h"

namespace {

struct KeyListCase {
  const char* text;
  bool valid;
};
// The cases sit on the limits: ten digits pass and eleven fail, and an empty key is tried in the
// middle, at the end and at the start.
const KeyListCase kKeyLists[] = {
    {"7", true},     {"1,22,333", true}, {"0", true},   {"1234567890", true}, {"", false},   {"12345678901", false},
    {"1,,2", false}, {"1,", false},      {",1", false}, {"1 ,2", false},      {"-1", false}, {"1;DROP", false},
    {"1)", false},
};

TEST(SqlText, KeyListsAreDecimalKeysJoinedByCommas) {
  for (const KeyListCase& c : kKeyLists) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sql_is_key_list(c.text), c.valid);
  }
}

// Without a connection, literals are escaped by the layer's own rule.
class Statement : public testing::Test {
 protected:
  Statement() { NUVLogInit(dir_.file("sql.log").c_str(), "sql_test", 0); }
  // The destructor body runs before dir_ is destroyed, so the logger is set up anew while the
  // directory object still exists.
  ~Statement() override { NUVLogInit("", "", 0); }
  std::string log() const { return nuvtest::read_file(dir_.file("sql.log")); }
  nuvtest::temp_dir dir_;
};

// Typed as a pointer so that it takes the same sql_text constructor as a caller's null char
// pointer.
const char* const kNoText = nullptr;

struct TextCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*build)(sql_statement&);
  const char* sql;
};
// Expected texts carry C++ escaping on top of the SQL escaping. The eight backslashes in the
// pattern case are four in the statement; the SQL literal reduces them to two, and LIKE reads
// those as one.
const TextCase kTexts[] = {
    {"QuoteAndBackslashEscaped", [](sql_statement& s) { s.literal("O'BR\\IEN"); }, "'O\\'BR\\\\IEN'"},
    {"ControlCharactersDropped", [](sql_statement& s) { s.literal("A\tB\r\nC"); }, "'ABC'"},
    {"EqualityForAName", [](sql_statement& s) { s.name_condition("nam", "MAIN"); }, "nam = 'MAIN'"},
    {"LikeForAPercent", [](sql_statement& s) { s.name_condition("nam", "MA%"); }, "nam LIKE 'MA%'"},
    {"LikeForAnUnderscore", [](sql_statement& s) { s.name_condition("nam", "M_IN"); }, "nam LIKE 'M_IN'"},
    {"PatternBackslashStandsForItself", [](sql_statement& s) { s.like_literal("A\\B%"); }, "'A\\\\\\\\B%'"},
    {"BeginsWithTakesWildcardsLiterally", [](sql_statement& s) { s.begins_with("5%_"); }, "'5\\\\%\\\\_%'"},
    {"ContainsText", [](sql_statement& s) { s.like_text("LAS", true, true); }, "'%LAS%'"},
    {"EndsWithText", [](sql_statement& s) { s.like_text("RITA", true, false); }, "'%RITA'"},
    {"OneKey", [](sql_statement& s) { s.key_condition("apz", "7"); }, "apz=7"},
    {"SeveralKeys", [](sql_statement& s) { s.key_condition("apz", "7,8"); }, "apz IN (7,8)"},
    {"ExcludedKeys", [](sql_statement& s) { s.key_exclusion("aps", "3,4"); }, "aps NOT IN (3,4)"},
    {"NothingExcluded", [](sql_statement& s) { s.key_exclusion("aps", ""); }, "1=1"},
    {"NullKey", [](sql_statement& s) { s.key_or_null("sfx", -1); }, "sfx IS NULL"},
    {"Key", [](sql_statement& s) { s.key_or_null("sfx", 11); }, "sfx=11"},
    // A null text pointer is the empty text.
    {"NullLiteral", [](sql_statement& s) { s.literal(kNoText); }, "''"},
    {"NullPattern", [](sql_statement& s) { s.like_literal(kNoText); }, "''"},
    {"NullPrefix", [](sql_statement& s) { s.begins_with(kNoText); }, "'%'"},
    {"NullName", [](sql_statement& s) { s.name_condition("nam", kNoText); }, "nam = ''"},
    {"NullExclusion", [](sql_statement& s) { s.key_exclusion("aps", kNoText); }, "1=1"},
    // Urbanization conditions that add nothing.
    {"NoUrbanizationCondition", [](sql_statement& s) { s.add("1=1").urbanization({}); }, "1=1"},
    {"OutsideNoUrbanization",
     [](sql_statement& s) {
       // Only the kind is set and the keys stay empty, so nothing is excluded and no condition may
       // appear.
       urbanization_condition c;
       c.which = urbanization_condition::kind::outside;
       s.add("1=1").urbanization(c);
     },
     "1=1"},
};

class StatementText : public Statement, public testing::WithParamInterface<TextCase> {};

TEST_P(StatementText, IsBuiltSafely) {
  sql_statement s;
  GetParam().build(s);
  // Asserted, not just expected, because comparing the text means nothing once finish has refused
  // and emptied the buffer.
  ASSERT_EQ(s.finish("fx()"), kSqlReady) << log();
  EXPECT_STREQ(s.text(), GetParam().sql);
}

// The case names become test names, so they must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Texts, StatementText, testing::ValuesIn(kTexts),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Statement, AnEmptyKeyListMatchesNothingAndRunsNot) {
  sql_statement s;
  s.add("SELECT apz FROM zp5_0 WHERE ").key_condition("apc", "");
  // finish is called here and again inside sql_count and sql_fetch; this works because it leaves
  // the flags as they are.
  EXPECT_EQ(s.finish("fx()"), kSqlNothing);
  // No connection: a statement that ran would fail and log.
  EXPECT_EQ(sql_count(s, "fx()", nullptr), 0);
  // No outcome of sql_fetch for this statement yields -9, so the later check proves that count was
  // really written. The null buffer makes the thread's rows buffer hold the empty text.
  int count = -9;
  EXPECT_STREQ(sql_fetch(s, "fx()", &count, nullptr, 0), "");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(log().find("ERROR"), std::string::npos) << log();
}

TEST_F(Statement, ANullKeyListMatchesNothing) {
  sql_statement s;
  s.add("SELECT apz FROM zp5_0 WHERE ").key_condition("apc", kNoText);
  EXPECT_EQ(s.finish("fx()"), kSqlNothing);
}

TEST_F(Statement, WithinNoUrbanizationMatchesNothing) {
  urbanization_condition c;
  // The keys are left empty. Unlike the "outside" case, which then adds nothing, "within" must
  // rule out every row.
  c.which = urbanization_condition::kind::within;
  sql_statement s;
  s.add("SELECT aps FROM str_0 WHERE apz=4").urbanization(c);
  EXPECT_EQ(s.finish("fx()"), kSqlNothing);
}

// The ZIP selections of the street searches as their WHERE clauses; a
// selection refused by its setter, or empty, matches nothing.
struct ZipAreaCase {
  const char* name;
  bool (*select)(zip_selection&);
  // What the setter returns. It is separate from sql because an accepted selection can be empty
  // too, as with an empty comma list.
  bool accepted;
  const char* sql;  // null: the statement matches nothing
};
// A list of one key keeps the IN form, while select_zip gives "=". The pair 2147483647 and
// 2147483648 marks the edge of an int: sql_is_key_list would pass both by their length, so the
// setter has to check the range.
const ZipAreaCase kZipAreas[] = {
    {"OneZip", [](zip_selection& z) { return z.select_zip(4); }, true, "WHERE apz=4"},
    {"ZipKeys",
     [](zip_selection& z) {
       const int keys[] = {4, 5, 12};
       return z.select_zip_keys(keys);
     },
     true, "WHERE apz IN (4,5,12)"},
    {"ACommaList", [](zip_selection& z) { return z.select_zip_key_list("4,5,12"); }, true, "WHERE apz IN (4,5,12)"},
    {"ACommaListOfOneKey", [](zip_selection& z) { return z.select_zip_key_list("7"); }, true, "WHERE apz IN (7)"},
    {"TheLargestKey", [](zip_selection& z) { return z.select_zip_key_list("2147483647"); }, true,
     "WHERE apz IN (2147483647)"},
    {"AGroupStoredNegative", [](zip_selection& z) { return z.select_group(-3); }, true, "WHERE apg=3"},
    {"NoneSelected",
     [](zip_selection& z) {
       // clear takes no key to judge, so the lambda returns true to fit the table's signature.
       z.clear();
       return true;
     },
     true, nullptr},
    {"AnEmptyCommaList", [](zip_selection& z) { return z.select_zip_key_list(""); }, true, nullptr},
    {"AnInjectedList", [](zip_selection& z) { return z.select_zip_key_list("4) OR (1=1"); }, false, nullptr},
    {"AnEmptyKeyInTheList", [](zip_selection& z) { return z.select_zip_key_list("4,,5"); }, false, nullptr},
    {"ATrailingComma", [](zip_selection& z) { return z.select_zip_key_list("4,"); }, false, nullptr},
    {"ABlank", [](zip_selection& z) { return z.select_zip_key_list("4, 5"); }, false, nullptr},
    {"AKeyBeyondAnInt", [](zip_selection& z) { return z.select_zip_key_list("2147483648"); }, false, nullptr},
    {"ANegativeKey",
     [](zip_selection& z) {
       // One negative key refuses the whole list; the valid 4 must not remain selected on its own.
       const int keys[] = {4, -5};
       return z.select_zip_keys(keys);
     },
     false, nullptr},
    {"ANegativeZip", [](zip_selection& z) { return z.select_zip(-1); }, false, nullptr},
    {"TooManyKeys",
     [](zip_selection& z) {
       // Starts with one key and appends kMostZips more, which makes the list exactly one key too
       // long.
       std::string list = "1";
       for (std::size_t i = 1; i <= zip_selection::kMostZips; ++i) list += ",1";
       return z.select_zip_key_list(list);
     },
     false, nullptr},
};

class ZipArea : public Statement, public testing::WithParamInterface<ZipAreaCase> {};

TEST_P(ZipArea, IsItsWhereClause) {
  const ZipAreaCase& c = GetParam();
  zip_selection zips;
  ASSERT_TRUE(zips.select_zip(9));  // a refused selection must not leave this one
  EXPECT_EQ(c.select(zips), c.accepted);
  // Holds for refused selections as well: they end up empty and do not fall back to the ZIP 9
  // chosen above.
  EXPECT_EQ(zips.empty(), c.sql == nullptr);
  sql_statement s;
  s.zip_area(zips);
  if (c.sql == nullptr) {
    EXPECT_EQ(s.finish("fx()"), kSqlNothing);
  } else {
    ASSERT_EQ(s.finish("fx()"), kSqlReady) << log();
    EXPECT_STREQ(s.text(), c.sql);
  }
}

INSTANTIATE_TEST_SUITE_P(Selections, ZipArea, testing::ValuesIn(kZipAreas),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Statement, AMalformedKeyListRefusesTheStatement) {
  sql_statement s;
  // The malformed text is not appended at all, so the added parenthesis and OR never enter the
  // statement.
  s.add("SELECT apz FROM zp5_0 WHERE ").key_condition("apc", "1) OR (1=1");
  EXPECT_EQ(s.finish("fx()"), kSqlRefused);
  // The buffer is emptied on refusal, so no unfinished statement is left there for a later run.
  EXPECT_STREQ(s.text(), "");
  EXPECT_NE(log().find("*** ERROR -1 *** fx() ***"), std::string::npos);
  EXPECT_NE(log().find("bad key list"), std::string::npos) << log();
}

TEST_F(Statement, AStatementTooLongIsRefusedNotCut) {
  sql_statement s;
  s.add("SELECT nam FROM pnm WHERE nam=").literal(std::string(5000, 'A'));
  EXPECT_EQ(s.finish("fx()"), kSqlRefused);
  EXPECT_STREQ(s.text(), "");
  EXPECT_NE(log().find("statement too long"), std::string::npos) << log();
  int count = 0;
  // A new builder starts over in the same thread buffer with its own flags, so the refusal of s
  // does not carry over to t.
  sql_statement t;
  // The shortest text that must be refused: it would fill the buffer to the last byte and leave no
  // room for the NUL.
  t.add(std::string(amsii_thread_context::kStatementSize, 'X'));
  EXPECT_STREQ(sql_fetch(t, "fx()", &count, nullptr, 0), "");
  EXPECT_EQ(count, -1);
}

TEST(SqlText, PhoneticClause) {
  char out[kSxClauseSize];
  EXPECT_STREQ(sx_clause(0, 0, out), "");
  // Without a first code the second is ignored.
  EXPECT_STREQ(sx_clause(0, 9, out), "");
  EXPECT_STREQ(sx_clause(5, 0, out), "=5");
  // The largest unsigned value shows that the codes are printed unsigned; a signed format would
  // give -1.
  EXPECT_STREQ(sx_clause(5, 4294967295u, out), " IN (5,4294967295)");
}

// City names with quotes, backslashes and percent signs.
universe tricky_names() {
  universe u;
  u_state s;
  s.code = "NY";
  // The names come in near twins, so that each mistake finds a wrong row: a dropped quote would
  // find OFALLON, a dropped backslash AB, and a percent sign read as a wildcard 100 CLUB or 1000
  // OAKS.
  for (const char* name :
       {"O'FALLON", "O FALLON", "OFALLON", "A\\B", "AB", "A\\BC", "100% CLUB", "100 CLUB", "1000 OAKS"}) {
    s.cities.push_back({name, "", ""});
  }
  u_zip z;
  z.zip = "10001";
  z.city = "AB";
  z.finance = 1;
  s.zips = {z};
  u.states = {s};
  return u;
}

// The names that a condition finds in cnm, joined by "|" in name order.
std::string names_where(void (*condition)(sql_statement&)) {
  sql_statement s;
  s.add("SELECT nam FROM cnm WHERE ");
  condition(s);
  // A fixed order makes the joined names comparable with a constant.
  s.add(" ORDER BY nam");
  int count = 0;
  // Copied into a string at once, as the result lies in the thread's shared rows buffer.
  std::string text = sql_fetch(s, "fx()", &count, nullptr, 0);
  // Keeps a failed statement apart from one that finds nothing; otherwise the injection cases,
  // which expect an empty text, would pass on an SQL error.
  if (count < 0) return "failed";
  std::string out;
  for (const std::string& line : lookup_test::lines(text)) out += (out.empty() ? "" : "|") + line;
  return out;
}

struct TrickyCase {
  const char* name;
  void (*condition)(sql_statement&);
  const char* names;
};
// In "100% CLUB" the percent sign matches any run of characters, also none, so both CLUB names are
// found; begins_with escapes it and finds one. The last case brings its own backslash: if only the
// quote were escaped, that backslash would pair with the added one and leave the quote free to end
// the literal.
const TrickyCase kTricky[] = {
    {"Quote", [](sql_statement& s) { s.name_condition("nam", "O'FALLON"); }, "O'FALLON"},
    {"Backslash", [](sql_statement& s) { s.name_condition("nam", "A\\B"); }, "A\\B"},
    {"BackslashInAPattern", [](sql_statement& s) { s.name_condition("nam", "A\\%"); }, "A\\B|A\\BC"},
    {"QuoteInAPattern", [](sql_statement& s) { s.name_condition("nam", "%'%"); }, "O'FALLON"},
    {"PercentIsAPattern", [](sql_statement& s) { s.name_condition("nam", "100% CLUB"); }, "100 CLUB|100% CLUB"},
    {"PercentTakenLiterally", [](sql_statement& s) { s.add("nam LIKE ").begins_with("100%"); }, "100% CLUB"},
    {"Underscore", [](sql_statement& s) { s.name_condition("nam", "_B"); }, "AB"},
    {"Injection", [](sql_statement& s) { s.name_condition("nam", "X' OR '1'='1"); }, ""},
    {"InjectionWithBackslash", [](sql_statement& s) { s.name_condition("nam", "X\\' OR 1=1 -- "); }, ""},
};

TEST(TrickyNames, FindTheirRowsAndNothingElse) {
  amsii_test::scoped_universe db(tricky_names(), amsii_test::current_version());
  lookup_test::session session(db);
  for (const TrickyCase& c : kTricky) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(names_where(c.condition), c.names);
  }
  // The conditions must also run without an error, not merely return the expected names.
  EXPECT_EQ(session.log().find("ERROR"), std::string::npos) << session.log();

  // Through the lookups that take city names.
  int rows = 0, method = 0;
  // The keys 1 here and 4 below are the places of the two names in the list of tricky_names.
  EXPECT_STREQ(CityByName(0, "O'FALLON", lookup_test::kNY, &rows, &method), "O'FALLON\t1\t1\r\n");
  EXPECT_EQ(method, 1);
  EXPECT_STREQ(CityByName(0, "A\\B", lookup_test::kNY, &rows, &method), "A\\B\t4\t4\r\n");
  EXPECT_EQ(method, 1);
  char out[4096];
  int status = 0, length = 0;
  // The prefix keeps its quote, so O'FALLON is found while OFALLON and O FALLON are not.
  pcty_service(out, sizeof out, "O'F", lookup_test::kNY, -1, &status, &length);
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(out, "1\tC\tO'FALLON\r\n");
  // With the closing period only A\B comes back, although A\BC begins with the same characters.
  pcty_service(out, sizeof out, "A\\B.", lookup_test::kNY, -1, &status, &length);
  EXPECT_STREQ(out, "4\tC\tA\\B\r\n");
  pcty_service(out, sizeof out, "O'; DROP TABLE cnm; --", lookup_test::kNY, -1, &status, &length);
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(out, "");
  // Runs after the DROP TABLE text above, so an answer from cnm proves that the table still
  // exists.
  EXPECT_EQ(names_where([](sql_statement& s) { s.add("nam='AB'"); }), "AB");
}

}  // namespace
