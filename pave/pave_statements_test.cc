// The postage statement data of a PAVE run: the rate steps and rows of
// both forms, their totals and marks, the record layout, and the statement
// file (written whole, or not at all).
#include "pave/pave_statements.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "presort/core/report_clock.h"
#include "pave/pave_test_support.h"

namespace {

using pave_testing::pave_root;

// Keeps empty parts, including the one after a final separator: "a", TAB, "b", TAB splits into
// "a", "b" and "". Since each field is followed by a TAB, a line of n fields has n + 1 parts, and
// the sizes expected below include that extra one.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1) {
    parts.push_back(text.substr(from, at - from));
  }
  // The rest is added even when it is empty, so the result has at least one part and the first
  // part can be read without a check.
  parts.push_back(text.substr(from));
  return parts;
}

// Line 2 fields of both forms (0-based).
enum heading_field {
  kAddress = 3,
  kAgentFirst = 7,  // 3600: MA_NAM, 3602: MA_CONTACT
  kOrigin = 16,
  kLettersMark = 17,
  kFlatsMark = 18,
  kImprintMark = 22,
  kStampsMark = 23,
  kMeterMark = 24,
  kWeight = 25,
  kTotalPieces = 26,
  kTotalWeight = 27,
};
// 3600 line 2.
enum fcm_field { kPresortMark = 29, kSixthMark = 30, kGrandTotal = 31, kCents = 32, kFlatTrays = 37, kFcmGhost = 38 };
// 3600 line 3: cards (count, amount) x 4, letters and flats (rate, count, amount) x 4, subtotal, mark.
constexpr int kLettersColumn2 = 8;
// Four card columns of 2 fields put the letters at 8; four letters columns of 3 fields put the
// flats at 20, and four more of 3 put the subtotal at 32.
constexpr int kFlatsColumn2 = 20;
constexpr int kPresortSubtotal = 32;
// 3602 line 2.
enum std_field {
  kSectionMarks = 30,  // automation, non-automation, carrier-route letters; the same of flats
  // Six section marks from field 30 and the seven empty fields after them lead here: 30 + 6 + 7 =
  // 43.
  kStdGrandTotal = 43,
  kSacks = 49,
  kPiecesMark = 50,
  kPoundsMark = 51,
  kStdGhost = 52,
};
// 3602 section lines with automation rows: 7 piece rows, then 7 pound rows of 5 fields.
constexpr int kPoundRow0 = 14;
// Seven pound rows of 5 fields follow the 14 piece fields: 14 + 35 = 49. The section mark is the
// field after it.
constexpr int kSubtotal = 49;

// Holds the counts and trays that the records are built from. Tests change nuv_config and
// columns_, then call fcm or standard, which build a new record from the current values on each
// call.
class PaveStatementTest : public testing::Test {
 protected:
  // A fixed report date keeps the records the same whatever day the tests run; TearDown clears it
  // again so that it does not leak into other tests.
  void SetUp() override { set_report_date(report_date{2026, 3, 7}); }
  void TearDown() override { set_report_date(std::nullopt); }

  // snprintf cuts text that is too long for the field and still terminates it, which the string
  // comparisons on CLASS depend on.
  void set(char* field, std::size_t size, const char* text) { std::snprintf(field, size, "%s", text); }
  void set_class(const char* cls, int32_t w) {
    set(nuv_config.CLASS, sizeof nuv_config.CLASS, cls);
    nuv_config.WSP_10000THS = w;
  }
  // The lines of a record, each split into its fields.
  std::vector<std::vector<std::string>> lines(const statement_record& r) {
    std::vector<std::vector<std::string>> out;
    // A record that ends with a line feed yields one more line holding a single empty field. The
    // 3602 form has that extra line and the 3600 form does not.
    for (const std::string& line : split(r.data(), '\n')) out.push_back(split(line, '\t'));
    return out;
  }
  std::vector<std::vector<std::string>> fcm() { return lines(pave::pwiz_3600r(nuv_config, tallies())); }
  std::vector<std::vector<std::string>> standard() { return lines(pave::pwiz_3602(nuv_config, tallies())); }
  // The tallies hold references to columns_ and trays_, so they are valid just as long as the
  // fixture. The 7 is the sack count that the 3602 cases look for.
  pave::statement_tallies tallies() { return {columns_, trays_, 7}; }

  pave_root root_;
  rate_counts columns_;
  // The last number is the flat trays, which the 3600 heading must show as "5".
  tray_counts trays_{3, 4, 0, 5};
};

TEST_F(PaveStatementTest, FirstClassRatesStepWithWeight) {
  struct {
    const char* cls;
    bool cards;
    int32_t w;
    int field;  // line 3 field of the column-2 rate (cards: the amount of one piece)
    const char* rate;
  } kCases[] = {
      {"FCM_LTRS", false, 937, kLettersColumn2, "$0.383"},   // 1.5 ounces: the base rates
      {"FCM_LTRS", false, 1250, kLettersColumn2, "$0.383"},
      {"FCM_LTRS", false, 1251, kLettersColumn2, "$0.633"},  // + 250
      {"FCM_LTRS", false, 1875, kLettersColumn2, "$0.633"},
      {"FCM_LTRS", false, 1876, kLettersColumn2, "$0.758"},  // + 375
      {"FCM_FLTS", false, 625, kFlatsColumn2, "$0.486"},
      {"FCM_FLTS", false, 626, kFlatsColumn2, "$0.636"},
      {"FCM_FLTS", false, 2000, kFlatsColumn2, "$0.936"},    // 3.2 ounces: + 3 x 150
      {"FCM_FLTS", false, 7500, kFlatsColumn2, "$2.136"},
      {"FCM_FLTS", false, 9000, kFlatsColumn2, "$2.286"},    // at most 12 steps
      {"FCM_LTRS", true, 3000, 1, "$0.257"},                 // cards do not step
  };
  for (const auto& c : kCases) {
    set_class(c.cls, c.w);
    nuv_config.CARDS = c.cards;
    // Clears the piece of the case before; otherwise the card amount, read here as a rate, would
    // grow with each case.
    columns_ = {};
    // With a single piece the amount equals the rate. That is how the cards case can be checked at
    // all, since cards have no rate field.
    columns_.add(2, 1, false);
    const auto l = fcm();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[2][size_t(c.field)], c.rate) << c.cls << " " << c.w;
  }
  EXPECT_EQ(pave::ounce_step_flats(2000), 3);
  EXPECT_EQ(pave::ounce_step_fcm_letters(1251), 250);
}

// The weight of 625 adds no step, so the base rates apply: 1000 x 383 + 10 x 459 = 387590 mills.
// The total weight covers the unpriced pieces too: 1015 x 0.0625 = 63.4375 pounds.
TEST_F(PaveStatementTest, FirstClassTotalsMarksAndLayout) {
  set_class("FCM_LTRS", 625);
  set(nuv_config.PERMIT_TYPE, sizeof nuv_config.PERMIT_TYPE, "PI");
  set(nuv_config.ORIGIN, sizeof nuv_config.ORIGIN, "ALBANY NY 12208");
  set(nuv_config.GHOSTNUM, sizeof nuv_config.GHOSTNUM, "G7");
  columns_.add(2, 1000, true);
  columns_.add(6, 10, false);
  columns_.add(8, 5, false);  // counted in the total pieces, priced nowhere
  const auto l = fcm();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], std::vector<std::string>{"3600R"});
  ASSERT_EQ(l[1].size(), 40u);  // 39 fields, each followed by TAB
  EXPECT_EQ(l[1][kOrigin], "12208");
  EXPECT_EQ(l[1][kLettersMark], "x");
  EXPECT_EQ(l[1][kFlatsMark], "");
  EXPECT_EQ(l[1][kTotalPieces], "1015");
  EXPECT_EQ(l[1][kTotalWeight], "63.4375");
  EXPECT_EQ(l[1][kPresortMark], "x");
  EXPECT_EQ(l[1][kSixthMark], "x");
  EXPECT_EQ(l[1][kGrandTotal], "$387.590");  // 383000 + 4590
  EXPECT_EQ(l[1][kCents], "$387.59");
  EXPECT_EQ(l[1][kFlatTrays], "5");
  EXPECT_EQ(l[1][kFcmGhost], "G7");
  EXPECT_EQ(l[1].back(), "");
  // 34 fields and the empty part after the last TAB: 8 for cards, 12 for letters, 12 for flats,
  // the subtotal and its mark.
  ASSERT_EQ(l[2].size(), 35u);
  EXPECT_EQ(l[2][kLettersColumn2 + 1], "1000");
  EXPECT_EQ(l[2][kLettersColumn2 + 2], "383.000");
  EXPECT_EQ(l[2][kLettersColumn2 + 3], "");  // column 3 has no pieces
  EXPECT_EQ(l[2][kPresortSubtotal], "$383.000");
  EXPECT_EQ(l[2][kPresortSubtotal + 1], "x");
  // Line 4, the sixth column, ends without a line end.
  const std::vector<std::string> sixth{"", "", "$0.459", "10", "4.590", "", "", "", "$4.590", "x", ""};
  // Two empty card fields, the rate, count and amount of the letters, three empty flats fields,
  // then the subtotal and mark. The last empty part shows that the line ends with a TAB.
  EXPECT_EQ(l[3], sixth);
}

TEST_F(PaveStatementTest, MoneyTextsOfTheGrandTotal) {
  set_class("FCM_LTRS", 625);
  nuv_config.CARDS = 1;
  set(nuv_config.PERMIT_TYPE, sizeof nuv_config.PERMIT_TYPE, "PI");
  columns_.add(2, 1, false);
  columns_.add(3, 10, false);
  // The counts are chosen so that the grand total has a different digit in each place: 1 x 257, 10
  // x 268 and 4495 x 274 mills add up to 1234567.
  columns_.add(5, 4495, false);  // 257 + 2680 + 1231630 mills
  const auto l = fcm();
  EXPECT_EQ(l[1][kGrandTotal], "$1234.567");
  EXPECT_EQ(l[1][kCents], "$1234.57");
  EXPECT_EQ(l[2][7], "$1231.630");  // cards amounts carry '$'
  // Four mills are less than half a cent and round down, while the 7 mills in the total above
  // round up.
  EXPECT_EQ(cents_text(4), "$0.00");
}

// The names are matched with regard to case: "PERMIT IMPRINT" sets the mark and "Permit Imprint"
// sets none.
TEST_F(PaveStatementTest, PermitMarksKnowOnlyTheLibrarysNames) {
  struct {
    const char* permit;
    int mark;  // -1 none
  } kCases[] = {
      {"Permit Imprint", -1}, {"PI", kImprintMark},         {"PERMIT IMPRINT", kImprintMark},
      {"PS", kStampsMark},    {"PRECANCELED STAMPS", kStampsMark}, {"PM", kMeterMark},
      {"POSTAGE METER", kMeterMark}, {"PC", -1},            {"MT", -1},
  };
  columns_.add(2, 10, false);
  for (const auto& c : kCases) {
    set(nuv_config.PERMIT_TYPE, sizeof nuv_config.PERMIT_TYPE, c.permit);
    for (const auto& l : {fcm(), standard()}) {
      // Checks the three mark positions together, so a name that sets the wrong mark, or two
      // marks, fails as well as one that sets none.
      for (const int mark : {kImprintMark, kStampsMark, kMeterMark}) {
        EXPECT_EQ(l[1][size_t(mark)], mark == c.mark ? "x" : "") << c.permit << " " << l[0][0];
      }
    }
    // The cents total has to appear for the same permit names that set the imprint mark, and stay
    // empty for the others.
    const auto l = fcm();
    EXPECT_EQ(l[1][kCents].empty(), c.mark != kImprintMark) << c.permit;
  }
}

TEST_F(PaveStatementTest, HolderAddressAndNamesByForm) {
  set(nuv_config.PH_ADD, sizeof nuv_config.PH_ADD, "1 MAIN ST");
  set(nuv_config.MA_NAM, sizeof nuv_config.MA_NAM, "AGENT");
  set(nuv_config.MA_CONTACT, sizeof nuv_config.MA_CONTACT, "ANN\tLEE");  // a TAB would shift the fields
  // PH_POB is not set yet, so the street address is used. Once it is set further down, the box
  // takes the same field.
  EXPECT_EQ(fcm()[1][kAddress], "1 MAIN ST");
  EXPECT_EQ(fcm()[1][kAgentFirst], "AGENT");
  EXPECT_EQ(standard()[1][kAgentFirst], "ANN LEE");
  // 53 fields and the empty part after the last TAB. The count would be 54 fields if the TAB
  // inside MA_CONTACT had reached the record.
  EXPECT_EQ(standard()[1].size(), 54u);
  EXPECT_NE(root_.log().find("WARNING: TAB replaced by a blank in MA_CONTACT"), std::string::npos);
  set(nuv_config.PH_POB, sizeof nuv_config.PH_POB, "PO BOX 9");
  EXPECT_EQ(fcm()[1][kAddress], "PO BOX 9");
  set(nuv_config.ORIGIN, sizeof nuv_config.ORIGIN, "1220");
  EXPECT_EQ(fcm()[1][kOrigin], "1220");
}

// A Standard Mail case: configuration, one line of the record and its fields.
struct standard_case {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  const char* cls;
  int32_t w;
  bool scf;
  // The entry-SCF part of column c sits at 11 + c and the entry-ZIP part at 22 + c, so 13 is the
  // SCF part of column 2 and 22 the ZIP part of column 0. These pieces are also included in their
  // column's own count.
  std::vector<std::pair<int, int64_t>> counts;  // rate_counts index, pieces
  int line;                                     // 1-based record line
  std::vector<std::pair<int, const char*>> fields;
};

class PaveStandardRows : public PaveStatementTest, public testing::WithParamInterface<standard_case> {};

TEST_P(PaveStandardRows, FillTheirRows) {
  const standard_case& c = GetParam();
  set_class(c.cls, c.w);
  nuv_config.SCF_DISCOUNT = c.scf;
  // Carrier-route and non-automation sections are switched on for each case, so whether they have
  // pieces depends on the counts, CLASS and weight alone.
  nuv_config.CRIS_SORT = 1;
  nuv_config.NON_AUTO = 1;
  // Writes the counts by index, so a case states a column and its entry parts separately and can
  // leave a part in place that the configuration should ignore.
  for (const auto& [index, pieces] : c.counts) columns_.counts[size_t(index)] = pieces;
  const auto l = standard();
  ASSERT_EQ(l.size(), 15u);  // 14 lines and the empty text after the last line end
  EXPECT_EQ(l[0][0], "3602R");
  // The use of at() turns a field number beyond the line into a failed test instead of a read past
  // the end.
  for (const auto& [field, text] : c.fields) EXPECT_EQ(l[size_t(c.line - 1)].at(size_t(field)), text) << field;
}

// Piece rows take two fields, so field 8 is the count of row 4, the first entry-SCF row. Pound
// rows take five: count, piece amount, pounds, pound amount and their sum. For 100 flats of 3000
// that is 100 x 0.178 = 17.800, then 30 pounds x 0.907 = 27.210, and 45.010 together. Weights such
// as 2063, 2100 and 2189 lie on different sides of the two limits, and 1200 and 1201 on either
// side of the 125-piece mark.
const standard_case kStandardCases[] = {
    {"letters_piece_rated", "STD_LTRS", 2063, false, {{2, 100}}, 3,
     {{0, "100"}, {1, "25.600"}, {kPoundRow0, ""}, {kSubtotal, "25.600"}, {kSubtotal + 1, "x"}}},
    {"letters_pound_rated_at_pound_rate_0", "STD_LTRS", 2100, false, {{2, 100}}, 3,
     {{0, ""}, {1, ""}, {kPoundRow0, "100"}, {kPoundRow0 + 1, "25.600"}, {kPoundRow0 + 2, "21.0000"},
      {kPoundRow0 + 3, "0.000"}, {kPoundRow0 + 4, "25.600"}, {kSubtotal, "25.600"}}},
    {"letters_at_2189_priced_as_flats", "STD_LTRS", 2189, false, {{2, 100}}, 9,
     {{kPoundRow0, "100"}, {kPoundRow0 + 1, "17.800"}, {kPoundRow0 + 2, "21.8900"}, {kPoundRow0 + 3, "19.854"},
      {kPoundRow0 + 4, "37.654"}}},
    {"letters_at_2189_leave_the_letter_rows", "STD_LTRS", 2189, false, {{2, 100}}, 3,
     {{kPoundRow0, ""}, {kSubtotal, ""}, {kSubtotal + 1, ""}}},
    {"marks_at_2189", "STD_LTRS", 2189, false, {{2, 100}}, 2,
     {{kLettersMark, "x"}, {kSectionMarks, ""}, {kSectionMarks + 3, "x"}, {kTotalPieces, "100"},
      {kStdGrandTotal, "$37.654"}, {kPiecesMark, ""}, {kSacks, "7"}}},
    {"without_scf_discount_the_scf_rows_stay_empty", "STD_FLTS", 1000, false, {{2, 100}, {13, 40}}, 9,
     {{0, "100"}, {1, "40.500"}, {8, ""}, {9, ""}, {kSubtotal, "40.500"}}},
    {"scf_discount_splits_the_entry_scf_pieces", "STD_FLTS", 1000, true, {{2, 100}, {13, 40}}, 9,
     {{0, "60"}, {1, "24.300"}, {8, "40"}, {9, "14.080"}, {kSubtotal, "38.380"}}},
    {"route_flats_with_scf_discount", "STD_FLTS", 1000, true, {{0, 50}, {11, 20}, {22, 5}, {1, 30}, {12, 10}}, 12,
     {{0, "30"}, {1, "7.500"}, {2, "20"}, {3, "6.000"}, {4, "15"}, {5, "3.075"}, {6, "10"}, {7, "2.620"},
      {8, "5"}, {9, "0.935"}, {10, ""}, {11, ""}, {12, "x"}}},
    {"route_flats_without_scf_discount", "STD_FLTS", 1000, false, {{0, 50}, {11, 20}, {22, 5}, {1, 30}}, 12,
     {{0, "45"}, {1, "11.250"}, {2, "30"}, {3, "9.000"}, {4, ""}, {6, ""}, {8, "5"}, {9, "0.935"}}},
    {"route_flats_subtotal_repeated", "STD_FLTS", 1000, false, {{0, 50}, {22, 5}}, 14, {{0, "12.185"}, {1, "x"}}},
    {"non_automation_flats", "STD_FLTS", 1000, false, {{6, 10}, {9, 2}}, 10,
     {{0, "10"}, {1, "4.690"}, {6, "2"}, {7, "1.304"}, {kSubtotal, "5.994"}}},
    {"non_automation_letters", "STD_LTRS", 1000, true, {{8, 10}, {19, 4}, {9, 3}}, 4,
     {{0, "6"}, {1, "1.752"}, {2, "3"}, {3, "0.906"}, {4, "4"}, {5, "1.056"}, {6, "3.714"}, {7, "x"}}},
    {"route_letters_pound_rated", "STD_LTRS", 2100, false, {{0, 10}}, 7,
     {{0, "10"}, {1, "2.090"}, {2, "2.1000"}, {3, "0.000"}, {4, "2.090"}, {20, "2.090"}, {21, "x"}}},
    {"flats_weight_mark_by_pieces", "STD_FLTS", 1200, false, {{2, 1}}, 2, {{kPiecesMark, "x"}, {kPoundsMark, ""}}},
    {"flats_weight_mark_by_pounds", "STD_FLTS", 1201, false, {{2, 1}}, 2, {{kPiecesMark, ""}, {kPoundsMark, "x"}}},
    {"heavy_flats_pound_rated", "STD_FLTS", 3000, false, {{2, 100}}, 9,
     {{0, ""}, {kPoundRow0, "100"}, {kPoundRow0 + 1, "17.800"}, {kPoundRow0 + 2, "30.0000"},
      {kPoundRow0 + 3, "27.210"}, {kPoundRow0 + 4, "45.010"}}},
};

INSTANTIATE_TEST_SUITE_P(Rows, PaveStandardRows, testing::ValuesIn(kStandardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaveStatementTest, StandardLayoutOfAnEmptyStatement) {
  set_class("STD_LTRS", 1000);
  nuv_config.NON_PROFIT = 1;
  const auto l = standard();
  ASSERT_EQ(l.size(), 15u);
  EXPECT_EQ(l[0][0], "3602N");
  // Fields per line (with the empty text after each line's last TAB).
  const std::size_t kFields[] = {1, 54, 52, 9, 1, 10, 23, 3, 52, 52, 1, 14, 33, 3, 1};
  for (std::size_t i = 0; i < l.size(); ++i) EXPECT_EQ(l[i].size(), kFields[i]) << "line " << i + 1;
  // The grand total is printed even when it is zero, unlike the subtotal of an empty section.
  EXPECT_EQ(l[1][kStdGrandTotal], "$0.000");
  EXPECT_EQ(l[1][kStdGhost], "");
  EXPECT_EQ(l[2][kSubtotal], "");  // no pieces, no subtotal
}

// The statement file of a run.
class PaveStatementFile : public PaveStatementTest {
 protected:
  std::string path() const { return root_.file("tmp/pwiz.dat"); }
  bool exists() const { return std::filesystem::exists(path()); }
  bool write(mail_class cls) {
    // Just the mail class is set, because write_statement reads nothing else from the run.
    pave::pave_run run;
    run.cls = cls;
    return pave::write_statement(run, tallies());
  }
};

TEST_F(PaveStatementFile, WrittenForFirstClassAndStandardMailOnly) {
  struct {
    mail_class cls;
    const char* config_class;
    const char* form;  // nullptr: no file
  } kCases[] = {
      {kClassFirstClass, "FCM_FLTS", "3600R\n"},
      {kClassStandard, "STD_FLTS", "3602R\n"},
      {kClassStandard, "FCM_LTRS", "3602R\n"},  // the rows follow CLASS, the form the run
      {kClassPeriodicals, "STD_FLTS", nullptr},
      {kClassPeriodicalsNews, "STD_FLTS", nullptr},
      {kClassStandard, "", nullptr},
  };
  for (const auto& c : kCases) {
    // Removes the file of the case before, so that a file found afterwards was written by this
    // case and a missing one shows that none was.
    ASSERT_TRUE(pave::remove_statement_file());
    set(nuv_config.CLASS, sizeof nuv_config.CLASS, c.config_class);
    // Cases that write no file must still return true, since having no statement is not a failure.
    EXPECT_TRUE(write(c.cls)) << c.config_class;
    ASSERT_EQ(exists(), c.form != nullptr) << c.config_class;
    if (c.form != nullptr) {
      // A search from the end that may match just at position 0 tests whether the file starts with
      // the form id.
      EXPECT_EQ(nuvtest::read_file(path()).rfind(c.form, 0), 0u) << c.config_class;
    }
  }
}

TEST_F(PaveStatementFile, StaleFileIsRemoved) {
  nuvtest::write_file(path(), "3600R\nold run\n");
  EXPECT_TRUE(pave::remove_statement_file());
  EXPECT_FALSE(exists());
  EXPECT_TRUE(pave::remove_statement_file());  // none there
}

TEST_F(PaveStatementFile, FileTheFolderWillNotLetGoIsEmptied) {
  nuvtest::write_file(path(), "3600R\nold run\n");
  {
    // Makes the first removal fail with EACCES. The inner scope ends the fault before the file is
    // read back.
    platform::scoped_fault fault(platform::sys_op::remove, 1, EACCES);
    EXPECT_FALSE(pave::remove_statement_file());
  }
  // The call reported failure, yet the old statement must be gone, because the file is cut to
  // length 0 in place.
  EXPECT_EQ(nuvtest::read_file(path()), "");
  EXPECT_NE(root_.log().find("ERROR: remove(pwiz.dat) failed"), std::string::npos);
}

TEST_F(PaveStatementFile, FailureLeavesNoFile) {
  struct {
    const char* name;
    int nth_write;  // 1: the record's write, 2: the flush at the close
    const char* log;
  } kCases[] = {
      {"write", 1, "ERROR: write(pwiz.dat) failed"},
      {"close", 2, "ERROR: close(pwiz.dat) failed"},
  };
  // CLASS has to be set: with an empty one write_statement returns true before it opens the file,
  // and neither fault would be reached.
  set_class("STD_LTRS", 1000);
  for (const auto& c : kCases) {
    // Runs each failure twice, once where the cleanup can remove the file and once where it has to
    // fall back to emptying it.
    for (const bool removable : {true, false}) {
      nuvtest::write_file(path(), "stale");
      {
        platform::scoped_fault fault(platform::sys_op::write, c.nth_write, ENOSPC);
        // A count of 0 lets the removal through; 1 makes the first removal fail, which is the one
        // in the cleanup.
        platform::scoped_fault kept(platform::sys_op::remove, removable ? 0 : 1, EACCES);
        EXPECT_FALSE(write(kClassStandard)) << c.name;
      }
      // A folder that keeps the file still gets no partial statement.
      EXPECT_EQ(removable ? !exists() : nuvtest::read_file(path()).empty(), true) << c.name << removable;
    }
    EXPECT_NE(root_.log().find(c.log), std::string::npos) << c.name;
  }
  // Without the directory the file cannot be created, so this covers the return before any write,
  // where there is nothing to clean up.
  std::filesystem::remove_all(root_.file("tmp"));  // an unwritable tmp directory
  EXPECT_FALSE(write(kClassStandard));
  EXPECT_FALSE(exists());
  EXPECT_NE(root_.log().find("OPEN ERROR: " + path()), std::string::npos);
}

}  // namespace
