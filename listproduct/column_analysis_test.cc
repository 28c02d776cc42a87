/*
 * Runs the column analysis from end to end: a test writes a list, has it counted, runs orvxSnf on
 * it and reads roles and counts back from the tab-separated lines in the output buffer. The order
 * matters, because orvxSnf reads with the qualifier and delimiter of the last count, and orvxCol,
 * orvxNameOrderCheck and column_analysis_records answer from the state the last analysis left.
 * Reference tables are written before the analysis, since czp.dat is read once, on first use. The
 * later tests call the shaping, city and last-line functions directly, without a list.
 */
#include "listproduct/column_analysis.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "listproduct/last_line_check.h"
#include "listproduct/listproduct_testing.h"

namespace {

// orvxSnf's line of one column, split at its TABs.
struct column_line {
  // In the order of orvxSnf's line: item 0 is the column number, 8 to 14 are the type-letter
  // counts and 15 is the role.
  std::vector<std::string> items;
  // The index must exist in the line; stoll throws on an item that is not a number, which fails
  // the test.
  long long at(int i) const { return std::stoll(items[static_cast<std::size_t>(i)]); }
  // A column without a role ends its line with a TAB, and getline yields no item after a final
  // delimiter, so only 15 items arrive. The size test turns that into an empty role.
  std::string role() const { return items.size() > 15 ? items[15] : ""; }
  long long business() const { return at(8); }
  long long individual() const { return at(9); }
  long long address() const { return at(10); }
};

class ColumnTest : public ListAnalysisTest {
 protected:
  // Counts and analyses a comma list; returns its column lines.
  std::vector<column_line> analyse(const std::string& list) {
    // The count must come first, on the same path: it finds the delimiter that orvxSnf then reads
    // with.
    const std::string path = write_list("list.csv", list);
    EXPECT_EQ(count(path).message, "");
    // orvxSnf asks for 256 bytes a column and analyses at most 512 columns, so 131,072 bytes would
    // hold the widest result.
    std::vector<char> out(200000);
    EXPECT_EQ(orvxSnf(path.c_str(), out.data()), 0);
    std::vector<column_line> lines;
    std::stringstream in(out.data());
    std::string line;
    while (std::getline(in, line)) {
      // getline removes only the LF of the CR LF. A CR left in place would become part of the last
      // item, and a role such as "ZIP" would no longer compare equal.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      column_line c;
      std::stringstream items(line);
      std::string item;
      while (std::getline(items, item, '\t')) c.items.push_back(item);
      lines.push_back(c);
    }
    return lines;
  }
};

TEST_F(ColumnTest, RolesOfAListWithCityStateAndZip) {
  write_czp();
  // Each first name is padded with blanks to 12 characters, and no line end separates them.
  nuvtest::write_file(dir_.file("bin/gender.txt"), "JOHN        MARY        ");
  std::string list = "KEY,NAME,ADDRESS,CITY,ST,ZIP\r\n";
  // The keys differ in each record and have ten digits without a hyphen, a form valid_zip refuses,
  // so they cannot pass for ZIPs.
  for (int i = 0; i < 10; ++i) {
    list += std::to_string(1000000000 + i) + ",JOHN SMITH,12 MAIN ST,ALBANY,NY,12207\r\n";
  }
  const std::vector<column_line> c = analyse(list);
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0].role(), "KEY");
  EXPECT_EQ(c[1].role(), "NAME");
  EXPECT_EQ(c[2].role(), "ADDR");
  EXPECT_EQ(c[3].role(), "CTY");
  EXPECT_EQ(c[4].role(), "STC");
  EXPECT_EQ(c[5].role(), "ZIP");
  char out[256];
  // orvxCol numbers columns from 1, so 2 is the column found at c[1].
  const int32_t column = 2;
  EXPECT_STREQ(orvxCol(&column, out), "NAME");  // the first record's value is the sample
  // JOHN SMITH fills all ten records with two alphabetic words: density and alpha are 100%, no
  // value has one word, and the smallest and largest word counts are both 2.
  EXPECT_STREQ(out, "Type[ NAME ]\r\nDensity[ 100% ]\r\nData-type[ alpha=100% numeric=0% mixed=0% ]\r\n"
                    "Token-count[ only-one=0% min/max=2/2 ]");
}

TEST_F(ColumnTest, LastLineColumn) {
  write_czp();
  std::string list = "ID,LASTLINE\r\n";
  for (int i = 0; i < 10; ++i) list += "A" + std::to_string(i) + ",ROCHESTER NY 14604\r\n";
  const std::vector<column_line> c = analyse(list);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[1].role(), "LAST");
}

TEST_F(ColumnTest, WithoutCzpNoColumnIsAddressBearing) {
  // No czp.dat is written, so its load fails with -11 and valid_zip refuses 10001 in all five
  // records. The KEY role is still given, while the city column gets none.
  std::string list = "KEY,CITY,ZIP\r\n";
  for (int i = 0; i < 5; ++i) list += "K" + std::to_string(i) + ",NEW YORK,10001\r\n";
  const std::vector<column_line> c = analyse(list);
  EXPECT_EQ(c[0].role(), "KEY");
  EXPECT_EQ(c[1].role(), "");
  EXPECT_EQ(c[2].at(12), 0);  // no ZIP recognised
  EXPECT_NE(log().find("*** ERROR -11 *** init_czp() ***"), std::string::npos) << log();
}

struct UrbanizationCase {
  const char* name;
  const char* address;
  const char* city;
  const char* state;
  const char* zip;
  long long address_count;
};

// The same JARDINES address counts in San Juan and not in New York, so the word alone does not
// decide. URB is not counted even with a Puerto Rico ZIP.
const UrbanizationCase kUrbanizations[] = {
    {"JardinesInPuertoRico", "JARDINES DE CAPARRA", "SAN JUAN", "PR", "00926", 1},
    {"JardinesInNewYork", "JARDINES DE CAPARRA", "NEW YORK", "NY", "10001", 0},
    {"UrbNeverCounts", "URB CAPARRA", "SAN JUAN", "PR", "00926", 0},
};

class UrbanizationWords : public ColumnTest, public testing::WithParamInterface<UrbanizationCase> {};

TEST_P(UrbanizationWords, CountOnlyInPuertoRico) {
  const UrbanizationCase& c = GetParam();
  write_czp();
  // The heading line is needed: the first record is left out of the statistics, so the one after
  // it is the single record counted.
  const std::string list = std::string("ADDRESS,CITY,ST,ZIP\r\n") + c.address + "," + c.city + "," + c.state + "," +
                           c.zip + "\r\n";
  const std::vector<column_line> lines = analyse(list);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].address(), c.address_count);
}

INSTANTIATE_TEST_SUITE_P(Words, UrbanizationWords, testing::ValuesIn(kUrbanizations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColumnTest, TitlesCountAsIndividuals) {
  write_czp();
  const std::vector<column_line> c = analyse(
      "NAME,CITY,ZIP\r\nMR SMITH,ALBANY,12207\r\nMRS SMITH,ALBANY,12207\r\nMS JONES,ALBANY,12207\r\n"
      "MISS JONES,ALBANY,12207\r\nDR JONES,ALBANY,12207\r\n");
  // Five titled names give four individuals, so one of these values does not count as one. Four in
  // five is still enough for the NAME role.
  EXPECT_EQ(c[0].individual(), 4);
  EXPECT_EQ(c[0].role(), "NAME");
}

TEST_F(ColumnTest, BusinessWordsMakeBusinessValues) {
  write_czp();
  const std::vector<column_line> c =
      analyse("NAME,CITY,ZIP\r\nACME ACCOUNTING,ALBANY,12207\r\nSMITH BAKERY,ALBANY,12207\r\nZORG,ALBANY,12207\r\n");
  EXPECT_EQ(c[0].business(), 2);
}

TEST_F(ColumnTest, RejectedRecordEndsTheAnalysisWithOne) {
  // The third line has a quote inside an unquoted value, which makes the count report an error and
  // the analysis stop there.
  const std::string path = write_list("list.csv", "\"A\",B\r\nX,Y\r\nBAD\"Q,Z\r\nLATER,W\r\n");
  EXPECT_EQ(count(path).message, "ERROR: To see the log Menu->Logs->CSV Errors");
  std::vector<char> out(4096);
  EXPECT_EQ(orvxSnf(path.c_str(), out.data()), 1);
  // The record before the rejected one stands: one value in each column.
  EXPECT_EQ(std::string(out.data()).substr(0, 5), "1\t0\t1");
  // Only X,Y is counted: the first record is never part of the statistics, the third is rejected,
  // and LATER,W is not reached.
  EXPECT_EQ(column_analysis_records(), 1);
}

TEST_F(ColumnTest, InadequateDensity) {
  std::string list = "A,B\r\n";
  // Only the first of the 10,000 records fills column 2, so its density is 1 / 10,000 = 0.01
  // percent, below the limit of 0.05.
  for (int i = 0; i < 10000; ++i) list += i == 0 ? "X,Y\r\n" : "X,\r\n";
  analyse(list);
  char out[256];
  const int32_t first = 1;
  const int32_t second = 2;
  EXPECT_EQ(orvxNameOrderCheck(&first, &second, out), -1);
  EXPECT_STREQ(out, "Inadequate Density -- Column #1 density 100.00% -- Column #2 density 000.01%");
}

TEST_F(ColumnTest, NameOrderByIndividuals) {
  write_czp();
  nuvtest::write_file(dir_.file("bin/gender.txt"), "JOHN        ");
  // Both values of N1 begin with the listed name JOHN and count as individuals; neither value of
  // N2 does, so the comparison is 2 against 0.
  analyse("N1,N2,CITY,ZIP\r\nJOHN SMITH,ACME BAKERY,ALBANY,12207\r\nJOHN DOE,SMITH BAKERY,ALBANY,12207\r\n");
  char out[256];
  const int32_t first = 1;
  const int32_t second = 2;
  EXPECT_EQ(orvxNameOrderCheck(&first, &second, out), 1);
  EXPECT_STREQ(out, "Column #1 -- Density(100.00) -- Individual(2)\r\nColumn #2 -- Density(100.00) -- Individual(0)");
  // Swapped, the same columns give 0 and not -1: a smaller count is an ordinary answer, and -1 is
  // kept for low density.
  EXPECT_EQ(orvxNameOrderCheck(&second, &first, out), 0);
}

struct ShapeCase {
  const char* name;
  const char* value;
  const char* shaped;
};

// In "ST. LOUIS,MO" the dot stands before a blank and becomes one itself; the two blanks are then
// squeezed to one. In the last case the blank before the dropped "*!" would end the value, so it
// goes too.
const ShapeCase kShapes[] = {
    {"SqueezesAndUpperCases", "  12  main st ", "12 MAIN ST"},
    {"CommasAndDotsBecomeBlanks", "ST. LOUIS,MO", "ST LOUIS MO"},
    {"DotBeforeDigitKept", "12.5 MILES", "12.5 MILES"},
    {"HyphenRunsSqueezed", "12--14 OAK", "12-14 OAK"},
    {"OtherCharactersDropped", "APT #4 (REAR) 1/2 & *!", "APT #4 (REAR) 1/2 &"},
};

class ShapeValue : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeValue, KeepsTheShapingCharacters) { EXPECT_EQ(shape_value(GetParam().value), GetParam().shaped); }

INSTANTIATE_TEST_SUITE_P(Values, ShapeValue, testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListAnalysisTest, CityEndingInAStateCodeIsRetriedOnce) {
  write_czp();
  bool cut = false;
  EXPECT_TRUE(city_agrees("ALBANY", "12207", &cut));
  EXPECT_FALSE(cut);
  // The whole text is not similar enough to ALBANY, so " NY" is cut off and the rest agrees; cut
  // reports that second try.
  EXPECT_TRUE(city_agrees("ALBANY NY", "12207", &cut));
  EXPECT_TRUE(cut);
  // Cut once to "ALBANY NY", which is still not similar enough.
  EXPECT_FALSE(city_agrees("ALBANY NY NY", "12207", &cut));
  EXPECT_FALSE(city_agrees("ALBANY XX", "12207", &cut));  // XX is no state code
  EXPECT_TRUE(city_agrees("S SAN FRAN", "94080", &cut));  // the abbreviated name of a long one
}

TEST_F(ListAnalysisTest, CzpOfAWrongSizeFailsWithMinus17) {
  // One byte too many makes 49, not a multiple of 48. The whole table is then refused, so even
  // 12207, whose record is intact, is not a valid ZIP.
  nuvtest::write_file(dir_.file("bin/czp.dat"), czp_record_bytes("12207", "NY", "ALBANY") + "X");
  EXPECT_EQ(init_czp(), -17);
  EXPECT_NE(log().find("FATAL: ro_czp_cnt(1) * CZP_REC_LEN(48) != ro_czp_len(49)"), std::string::npos) << log();
  std::string zip5;
  EXPECT_FALSE(valid_zip("12207", &zip5));
}

struct LastLineCase {
  const char* name;
  const char* text;
  int result;
  const char* rewritten;
};

// Text is rewritten for result 0 as well: "ALBANY, CA 12207" loses its comma although the state is
// wrong.
const LastLineCase kLastLines[] = {
    {"CommasAndBlanksRemoved", "  ALBANY,  NY   12207 ", 1, "ALBANY NY 12207"},
    {"ZipPlus4", "ALBANY NY 12207-1234", 1, "ALBANY NY 12207-1234"},
    {"NineDigitZipGetsItsHyphen", "ALBANY NY 122071234", 1, "ALBANY NY 12207-1234"},
    {"WrongState", "ALBANY, CA 12207", 0, "ALBANY CA 12207"},
    {"CityNotOfTheZip", "ROCHESTER NY 12207", 0, "ROCHESTER NY 12207"},
    {"UnknownZip", "ALBANY NY 99999", 0, "ALBANY NY 99999"},
    {"DigitsInTheCity", "ALBANY 2 NY 12207", 0, "ALBANY 2 NY 12207"},
};

class ValidLast : public ListAnalysisTest, public testing::WithParamInterface<LastLineCase> {};

TEST_P(ValidLast, RewritesAValidLastLine) {
  write_czp();
  // orvxValidLast writes its result over its argument, so it needs a writable copy with room to
  // grow: the hyphen put into 122071234 makes the text one character longer.
  char text[64];
  std::snprintf(text, sizeof text, "%s", GetParam().text);
  EXPECT_EQ(orvxValidLast(text), GetParam().result);
  EXPECT_STREQ(text, GetParam().rewritten);
}

INSTANTIATE_TEST_SUITE_P(Lines, ValidLast, testing::ValuesIn(kLastLines),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
