// PS Form 3553 counts and line, and the NCOALink ids.
#include <gtest/gtest.h>

#include <string>

#include "batchsvc/ncoa_ids.h"
#include "batchsvc/ovsvc_testing.h"
#include "batchsvc/ps3553.h"
#include "common/daynum.h"

namespace batchsvc {
namespace {

using testing_support::case_name;

struct CountCase {
  const char* name;
  std::string result_text;
  bool routing_code;
  ps3553_counts counts;
};
class Ps3553Count : public testing::TestWithParam<CountCase> {};

TEST_P(Ps3553Count, OneRecord) {
  const CountCase& c = GetParam();
  // decode_result_text takes a writable string and may rewrite class letters in it, so the test
  // works on a copy of the const row.
  std::string text = c.result_text;
  diag_record d;
  // Category 0 is a success here, as "0nz X" shows. Only negative returns are errors, and ASSERT
  // ends the test before a half-filled record is counted.
  ASSERT_GE(decode_result_text(&text, "", &d), 0);
  ps3553_counts got;
  // The counts do not follow the coding level alone: "1ps X" decodes to level 0, yet with the flag
  // set it is expected under ZP5.
  update_ps3553_counts(&got, d, c.routing_code);
  const ps3553_counts& e = c.counts;
  EXPECT_EQ(got.CNT, e.CNT);
  EXPECT_EQ(got.ZP4, e.ZP4);
  EXPECT_EQ(got.CRT, e.CRT);
  EXPECT_EQ(got.ZP5, e.ZP5);
  EXPECT_EQ(got.HEX, e.HEX);
  EXPECT_EQ(got.HDF, e.HDF);
  EXPECT_EQ(got.REX, e.REX);
  EXPECT_EQ(got.RDF, e.RDF);
  EXPECT_EQ(got.LAX, e.LAX);
  EXPECT_EQ(got.LOT, e.LOT);
  EXPECT_EQ(got.DPV, e.DPV);
  EXPECT_EQ(got.SLK, e.SLK);
}
// Columns of the counts: CNT ZP4 CRT ZP5 HEX HDF REX RDF LAX LOT DPV EWS SLK.
const CountCase kCountCases[] = {
    {"NoMatch", "0nz X", false, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"ZipOnlyWithRoutingCode", "1ps X", true, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Zip", "2pn M=1 Q=AS1 F=AA", true, {1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"EmptyElotNotLot", "4av M=1 Q=AS1 F=AAC R=C001 D=42", true, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {"ElotD0000NotLot", "4av M=1 Q=AS1 F=AAC R=C001 D=42 E=D0000", true, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {"ElotCounted", "4av M=1 Q=AS1 F=AAC R=C001 D=42 E=A0012", true, {1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
    {"HighriseExact", "4av M=1 Q=HS1 F=AAC R=C001 D=42", true, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0}},
    {"HighriseDefault", "4av M=1 Q=HSD F=AAC R=C001 D=42", true, {1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0}},
    {"RuralDefaultLacsSuite", "4av M=1 Q=RSD F=AAC R=C001 D=42 S=A L=YA", true,
     {1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1}},
    {"DOnlyFromTheThirdCharacter", "4av M=1 Q=RD1 F=AAC R=C001 D=42", true, {1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Records, Ps3553Count, testing::ValuesIn(kCountCases), case_name<CountCase>);

TEST(Ps3553Line, FieldsDatesAndLineEnd) {
  ps3553_counts c;
  // Fields left unset must print as 0, so both line tests rely on ps3553_counts starting at zero.
  c.CNT = 7;
  c.LOT = 2;
  const DAYNUM day = date_to_daynum(2026, 12, 17);
  const std::string line = ps3553_line(c, "1126", day, list_type_description('C'));
  // "1126" is written as the 15th of that month. The next four dates are the given day and that
  // day plus 90, 180 and 365 days; six calendar months would give 06/17/27, not 06/15/27.
  EXPECT_TRUE(line.starts_with("7\t0\t0\t0\t11/15/26\t12/17/26\t03/17/27\t06/15/27\t12/17/27\t0\t0\t0\t0\t0\t"
                               "Customers (Internal List)\t1\tNUV\t"))
      << line;
  EXPECT_TRUE(line.ends_with("\t2\t0\t0\t0\r\r\n")) << line;
  // 28 tabs make 29 fields. The checks above see only the two ends of the line, so this one
  // catches a field lost or added between them.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 28);
}

// A description longer than any fixed line buffer stays whole, and so do
// the counts and the line end after it.
TEST(Ps3553Line, LongDescriptionKeepsTheLineWhole) {
  ps3553_counts c;
  c.SLK = 5;
  const std::string description(3000, 'D');
  const std::string line = ps3553_line(c, "1126", date_to_daynum(2026, 12, 17), description);
  // The tabs on both sides make a shortened description fail the search.
  EXPECT_NE(line.find("\t" + description + "\t1\tNUV\t"), std::string::npos);
  EXPECT_TRUE(line.ends_with("\t0\t0\t0\t5\r\r\n"));
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 28);
}

struct IdCase {
  const char* name;
  std::string id;
  std::string expected;
};
class NcoaIds : public testing::TestWithParam<IdCase> {};
TEST_P(NcoaIds, Form) { EXPECT_EQ(GetParam().id, GetParam().expected); }
// The ids are computed while this table is built, before the tests run. Owner key 0 gives 0QGLJ
// and the last key below the limit gives 0QGLI, one less, so owner keys are shifted by 1,234,567
// and wrap at the limit. The broker key is not shifted: 35 is 0000Z.
const IdCase kIdCases[] = {
    {"OwnerRotated", owner_id(0, 123456, 7, 'C'), "QTRX12345607" "0QGLJ" "C"},  // 1,234,567 in base 36
    {"OwnerNumberOutOfRange", owner_id(0, 1, 53, 'A'), "QTRX00000199" "0QGLJ" "A"},
    {"OwnerKeyAtLimit", owner_id(kNcoaKeyLimit, 1, 1, 'A'), "*** ERROR ***"},
    {"OwnerKeyWrapsAround", owner_id(kNcoaKeyLimit - 1, 0, 1, 'A'), "QTRX00000001" "0QGLI" "A"},
    {"Broker", broker_id(35, 42, 'G'), "QTRX000042G0000Z"},
    {"BrokerKeyAtLimit", broker_id(kNcoaKeyLimit, 1, 'G'), "*** ERROR ***"},
};
INSTANTIATE_TEST_SUITE_P(Ids, NcoaIds, testing::ValuesIn(kIdCases), case_name<IdCase>);

TEST(NcoaIds, PartyFields) {
  // Fields are cut at "::" and reading ends at ">", so "rest" appears nowhere. The text holds four
  // fields, and the fifth one asked for comes back empty.
  const std::vector<std::string> f = split_party_fields("12::345678::7::NAME>rest", 5);
  EXPECT_EQ(f, (std::vector<std::string>{"12", "345678", "7", "NAME", ""}));
}

}  // namespace
}  // namespace batchsvc
