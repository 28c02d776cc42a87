// The First-Class statement record: a whole record against a golden file,
// then single fields for the rate choices, the totals, the empty rows and
// the permit marks.
#include "presort/core/pwiz_3600r.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "presort/core/logged_test.h"
#include "presort/core/report_clock.h"
#include "tests/support/test_support.h"

namespace {

// Fields of pwiz.dat lines (0-based).
enum line2_field {
  // Positions follow from the order of the field calls in pwiz_3600r. A field added or dropped
  // ahead of one of these moves every later constant.
  kLettersMark = 17,
  kFlatsMark = 18,
  kImprintMark = 22,
  kStampsMark = 23,
  kMeterMark = 24,
  kTotalPieces = 26,
  kTotalWeight = 27,
  kAutomationMark = 29,
  kSingleMark = 30,
  kGrandTotal = 31,
  kCents = 32,
};
constexpr int kCardsRow = 0;    // line 3: (count, amount) x 4
// Four cards rows of two fields come first, 4 x 2 = 8.
constexpr int kLettersRow = 8;  // line 3: (rate, count, amount) x 4
// Four letters rows of three fields follow, 8 + 12 = 20; the flats rows take 12 more, which puts
// the automation total at 32.
constexpr int kFlatsRow = 20;
constexpr int kAutomationTotal = 32;
constexpr int kSingleLetters = 2;  // line 4: cards 0-1, letters 2-4, flats 5-7, total 8, mark 9
constexpr int kSingleFlats = 5;
constexpr int kSingleTotal = 8;

// Keeps empty parts, since dropping them would shift the field positions. Text that ends with the
// separator yields one more empty part: "a::" gives "a", "" and "".
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size()) {
    parts.push_back(text.substr(from, at - from));
  }
  parts.push_back(text.substr(from));
  return parts;
}

// Holds the counts a test prices and writes records from them and the global nuv_config. Tests set
// only what differs from a one-ounce letter run.
class Pwiz3600rTest : public presort_testing::logged_test {
 protected:
  void SetUp() override {
    logged_test::SetUp();
    // The record contains the report date, so it is pinned; otherwise the golden comparison would
    // depend on the day of the run.
    set_report_date(report_date{2026, 3, 7});
    std::strcpy(nuv_config.CLASS, "FCM_LTRS");
    nuv_config.WSP_10000THS = 625;
  }
  void TearDown() override {
    // Undoes the pinned date, which lives outside the fixture and would otherwise outlast the
    // test.
    set_report_date(std::nullopt);
    logged_test::TearDown();
  }

  // Writes the record for the counts and returns the file's text.
  std::string record(const tray_counts& trays = {}) {
    const std::string path = dir_.file("pwiz.dat");
    // Binary mode keeps "\r\n" as written on every platform. Opening also truncates, so a test can
    // call record() repeatedly and each call starts from an empty file.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    EXPECT_TRUE(pwiz_3600r(f, nuv_config, counts_, trays, "62703"));
    // Must come before the read: closing flushes what stdio still buffers.
    std::fclose(f);
    return nuvtest::read_file(path);
  }

  // The fields of line (1 to 4) of the record.
  std::vector<std::string> line(int number) {
    const std::vector<std::string> lines = split(record(), "\r\n");
    EXPECT_EQ(lines.size(), 4u);
    // The size check above does not stop the test, so at() is used to throw on a missing line
    // instead of reading past the end.
    return split(lines.at(static_cast<std::size_t>(number - 1)), ":");
  }

  rate_counts counts_;
};

// Prices letters in mills: 507000 + 109947 + 21127 = 638074 for automation, plus 15 x 553 = 8295
// for single price, a grand total of $646.369. Row 2 gets no pieces, so the file also covers an
// empty row among filled ones.
TEST_F(Pwiz3600rTest, LettersRecordMatchesGoldenFile) {
  nuv_config_record& c = nuv_config;
  std::strcpy(c.PH_PERMIT, "1234");
  std::strcpy(c.PH_NAM, "ACME MAILERS");
  std::strcpy(c.PH_CONTACT, "JANE DOE");
  // PH_ADD has no place in the record, so this text would break the comparison if it were written.
  std::strcpy(c.PH_ADD, "NOT WRITTEN");
  std::strcpy(c.PH_POB, "PO BOX 12");
  std::strcpy(c.PH_CTY, "SPRINGFIELD");
  std::strcpy(c.PH_STC, "IL");
  std::strcpy(c.PH_ZIP, "62703");
  std::strcpy(c.PH_TEL, "217-555-0100");
  std::strcpy(c.CUS_NAM, "CUSTOMER CO");
  std::strcpy(c.CUS_CONTACT, "BOB ROE");
  std::strcpy(c.CUS_ADD, "1 MAIN ST");
  std::strcpy(c.CUS_CTY, "DECATUR");
  std::strcpy(c.CUS_STC, "IL");
  std::strcpy(c.CUS_ZIP, "62521");
  std::strcpy(c.MAILID, "JOB 42");
  std::strcpy(c.PERMIT_TYPE, "PI");
  std::strcpy(c.GHOSTNUM, "77");
  std::strcpy(c.CRID, "1234567");
  std::strcpy(c.CRID2, "7654321");
  counts_.counts[kRate5B] = 1000;
  counts_.counts[kRateAB] = 201;
  counts_.counts[kRateMB] = 37;
  counts_.counts[kRate5D] = 15;
  counts_.counts[kRateScfOffset + kRate5B] = 400;  // read by no row
  tray_counts trays;
  trays.one_foot = 2;
  trays.two_foot = 3;
  EXPECT_EQ(record(trays),
            nuvtest::read_file(nuvtest::source_dir() + "/presort/core/testdata/pwiz_3600r_letters.golden"));
}

TEST_F(Pwiz3600rTest, ThousandLettersInRowOne) {
  counts_.counts[kRate5B] = 1000;
  std::strcpy(nuv_config.PERMIT_TYPE, "PI");
  const std::vector<std::string> l2 = line(2);
  const std::vector<std::string> l3 = line(3);
  EXPECT_EQ(l3[kLettersRow], "$0.507");
  EXPECT_EQ(l3[kLettersRow + 1], "1000");
  // The row amount has no dollar sign because the letters rows show it only on the rate; the block
  // total below has one.
  EXPECT_EQ(l3[kLettersRow + 2], "507.000");
  EXPECT_EQ(l3[kAutomationTotal], "$507.000");
  EXPECT_EQ(l3[kAutomationTotal + 1], "x");
  EXPECT_EQ(l2[kGrandTotal], "$507.000");
  EXPECT_EQ(l2[kCents], "$507.00");
  EXPECT_EQ(l2[kImprintMark], "x");
  EXPECT_EQ(l2[kAutomationMark], "x");
  EXPECT_EQ(l2[kSingleMark], "");
  EXPECT_EQ(line(4)[kSingleTotal], "");  // no single-price pieces: empty block total

  // Permit spellings are case-sensitive. This one matches no kind, so the cents field goes blank
  // while the grand total stays.
  std::strcpy(nuv_config.PERMIT_TYPE, "Permit Imprint");
  const std::vector<std::string> default_permit = line(2);
  EXPECT_EQ(default_permit[kCents], "");
  EXPECT_EQ(default_permit[kImprintMark], "");
  EXPECT_EQ(default_permit[kGrandTotal], "$507.000");
}

// Each spelling sets at most one of the three marks, and the mixed-case one sets none.
TEST_F(Pwiz3600rTest, PermitMarks) {
  struct {
    const char* permit;
    const char* imprint;
    const char* stamps;
    const char* meter;
  } kCases[] = {
      {"PI", "x", "", ""},
      {"PERMIT IMPRINT", "x", "", ""},
      {"PC", "", "x", ""},
      {"PS", "", "x", ""},
      {"PM", "", "", "x"},
      {"MT", "", "", "x"},
      {"POSTAGE METER", "", "", "x"},
      {"Permit Imprint", "", "", ""},
  };
  counts_.counts[kRate5B] = 1;
  for (const auto& c : kCases) {
    std::strcpy(nuv_config.PERMIT_TYPE, c.permit);
    const std::vector<std::string> l2 = line(2);
    EXPECT_EQ(l2[kImprintMark], c.imprint) << c.permit;
    EXPECT_EQ(l2[kStampsMark], c.stamps) << c.permit;
    EXPECT_EQ(l2[kMeterMark], c.meter) << c.permit;
    // Compares only whether the cents field is empty, so how 507 mills turn into cents is not
    // checked here.
    EXPECT_EQ(l2[kCents].empty(), std::string(c.imprint).empty()) << c.permit;
  }
}

TEST_F(Pwiz3600rTest, SinglePriceLetterRateByWeight) {
  counts_.counts[kRate5D] = 10;
  // The two weights lie on either side of the heavy letter limit. Ten pieces at 1233 mills are
  // 12330 mills, or "12.330".
  for (const auto& [w, rate, amount] : {std::tuple{1250, "$0.553", "5.530"}, std::tuple{1251, "$1.233", "12.330"}}) {
    nuv_config.WSP_10000THS = w;
    const std::vector<std::string> l4 = line(4);
    EXPECT_EQ(l4[kSingleLetters], rate) << w;
    EXPECT_EQ(l4[kSingleLetters + 1], "10") << w;
    EXPECT_EQ(l4[kSingleLetters + 2], amount) << w;
    EXPECT_EQ(l4[kSingleTotal], "$" + std::string(amount)) << w;
    EXPECT_EQ(l4[kSingleTotal + 1], "x") << w;
  }
}

TEST_F(Pwiz3600rTest, FlatsRatesByWeight) {
  struct {
    int32_t w;
    // Pairs of weights around each change: 625 and 626 for the first step, 1250 and 1251 for the
    // second, 7500 and 7501 for the last. 50000 shows the cap, 1300 + 12 x 240 = 4180.
    int64_t h;
  } kCases[] = {{1, 1300},    {625, 1300},  {626, 1540},  {1250, 1540},
                {1251, 1780}, {7500, 3940}, {7501, 4180}, {50000, 4180}};
  for (const auto& c : kCases) {
    EXPECT_EQ(first_class_flats_h(c.w), c.h) << c.w;
    const std::array<int64_t, 5> rates = first_class_rates(first_class_group::flats, c.w);
    EXPECT_EQ(rates[0], c.h - 459);
    EXPECT_EQ(rates[3], c.h - 56);
    EXPECT_EQ(rates[4], c.h);
  }
  std::strcpy(nuv_config.CLASS, "FCM_FLTS");
  nuv_config.WSP_10000THS = 626;
  // kRate3B feeds row 2, whose three fields start at kFlatsRow + 3. The amount is 3 x 1287 = 3861
  // mills.
  counts_.counts[kRate3B] = 3;
  counts_.counts[kRate5D] = 2;
  const std::vector<std::string> l2 = line(2);
  EXPECT_EQ(l2[kLettersMark], "");
  EXPECT_EQ(l2[kFlatsMark], "x");
  const std::vector<std::string> l3 = line(3);
  EXPECT_EQ(l3[kFlatsRow + 3], "$1.287");  // 1540 - 253
  EXPECT_EQ(l3[kFlatsRow + 5], "3.861");
  // The same count leaves the letters row blank, since only the selected group is filled.
  EXPECT_EQ(l3[kLettersRow + 3], "");
  const std::vector<std::string> l4 = line(4);
  EXPECT_EQ(l4[kSingleFlats], "$1.540");
  EXPECT_EQ(l4[kSingleFlats + 2], "3.080");
}

TEST_F(Pwiz3600rTest, CardsHaveCountAndDollarAmount) {
  nuv_config.CARDS = 1;
  counts_.counts[kRate3B] = 4;
  counts_.counts[kRate5D] = 1;
  const std::vector<std::string> l3 = line(3);
  // Cards rows are two fields wide, so row 2 starts at offset 2 with its count.
  EXPECT_EQ(l3[kCardsRow + 2], "4");
  EXPECT_EQ(l3[kCardsRow + 3], "$1.512");  // 4 x 378
  EXPECT_EQ(l3[kLettersRow + 4], "");
  const std::vector<std::string> l4 = line(4);
  EXPECT_EQ(l4[0], "1");
  EXPECT_EQ(l4[1], "$0.406");
  EXPECT_EQ(line(2)[kLettersMark], "x");
}

TEST_F(Pwiz3600rTest, NoPiecesLeaveEmptyRowsAndTotals) {
  const std::vector<std::string> l2 = line(2);
  EXPECT_EQ(l2[kTotalPieces], "0");
  EXPECT_EQ(l2[kTotalWeight], "0.0000");
  EXPECT_EQ(l2[kAutomationMark], "");
  EXPECT_EQ(l2[kSingleMark], "");
  EXPECT_EQ(l2[kGrandTotal], "$0.000");
  for (const std::string& field : line(3)) EXPECT_EQ(field, "");
  for (const std::string& field : line(4)) EXPECT_EQ(field, "");
}

TEST_F(Pwiz3600rTest, TotalsAreNotBoundTo32Bits) {
  // The count alone exceeds 32 bits, and the product is 2535000000000 mills.
  counts_.counts[kRate5B] = 5'000'000'000;  // 5e9 x 507 mills
  counts_.counts[kRateAD] = 7;              // counted in the total pieces, priced by no row
  const std::vector<std::string> l2 = line(2);
  EXPECT_EQ(l2[kGrandTotal], "$2535000000.000");
  EXPECT_EQ(l2[kTotalPieces], "5000000007");
  // 5000000007 x 625 = 3125000004375 ten-thousandths of a pound, so the last digits would show any
  // loss of precision.
  EXPECT_EQ(l2[kTotalWeight], "312500000.4375");
}

TEST_F(Pwiz3600rTest, FailedWriteReturnsFalse) {
  const std::string path = dir_.file("pwiz.dat");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // Stops the test here, because a null file would otherwise be passed on to pwiz_3600r.
  ASSERT_NE(f, nullptr);
  {
    // The braces end the injected fault before fclose, which has to work normally. The test closes
    // the file itself, as pwiz_3600r leaves it open even when it fails.
    platform::scoped_fault fault(platform::sys_op::write, 1, ENOSPC);
    EXPECT_FALSE(pwiz_3600r(f, nuv_config, counts_, {}, "62703"));
  }
  std::fclose(f);
  EXPECT_NE(log().find("ERROR: write(pwiz.dat) failed"), std::string::npos);
}

}  // namespace
