/*
 * Checks how parse_record() fills a DUP_RECORD from the fields of one coded-list line, and how
 * dup_key_compare() orders finished records. Two tables of cases drive the checks of result codes
 * and delivery lines, one test instance a row. The name tests parse as well; the one on
 * normalising writes its tables first, because a table is loaded at its first lookup and that
 * result is kept. The ordering test does no parsing and builds its records directly, so that each
 * deciding field can be set on its own.
 */
#include "dedupe/dup_record.h"

#include <gtest/gtest.h>

#include <string>

#include "dedupe/dedupe_testing.h"

namespace {

// One line to parse and what must come of it. When result is not 0, only it and log_text are
// compared, and the expected fields from zip5 to rural_route go unread.
struct RecordCase {
  const char* name;
  const char* code;
  const char* delivery;
  const char* last;
  int result;
  const char* zip5;
  const char* zip4;
  const char* point;
  int highrise;
  int highrise_default;
  int rural_route;
  const char* log_text;  // in the log after a failure
};

// Several rows mark limits. D=123 gives the point "12", so two characters are kept, and P=98761
// gives the ZIP+4 "9876". F=P1 does not stand in for a P= tag. The short last lines miss by one
// character: "2345-6789" has 9 where "12345-6789" has 10, and "1234" has 4 where a ZIP has 5.
// rural_route takes three values here: 1 for RR, -1 for R1, 0 for neither.
const RecordCase kRecords[] = {
    {"Automation", "4av Q=HD F=S..RR R=C001 D=123", "12 MAIN ST", "ALBANY NY 12345-6789", 0, "12345", "6789", "12",
     1, 0, 1, ""},
    {"HighriseDefault", "4av Q=HSD F=H..R1 D=45", "12 MAIN ST", "ALBANY NY 12345-6789", 0, "12345", "6789", "45", 1,
     1, -1, ""},
    {"NotHighrise", "4av Q=SS F=S D=45", "12 MAIN ST", "ALBANY NY 12345-6789", 0, "12345", "6789", "45", 0, 0, 0, ""},
    {"AutomationWithoutDeliveryPoint", "4av Q=S F=S R=C001", "12 MAIN ST", "ALBANY NY 12345-6789", -1, "", "", "", 0,
     0, 0, "AUTO DP NOT FOUND"},
    {"AutomationLastLineTooShort", "4av D=12", "12 MAIN ST", "2345-6789", -1, "", "", "", 0, 0, 0,
     "AUTO ZIP NOT FOUND"},
    {"Category3TakesTheZip4AfterP", "3ps Q=S F=P1 P=98761 R=C001", "12 MAIN ST", "ALBANY NY 12345", 0, "12345",
     "9876", "", 0, 0, 0, ""},
    {"Category3WithoutP", "3ps Q=S F=P1", "12 MAIN ST", "ALBANY NY 12345", -1, "", "", "", 0, 0, 0,
     "AUTO ZP6 NOT FOUND"},
    {"Category2", "2pn Q=S", "12 MAIN ST", "ALBANY NY 12345", 0, "12345", "", "", 0, 0, 0, ""},
    {"Category2LastLineTooShort", "2pn Q=S", "12 MAIN ST", "1234", -1, "", "", "", 0, 0, 0, "AUTO ZIP NOT FOUND"},
    {"UncodedNeedsNoZip", "0nz", "", "", 0, "", "", "", 0, 0, 0, ""},
};

class ParseRecord : public DedupeTest, public testing::WithParamInterface<RecordCase> {};

TEST_P(ParseRecord, ReadsTheCodesOfTheLine) {
  const RecordCase& c = GetParam();
  const int category = dup_category(c.code);
  const list_record_view view{c.code, "JOHN SMITH", "", c.delivery, c.last};
  DUP_RECORD record;
  // A wrong result ends the test here, since the branch below relies on the parse having gone the
  // way the row says.
  ASSERT_EQ(parse_record(view, dup_group_of(category), category, &record), c.result);
  if (c.result != 0) {
    EXPECT_NE(log().find("FATAL parse_record() ERROR"), std::string::npos) << log();
    EXPECT_NE(log().find(c.log_text), std::string::npos) << log();
    return;
  }
  EXPECT_STREQ(record.zip5, c.zip5);
  EXPECT_STREQ(record.zip4, c.zip4);
  EXPECT_STREQ(record.delivery_point, c.point);
  EXPECT_EQ(record.highrise, c.highrise);
  EXPECT_EQ(record.highrise_default, c.highrise_default);
  EXPECT_EQ(record.rural_route, c.rural_route);
}

INSTANTIATE_TEST_SUITE_P(Lines, ParseRecord, testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty key on a row with an address means the key is not compared, which spares the
// 127-character row from repeating its text.
struct DeliveryCase {
  const char* name;
  std::string delivery;
  bool has_address;
  const char* key;
  const char* part2;
  const char* part3;
  const char* part4;
};

// Two or more blanks part the pieces. In "A  B   C  D  E" the three blanks make one break, and the
// fourth piece keeps its inner double blank as "D  E".
const DeliveryCase kDeliveries[] = {
    {"OnePiece", "12 MAIN ST", true, "12 MAIN ST", "", "", ""},
    {"UnitPiece", "12 MAIN ST  APT 4", true, "12 MAIN ST", "APT 4", "", ""},
    {"FourPiecesKeepTheRest", "A  B   C  D  E", true, "A", "B", "C", "D  E"},
    {"LineOf127", std::string(127, 'X'), true, "", "", "", ""},
    {"LineOf128HasNoAddress", std::string(128, 'X'), false, "", "", "", ""},
};

class DeliveryPieces : public DedupeTest, public testing::WithParamInterface<DeliveryCase> {};

TEST_P(DeliveryPieces, SplitAtDoubleBlanks) {
  const DeliveryCase& c = GetParam();
  const list_record_view view{"2pn", "", "", c.delivery, "ALBANY NY 12345"};
  DUP_RECORD record;
  // An overlong delivery line is no failure: the row of 128 characters also expects 0 and only
  // goes without an address.
  ASSERT_EQ(parse_record(view, DUP_GROUP_NON_AUTO, 2, &record), 0);
  EXPECT_EQ(record.has_address, c.has_address);
  if (c.has_address && *c.key != '\0') {
    EXPECT_EQ(record.address_key(), c.key);
  }
  EXPECT_EQ(record.address_part(0), c.part2);
  EXPECT_EQ(record.address_part(1), c.part3);
  EXPECT_EQ(record.address_part(2), c.part4);
}

INSTANTIATE_TEST_SUITE_P(Lines, DeliveryPieces, testing::ValuesIn(kDeliveries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DedupeTest, RecordNamesAreNormalisedThroughTheTables) {
  // Rows are listed in ascending key order, because lookups are binary searches.
  write_table("ddf.dat", table_records(normalize_first_layout, {{"BILL", "WILLIAM"}, {"JIM", "JAMES"}}));
  write_table("ddl.dat", table_records(normalize_last_layout, {{"SMYTHE", "SMITH"}}));
  const list_record_view view{"2pn", "", "Bill Jim Smythe", "12 MAIN ST", "ALBANY NY 12345"};
  DUP_RECORD record;
  ASSERT_EQ(parse_record(view, DUP_GROUP_NON_AUTO, 2, &record), 0);
  EXPECT_EQ(record.name(), "BILL JIM SMYTHE");  // the second name line, the first being empty
  // First and middle names both take their standard form from ddf.dat, the last name from ddl.dat,
  // while name() keeps the words as they came, in upper case.
  EXPECT_EQ(record.first(), "WILLIAM");
  EXPECT_EQ(record.middle(), "JAMES");
  EXPECT_EQ(record.last(), "SMITH");
}

TEST_F(DedupeTest, NameLineOf255IsNotTaken) {
  // 5 characters and 250 more make 255. The record still parses, with an empty name.
  const std::string long_name = "JOHN " + std::string(250, 'X');
  const list_record_view view{"2pn", long_name, "", "12 MAIN ST", "ALBANY NY 12345"};
  DUP_RECORD record;
  ASSERT_EQ(parse_record(view, DUP_GROUP_NON_AUTO, 2, &record), 0);
  EXPECT_EQ(record.name(), "");
}

// Sort order: records built with the fields that decide it.
DUP_RECORD sort_record(const char* zip5, const char* key, int highrise, const char* zip4, const char* part2 = "") {
  DUP_RECORD r;
  std::snprintf(r.zip5, sizeof r.zip5, "%s", zip5);
  std::snprintf(r.zip4, sizeof r.zip4, "%s", zip4);
  r.set_address(key, part2, "", "");
  r.highrise = highrise;
  r.has_address = true;
  return r;
}

struct OrderCase {
  const char* name;
  DUP_RECORD a;
  DUP_RECORD b;
  int order;
};

// In every row but Zip4Last a lower-ranking field points the other way, so a comparison in the
// wrong order fails. ZipFirst, for one, gives the smaller ZIP the larger address key.
TEST(CompareDupRecords, OrdersByAddress) {
  const OrderCase cases[] = {
      {"ZipFirst", sort_record("10001", "9 B ST", 0, ""), sort_record("10002", "1 A ST", 0, ""), -1},
      {"AddressKey", sort_record("10001", "1 A ST", 0, "0002"), sort_record("10001", "9 B ST", 0, "0001"), -1},
      {"HighriseBeforeOthers", sort_record("10001", "1 A ST", 1, "0009"), sort_record("10001", "1 A ST", 0, "0001"),
       -1},
      {"Zip4BeforeUnitWhenNotHighrise", sort_record("10001", "1 A ST", 0, "0001", "APT 9"),
       sort_record("10001", "1 A ST", 0, "0002", "APT 1"), -1},
      {"UnitBeforeZip4WhenHighrise", sort_record("10001", "1 A ST", 1, "0002", "APT 1"),
       sort_record("10001", "1 A ST", 1, "0001", "APT 9"), -1},
      {"MissingUnitFirst", sort_record("10001", "1 A ST", 1, "0002", ""),
       sort_record("10001", "1 A ST", 1, "0001", "APT 1"), -1},
      {"Zip4Last", sort_record("10001", "1 A ST", 1, "0001", "APT 1"),
       sort_record("10001", "1 A ST", 1, "0002", "APT 1"), -1},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(dup_key_compare(c.a, c.b), c.order) << c.name;
    // Swapping the records must flip the sign, or a sort would depend on which one came first.
    EXPECT_EQ(dup_key_compare(c.b, c.a), -c.order) << c.name;
  }
  const DUP_RECORD same = sort_record("10001", "1 A ST", 0, "0001");
  EXPECT_EQ(dup_key_compare(same, same), 0);
  EXPECT_EQ(compare_dup_records(&same, &same), 1);  // a new equal record goes after
}

}  // namespace
