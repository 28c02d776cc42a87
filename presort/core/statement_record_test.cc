// The money, weight and mark texts of the statement records, their
// rounding at its edges, the permit kinds and the record's writing.
#include "presort/core/statement_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "platform/fault.h"
#include "presort/core/logged_test.h"
#include "tests/support/test_support.h"

namespace {

// One formatter check. The formatter is held as a plain function pointer, so each function in the
// table must take exactly an int64_t and return std::string. The name becomes part of the
// generated test's name, so it must be unique in the table and use only letters, digits and
// underscores.
struct text_case {
  const char* name;
  std::string (*format)(int64_t);
  int64_t value;
  const char* text;
};

// Adapts piece_weight_text to the int64_t signature of text_case::format. The cast narrows to 32
// bits, so a weight row must hold a value that fits an int32_t.
std::string weight(int64_t w) { return piece_weight_text(static_cast<int32_t>(w)); }

// Money values are in mills, thousandths of a dollar, and weights in ten-thousandths of a pound:
// 507000 mills give 507.000, while 300000 weight units give 30.0000. The cents form drops the last
// digit with half rounded up, so 12344 gives $12.34, 12345 gives $12.35 and 12995 carries through
// to $13.00.
const text_case kTexts[] = {
    {"amount", mills_text, 507000, "507.000"},
    {"amount_small", mills_text, 7, "0.007"},
    {"amount_zero", mills_text, 0, "0.000"},
    {"amount_beyond_32_bits", mills_text, 5'000'000'000'123, "5000000000.123"},
    {"dollars", dollars_text, 507000, "$507.000"},
    {"dollars_of_1234567_mills", dollars_text, 1234567, "$1234.567"},
    {"cents_of_1234567_mills", cents_text, 1234567, "$1234.57"},
    {"rate", rate_text, 553, "$0.553"},
    {"rate_over_a_dollar", rate_text, 1233, "$1.233"},
    {"cents", cents_text, 507000, "$507.00"},
    {"cents_rounds_down_below_5", cents_text, 12344, "$12.34"},
    {"cents_rounds_up_at_5", cents_text, 12345, "$12.35"},
    {"cents_carry_into_dollars", cents_text, 12995, "$13.00"},
    {"cents_of_4_mills", cents_text, 4, "$0.00"},
    {"cents_of_5_mills", cents_text, 5, "$0.01"},
    {"pounds", pounds_text, 300000, "30.0000"},
    {"pounds_fraction", pounds_text, 625, "0.0625"},
    {"piece_weight", weight, 625, "0.0625"},
    {"piece_weight_heavy", weight, 12501, "1.2501"},
};

class StatementText : public testing::TestWithParam<text_case> {};

TEST_P(StatementText, Formats) { EXPECT_EQ(GetParam().format(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Texts, StatementText, testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected amount is rate * pieces * weight / 10000, since the weight counts ten-thousandths
// of a pound. For 941 mills, 1 piece and weight 5000 that is 4705000 / 10000 = 470.5, which
// becomes 471. In the last row the product before the division is already 76,900,000,000,000, so
// the intermediate value needs 64 bits as well as the result.
TEST(PoundAmount, RoundsHalfUpToWholeMills) {
  struct {
    int64_t rate, pieces;
    int32_t w;
    int64_t mills;
  } kCases[] = {
      {941, 100, 3000, 28230},                 // 28230.0
      {941, 1, 5000, 471},                     // 470.5 -> 471
      {941, 1, 4999, 470},                     // 470.4059 -> 470
      {1, 1, 4999, 0},                         // 0.4999 -> 0
      {1, 1, 5000, 1},                         // 0.5 -> 1
      {1101, 3, 2501, 826},                    // 826.0833
      {769, 2'000'000, 50000, 7'690'000'000},  // far beyond 32 bits
  };
  for (const auto& c : kCases) EXPECT_EQ(pound_amount_mills(c.rate, c.pieces, c.w), c.mills) << c.rate << " " << c.w;
}

// Matching is on the whole text: a different case or a trailing blank gives none. Passing false as
// the second argument takes away PC and MT, while PS and POSTAGE METER keep their kinds.
TEST(PermitKind, NamesAreExact) {
  struct {
    const char* text;
    permit_kind kind;
  } kCases[] = {
      {"PI", permit_kind::imprint},
      {"PERMIT IMPRINT", permit_kind::imprint},
      {"Permit Imprint", permit_kind::none},
      {"pi", permit_kind::none},
      {"PS", permit_kind::precanceled_stamps},
      {"PRECANCELED STAMPS", permit_kind::precanceled_stamps},
      {"PC", permit_kind::precanceled_stamps},
      {"PM", permit_kind::postage_meter},
      {"POSTAGE METER", permit_kind::postage_meter},
      {"MT", permit_kind::postage_meter},
      {"", permit_kind::none},
      {"PI ", permit_kind::none},
  };
  // The quotes in the failure message make the empty text and the trailing blank of "PI " visible.
  for (const auto& c : kCases) EXPECT_EQ(permit_kind_of(c.text), c.kind) << '"' << c.text << '"';
  // Without the First-Class names only the six others mark.
  EXPECT_EQ(permit_kind_of("PC", false), permit_kind::none);
  EXPECT_EQ(permit_kind_of("MT", false), permit_kind::none);
  EXPECT_EQ(permit_kind_of("PS", false), permit_kind::precanceled_stamps);
  EXPECT_EQ(permit_kind_of("POSTAGE METER", false), permit_kind::postage_meter);
}

class StatementRecordTest : public presort_testing::logged_test {};

// With an agent named, the CRID2 value stands before the colon, even if a customer is named too;
// with only a customer it stands after it. With neither, the value is left out and the line ends
// in two colons instead of one.
TEST_F(StatementRecordTest, Crid2EndingFollowsWhoIsNamed) {
  struct {
    const char* agent;
    const char* customer;
    const char* ending;
  } kCases[] = {
      {"AGENT", "", "C2:\r\n"},
      {"AGENT", "CUSTOMER", "C2:\r\n"},
      {"", "CUSTOMER", ":C2\r\n"},
      {"", "", "::\r\n"},
  };
  for (const auto& c : kCases) {
    // A new config for each case keeps the names copied in one pass from reaching the next. strcpy
    // checks no length, so the case texts must fit their fields with the terminating zero.
    nuv_config_record config;
    std::strcpy(config.CRID2, "C2");
    std::strcpy(config.MA_NAM, c.agent);
    std::strcpy(config.CUS_NAM, c.customer);
    statement_record r("test()");
    r.crid2_ending(config);
    EXPECT_EQ(r.data(), c.ending) << c.agent << "/" << c.customer;
  }
}

// A colon ends each field here, so one inside a configured text would shift the fields after it.
// Replacing it one for one leaves two blanks in "ACME  INC". City, state and ZIP are joined by
// blanks into a single field, and the empty field adds just its colon.
TEST_F(StatementRecordTest, ConfiguredColonsBecomeBlanks) {
  statement_record r("pwiz_3600r()");
  r.config_field("ACME: INC", "PH_NAM");
  r.city_field("ST: LOUIS", "MO", "63101", "PH_CTY");
  r.field("");
  EXPECT_EQ(r.data(), "ACME  INC:ST  LOUIS MO 63101::");
  EXPECT_NE(log().find("WARNING: ':' replaced by a blank in PH_NAM"), std::string::npos);
  EXPECT_NE(log().find("WARNING: ':' replaced by a blank in PH_CTY"), std::string::npos);
}

// In the tab form the roles swap: the tab is the separator and gets replaced inside a text, while
// the colon in "INC: LLC" is ordinary data and stays.
TEST_F(StatementRecordTest, TabFormSeparatesByTabAndEndsLinesWithLineFeed) {
  statement_record r("pwiz_3602()", statement_form::tab);
  r.config_field("ACME\tINC: LLC", "PH_NAM");
  r.field("");
  r.line_feed();
  EXPECT_EQ(r.data(), "ACME INC: LLC\t\t\n");
  EXPECT_NE(log().find("WARNING: TAB replaced by a blank in PH_NAM"), std::string::npos);
}

// The street is used only when the box is empty and the caller asked for the fallback; a filled
// box wins over the street.
TEST_F(StatementRecordTest, HolderAddressFallsBackToTheStreetWhenAsked) {
  struct {
    const char* box;
    const char* street;
    holder_address address;
    const char* field;
  } kCases[] = {
      {"", "1 MAIN ST", holder_address::po_box, ""},
      {"", "1 MAIN ST", holder_address::po_box_or_street, "1 MAIN ST"},
      {"PO BOX 9", "1 MAIN ST", holder_address::po_box_or_street, "PO BOX 9"},
      {"", "", holder_address::po_box_or_street, ""},
  };
  for (const auto& c : kCases) {
    nuv_config_record config;
    std::strcpy(config.PH_POB, c.box);
    std::strcpy(config.PH_ADD, c.street);
    statement_record r("test()");
    r.permit_holder_fields(config, c.address);
    // Three empty fields come before the address. After it, the two blanks are the city field with
    // nothing between its joining blanks, followed by two more empty fields.
    EXPECT_EQ(r.data(), std::string(":::") + c.field + ":  :::") << c.box << "/" << c.street;
  }
}

TEST_F(StatementRecordTest, FailedWriteIsReported) {
  const std::string path = dir_.file("pwiz.dat");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  statement_record r("pwiz_3600r()");
  r.field("3600R");
  {
    // The fault lives only in this block, so the writes below run without it.
    platform::scoped_fault fault(platform::sys_op::write, 1, ENOSPC);
    EXPECT_FALSE(r.write(f));
  }
  EXPECT_FALSE(r.write(nullptr));
  // The failed attempts must leave the record intact and nothing in the file: this write succeeds
  // and the file then holds "3600R:" exactly once.
  EXPECT_TRUE(r.write(f));
  // Closing flushes the stream's buffer, so it has to come before the file is read back.
  std::fclose(f);
  EXPECT_EQ(nuvtest::read_file(path), "3600R:");
  EXPECT_NE(log().find("ERROR: write(pwiz.dat) failed"), std::string::npos);
}

}  // namespace
