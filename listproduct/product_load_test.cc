// Loading coded lists into the product database and fetching them back.
#include "listproduct/product_load.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "listproduct/product_fetch.h"
#include "listproduct/product_schema.h"
#include "listproduct/product_test_support.h"

namespace {

using orvx_test::list_fields;
using orvx_test::list_line;
using orvx_test::ProductDbTest;
using nuvtest::read_file;
using nuvtest::write_file;

// Drives the library through its exports, as a client would, and reads the results back from the
// database and from the files under the test's directory.
class ProductLoadTest : public ProductDbTest {
 protected:
  // Writes the list and loads it as apr (order id oid).
  int32_t load(const std::string& text, int32_t apr, int32_t oid, int32_t columns, const char* name = "list",
               const char* psr = "psr text") {
    const std::string path = dir_.file("in_" + std::to_string(apr) + ".csv");
    write_file(path, text);
    // The account and broker keys are both 0, and the mask 304 comes back in the svcs column that
    // CatalogueExports expects.
    const int32_t zero = 0, svcs = 304;
    return orvxLoadCsv(&apr, &oid, &zero, &zero, &svcs, path.c_str(), name, "ps3553 text", psr, &columns);
  }
  std::string out(int oid, const std::string& name) const {
    return read_file(dir_.file("OV_out/" + std::to_string(oid) + "/" + name));
  }
  bool exists(int oid, const std::string& name) const {
    // stat tells a missing file from an empty one, which matters for psr.dat.
    struct stat st;
    return stat(dir_.file("OV_out/" + std::to_string(oid) + "/" + name).c_str(), &st) == 0;
  }
};

TEST_F(ProductLoadTest, AListComesBackByteForByte) {
  // Quotes, commas, CR LF and a lone LF inside fields, backslashes, empty
  // fields and two echoed columns.
  std::vector<std::string> a = list_fields(17, "1", "4av M=1 Q=S F=S B R= D=42", "SPRINGFIELD IL 62704-1234");
  a[2] = "O\"Brien, \\Pat\\";
  // Index 15 is the first column after the 15 fixed ones. Its CR LF must not end the record,
  // because it stands inside a quoted field.
  a[15] = "line one\r\nline two\nthree";
  a[16] = "";
  std::vector<std::string> b = list_fields(17, "2", "0nz OBS", "");
  // With a backslash as escape character MySQL would load this text as NULL; the empty ESCAPED BY
  // of the load keeps it as two plain characters.
  b[4] = "\\N";
  const std::string text = list_line(a) + list_line(b) + list_line(list_fields(17, "3", "2pn NDEL", "AB CD 12345"));
  ASSERT_EQ(load(text, 11, 501, 17), 3);
  EXPECT_EQ(rows("SELECT count, name, ps3553, psr FROM " + table("lists") + " WHERE apr=11"),
            "3\tlist\tps3553 text\tpsr text\n");
  const int32_t apr = 11, oid = 501;
  ASSERT_EQ(orvxFetchCsv(&apr, &oid), 0);
  // Compares the whole file, so a change in quoting, in line ends or in the order of the records
  // would show here.
  EXPECT_EQ(out(501, "a_list.csv"), text);
  EXPECT_EQ(out(501, "ps3553.dat"), "ps3553 text");
  EXPECT_EQ(out(501, "psr.dat"), "psr text");
}

TEST_F(ProductLoadTest, ANameWithAQuoteIsStoredUnchanged) {
  ASSERT_EQ(load(list_line(list_fields(15, "1", "0nz X", "")), 12, 0, 15, "O'Brien's"), 1);
  EXPECT_EQ(rows("SELECT name FROM " + table("lists") + " WHERE apr=12"), "O'Brien's\n");
  const int32_t apr = 12;
  // A quote and a backslash both have a meaning inside an SQL string, so this fails if the rename
  // puts the name into its statement unquoted.
  ASSERT_EQ(orvxUpdateName(&apr, "D'Arcy's \\ list"), 0);
  EXPECT_EQ(rows("SELECT name FROM " + table("lists") + " WHERE apr=12"), "D'Arcy's \\ list\n");
}

struct BadFileCase {
  const char* name;
  std::string text;
};
// Runs one refusal test per bad file; the cases differ in the stage that notices the fault, but
// must end in the same state.
class ProductLoadRefusal : public ProductLoadTest, public testing::WithParamInterface<BadFileCase> {};
TEST_P(ProductLoadRefusal, KeepsNoRecord) {
  ASSERT_EQ(load(GetParam().text, 13, 0, 15), kLoadRecordsFailed);
  // The query works because load_csv makes ov_13 before it reads the file; the table must then be
  // empty, and the catalogue without a row.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM " + table("ov_13")), "0\n");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM " + table("lists")), "0\n");
  EXPECT_NE(log().find("ERROR: load_csv()"), std::string::npos);
}
// The extra column is found while the file is counted: record 2 has 16 fields, not 15. The key of
// 600 characters passes that count with its 15 fields, so its refusal has to come from the
// server's side of the load.
const BadFileCase kBadFiles[] = {
    {"one_extra_column_on_one_line",
     list_line(list_fields(15, "1", "0nz A", "")) + list_line(list_fields(16, "2", "0nz B", "")) +
         list_line(list_fields(15, "3", "0nz C", ""))},
    {"lines_ended_by_lf_only", "1,0nz,a,b,c,d,e,f,g,h,i,j,k,l,m\n2,0nz,a,b,c,d,e,f,g,h,i,j,k,l,m\n"},
    {"field_longer_than_its_column",
     list_line(list_fields(15, "1", "0nz A", "")) + list_line(list_fields(15, std::string(600, 'k'), "0nz B", ""))},
    {"quote_left_open", "1,\"0nz A,b,c,d,e,f,g,h,i,j,k,l,m,n\r\n"},
};
INSTANTIATE_TEST_SUITE_P(Files, ProductLoadRefusal, testing::ValuesIn(kBadFiles),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ProductLoadTest, AListLoadsOnceOnly) {
  const std::string text = list_line(list_fields(15, "1", "0nz A", ""));
  ASSERT_EQ(load(text, 14, 0, 15), 1);
  // The second call finds one record already held and returns before the load. A count of 2 below
  // would mean it was loaded twice, a count of 0 that the clean-up had wiped the first load.
  EXPECT_EQ(load(text, 14, 0, 15), kLoadRecordsFailed);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM " + table("ov_14")), "1\n");
}

TEST_F(ProductLoadTest, TheServerGetsOnlyTheFileBeingLoaded) {
  write_file(dir_.file("secret.txt"), "secret\r\n");
  // The table is made directly and not through a load, so no admitted_load_file exists and the
  // rule has no path to accept.
  ASSERT_EQ(execute_project(list_table_statement(15, 0)), 0);
  EXPECT_NE(execute_project("LOAD DATA LOCAL INFILE '" + dir_.file("secret.txt") + "' INTO TABLE ov_15 (f1)", true),
            0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM " + table("ov_15")), "0\n");
}

// One record per path through fetch_csv: categories 0 and 1 without a split, 2 and 5 with one, a
// category 4 whose last line is too short, and a code with no category.
TEST_F(ProductLoadTest, CategoriesAndLastLineSplit) {
  const std::string cat0 = list_line(list_fields(15, "1", "0nz OBS", "X"));
  const std::string cat1 = list_line(list_fields(15, "2", "1ps OBS", "SPRINGFIELD IL 62704"));
  const std::string cat2 = list_line(list_fields(15, "3", "2pn NDEL", "SPRINGFIELD IL 62704"));
  const std::string cat5 = list_line(list_fields(15, "4", "5am M=1", "SPRINGFIELD IL 62704-1234"));
  // The last line has 13 characters, and a ZIP of 10 needs at least 14, so the record goes to
  // 4av.csv but not to csz_list.csv.
  const std::string short4 = list_line(list_fields(15, "5", "4av M=1", "IL 62704-1234"));
  const std::string cat9 = list_line(list_fields(15, "6", "9zz M=1", "SPRINGFIELD IL 62704-1234"));
  const std::string text = cat0 + cat1 + cat2 + cat5 + short4 + cat9;
  ASSERT_EQ(load(text, 16, 600, 15, "cats", ""), 6);
  const int32_t apr = 16, oid = 600;
  ASSERT_EQ(orvxFetchCsv(&apr, &oid), 0);
  EXPECT_EQ(out(600, "a_list.csv"), text);  // the record of category 9 stays in the list
  EXPECT_EQ(out(600, "0nz.csv"), cat0);
  EXPECT_EQ(out(600, "1ps.csv"), cat1);
  EXPECT_EQ(out(600, "2pn.csv"), cat2);
  EXPECT_EQ(out(600, "5am.csv"), cat5);
  EXPECT_EQ(out(600, "4av.csv"), short4);
  // Joining the nine files shows in one search that the record without a category reached none of
  // them.
  std::string all_categories;
  for (const char* name : kCategoryFiles) all_categories += out(600, name);
  EXPECT_EQ(all_categories.find("9zz"), std::string::npos);
  // Only the records of categories 2 and 5 are here. The 1ps record has a last line that could be
  // split, but its category is below 2.
  EXPECT_EQ(out(600, "csz_list.csv"),
            "3,2pn NDEL,v2_3,v3_3,v4_3,v5_3,SPRINGFIELD,IL,62704,v7_3,v8_3,v9_3,v10_3,v11_3,v12_3,v13_3,v14_3\r\n"
            "4,5am M=1,v2_4,v3_4,v4_4,v5_4,SPRINGFIELD,IL,62704-1234,v7_4,v8_4,v9_4,v10_4,v11_4,v12_4,v13_4,v14_4\r\n");
  EXPECT_TRUE(exists(600, "ps3553.dat"));
  EXPECT_FALSE(exists(600, "psr.dat"));  // the run's psr text is empty
  EXPECT_NE(log().find("last line too short to split"), std::string::npos);
  EXPECT_NE(log().find("result code without a category 0-8"), std::string::npos);
}

struct SplitCase {
  const char* name;
  const char* last_line;
  int category;
  bool split;
  const char* city;
  const char* state;
  const char* zip;
};
// The refused lines sit just under the limits: "IL 62704" has 8 characters where 9 are needed, and
// " IL 62704" with its leading blank has exactly 9 and gives an empty city.
constexpr SplitCase kSplits[] = {
    {"five_digit_zip", "SPRINGFIELD IL 62704", 2, true, "SPRINGFIELD", "IL", "62704"},
    {"zip_plus_four", "SPRINGFIELD IL 62704-1234", 5, true, "SPRINGFIELD", "IL", "62704-1234"},
    {"empty_city", " IL 62704", 3, true, "", "IL", "62704"},
    {"too_short_for_five", "IL 62704", 2, false, "", "", ""},
    {"too_short_for_nine", "IL 62704-1234", 4, false, "", "", ""},
    {"category_one", "SPRINGFIELD IL 62704", 1, false, "", "", ""},
    {"empty", "", 8, false, "", "", ""},
};
class LastLineSplit : public testing::TestWithParam<SplitCase> {};
TEST_P(LastLineSplit, CutsAtTheBlanksOrRefuses) {
  std::string city, state, zip;
  ASSERT_EQ(split_last_line(GetParam().last_line, GetParam().category, &city, &state, &zip), GetParam().split);
  // On a refusal the three outputs are not written, so there is nothing to compare.
  if (!GetParam().split) return;
  EXPECT_EQ(city, GetParam().city);
  EXPECT_EQ(state, GetParam().state);
  EXPECT_EQ(zip, GetParam().zip);
}
INSTANTIATE_TEST_SUITE_P(Lines, LastLineSplit, testing::ValuesIn(kSplits),
                         [](const auto& i) { return std::string(i.param.name); });

// The two records differ in Q=H and Q=S, so the blank field in the first expected line can come
// only from that mark. Of 16 columns, 7 remain: the result code and the eight columns after the
// last line are left out.
TEST_F(ProductLoadTest, UniversalFetchLeavesOutFieldsAndHighRiseLine) {
  std::vector<std::string> rise = list_fields(16, "1", "4av M=1 Q=H F=S", "CITY ST 12345-6789");
  std::vector<std::string> plain = list_fields(16, "2", "4av M=1 Q=S F=S", "CITY ST 12345-6789");
  ASSERT_EQ(load(list_line(rise) + list_line(plain), 17, 0, 16), 2);
  const int32_t apr = 17, oid = 0;
  ASSERT_EQ(orvxFetchUniversal(&apr, &oid), 0);
  EXPECT_EQ(read_file(dir_.file("tmp/universal_list.csv")),
            "1,v2_1,v3_1,,v5_1,CITY ST 12345-6789,v15_1\r\n"
            "2,v2_2,v3_2,v4_2,v5_2,CITY ST 12345-6789,v15_2\r\n");
}

TEST_F(ProductLoadTest, FetchOfAnUnknownListWritesNothing) {
  const int32_t apr = 99, oid = 0;
  // The missing catalogue row stops the fetch before a_list.csv is opened. With order id 0 the
  // directory is ZT_out/99.
  EXPECT_EQ(orvxFetchCsv(&apr, &oid), -3);
  struct stat st;
  EXPECT_NE(stat(dir_.file("ZT_out/99/a_list.csv").c_str(), &st), 0);
}

TEST_F(ProductLoadTest, CatalogueExports) {
  ASSERT_EQ(load(list_line(list_fields(15, "1", "0nz A", "")), 21, 700, 15, "first"), 1);
  ASSERT_EQ(load(list_line(list_fields(15, "1", "0nz A", "")), 22, 800, 15, "second"), 1);
  const int32_t key = 0;
  const std::string tables = orvxLoadTables(&key, &key);
  // The inner find gives the first tab and the outer one the second, so the text compared is the
  // apr and the order id of the first row.
  EXPECT_EQ(tables.substr(0, tables.find('\t', tables.find('\t') + 1)), "22\t800");
  // The match starts with the age of 0 days that ends the row of list 22, and stops before the
  // date of list 21, which changes with the day of the run.
  EXPECT_NE(tables.find("\t0\r\n21\t700\t1\t304\tfirst\t"), std::string::npos) << tables;
  const int32_t oid = 800, none = 5;
  EXPECT_EQ(orvxServiceTable(&oid), 22);
  EXPECT_EQ(orvxServiceTable(&none), 0);
  const int32_t apr = 21, gone = 21;
  EXPECT_EQ(orvxDeleteList(&apr), 0);
  // Dropping the table is the step that fails, so the answer is -1 and not the -3 of a missing
  // row.
  EXPECT_EQ(orvxDeleteList(&gone), -1);  // its table is gone too
  EXPECT_EQ(rows("SELECT apr FROM " + table("lists")), "22\n");
}

}  // namespace
