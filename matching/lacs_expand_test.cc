// The LACSLink conversion on LACSLink files of its own, without the AMS-II
// database: the outcomes that end before a conversion is written (result
// codes 0, 1, 2 and 5), the expansion of records into conversions, a lookup
// that fails, and the texts a conversion takes from the text tables and
// the secondary value.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "matching/lacs_convert.h"
#include "matching/thread_record.h"
#include "platform/fault.h"
#include "refdata/lacs_test_files.h"

namespace {

// Index lines and records:
//   14201 "5 DEAD END RD"  -> 14201-3001-05: two records without new address
//   14201 "7 TWIN RD"      -> 14201-6001-07: two equal records, one line
//   78702 "RR 2 BOX 15"    -> 78702-7401-15
//   14201-7001: 65 records of one number each, all of delivery point 01:
//   10001, then 1, 101, ... 6201, then 100001
// Street records: PO BOX of 10001, RR 2 of 78702.
lacs_data_set conversion_files() {
  lacs_data_set d;
  d.lines = {{"14201", "5 DEAD END RD", "14201300105", ""},
             {"14201", "7 TWIN RD", "14201600107", ""},
             {"78702", "RR 2 BOX 15", "78702740115", ""}};
  lacs_new_address none;
  none.zip4 = "142013001";
  none.has_address = false;
  lacs_new_address twin;
  twin.zip4 = "142016001";
  twin.street = "TWIN";
  twin.suffix = "RD";
  twin.primary_low = twin.primary_high = "7";
  twin.addon_low = twin.addon_high = "6001";
  twin.last_line = "X14201";
  twin.route = "C001";
  lacs_new_address oak = twin;
  oak.zip4 = "787027401";
  oak.street = "OAK";
  oak.primary_low = oak.primary_high = "1515";
  oak.addon_low = oak.addon_high = "7401";
  d.records = {none, none, twin, twin, oak};
  std::vector<std::string> numbers = {"10001"};
  for (int k = 0; k <= 62; ++k) numbers.push_back(std::to_string(100 * k + 1));
  numbers.push_back("100001");
  for (const std::string& number : numbers) {
    lacs_new_address many = twin;
    many.zip4 = "142017001";
    many.street = "MANY";
    many.primary_low = many.primary_high = number;
    many.addon_low = many.addon_high = "7001";
    d.records.push_back(many);
  }
  d.cities = {{"X14201", "NY", "BUFFALO"}};
  d.streets = {{"10001", "", "PO BOX", "", ""}, {"78702", "", "RR 2", "", ""}};
  return d;
}

// The calling thread's record reset for a new address.
thread_record& record() {
  thread_record& r = *current_record();
  reset_address(r);
  r.lines = line_table{};
  return r;
}

class LaxConversionFiles : public lacstest::lacs_file_test {
 protected:
  void SetUp() override {
    lacstest::lacs_file_test::SetUp();
    write(conversion_files());
  }
};

template <std::size_t N>
void put(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

// A chosen candidate as the searches would give it.
struct Chosen {
  const char* type_notes;
  const char* zip;
  const char* primary;
  const char* street;
  const char* suffix = "";
  const char* unit = "";
  const char* secondary = "";
};

match_candidate candidate(const Chosen& c) {
  match_candidate m;
  std::memset(&m, 0, sizeof m);
  put(m.type_notes, c.type_notes);
  put(m.zip, c.zip);
  put(m.primary, c.primary);
  put(m.street, c.street);
  put(m.suffix, c.suffix);
  put(m.unit, c.unit);
  put(m.secondary, c.secondary);
  return m;
}

struct OutcomeCase {
  const char* name;
  Chosen chosen;
  int route_number;  // of the parse, for a route candidate
  int kind;
  int result;  // LACSLink result code; it starts at 9 to show a code left alone
  int retry;
  const char* key_line;  // the line last looked up; "-" none
};

const std::string kLongNumber(44, '1');

const OutcomeCase kOutcomes[] = {
    {"StreetWithoutLIsNoCase", {"S ", "14201", "5", "DEAD END", "RD"}, 0, LAX_KIND_NONE, 9, 0, "-"},
    {"LineNotInTheIndex", {"S L", "14201", "9", "DEAD END", "RD"}, 0, LAX_KIND_MARKED, LAX_NOT_FOUND, 0,
     "9 DEAD END RD"},
    {"RecordsWithoutNewAddress", {"S L", "14201", "5", "DEAD END", "RD"}, 0, LAX_KIND_MARKED, LAX_NO_NEW_ADDRESS, 0,
     "5 DEAD END RD"},
    {"FoundWithoutTheUnit", {"S L", "14201", "5", "DEAD END", "RD", "APT", "5"}, 0, LAX_KIND_MARKED,
     LAX_NO_NEW_ADDRESS, 1, "5 DEAD END RD"},
    // 55 characters, and SKYGHYLLE's last E the only vowel that may go.
    {"ShapedLineCannotBeMade", {"S L", "14201", "1234567890123456789012", "BRYNN WYTHCRYPTS SKYGHYLLE X", "EXT"}, 0,
     LAX_KIND_MARKED, LAX_NOT_FOUND, 0, "-"},
    {"PoBoxWithoutStreetRecord", {"P ", "14201", "77", "PO BOX"}, 0, LAX_KIND_NONE, 9, 0, "-"},
    {"PoBoxLineNotInTheIndex", {"P ", "10001", "77", "PO BOX"}, 0, LAX_KIND_POBOX, LAX_NOT_CONVERTED, 0,
     "PO BOX 77"},
    {"PoBoxLineLongerThanAKey", {"P ", "10001", kLongNumber.c_str(), "PO BOX"}, 0, LAX_KIND_POBOX, LAX_NOT_CONVERTED,
     0, "-"},
    {"RouteWithoutStreetRecord", {"R D", "78702", "15", "RR 9"}, 9, LAX_KIND_NONE, 9, 0, "-"},
    {"RouteWithoutD", {"R ", "78702", "15", "RR 2"}, 2, LAX_KIND_NONE, 9, 0, "-"},
    {"RouteLineNotInTheIndex", {"R D", "78702", "16", "RR 2"}, 2, LAX_KIND_ROUTE, LAX_NOT_FOUND, 0, "RR 2 BOX 16"},
    {"RouteLineLongerThanAKey", {"R D", "78702", kLongNumber.c_str(), "RR 2"}, 2, LAX_KIND_ROUTE, LAX_NOT_FOUND, 0,
     "-"},
};

class LaxConvertOutcome : public LaxConversionFiles, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(LaxConvertOutcome, SetsTheResultCode) {
  const OutcomeCase& c = GetParam();
  ASSERT_EQ(open(true), 0) << log();
  thread_record& r = record();
  r.words.lacs_result = 9;
  put(r.lacs.key_line, "-");
  r.analysis.forms.route_kind = ROUTE_RURAL;
  r.analysis.forms.route_number = static_cast<std::int16_t>(c.route_number);
  const match_candidate chosen = candidate(c.chosen);
  match_candidate free = candidate({"", "", "", ""});
  EXPECT_EQ(lax_convert(r, &chosen, free), 0);
  EXPECT_EQ(r.lacs_conversion.kind, c.kind);
  EXPECT_EQ(r.words.lacs_result, c.result);
  EXPECT_EQ(r.lacs_conversion.retry, c.retry);
  EXPECT_STREQ(r.lacs.key_line, c.key_line);
  EXPECT_EQ(free.type_notes[0], '\0') << "nothing written into the free candidate";
}

INSTANTIATE_TEST_SUITE_P(Cases, LaxConvertOutcome, testing::ValuesIn(kOutcomes),
                         [](const auto& i) { return std::string(i.param.name); });

// In file mode each probe of the index is a read; the first one fails.
TEST_F(LaxConversionFiles, AReadFailureGivesNoConversion) {
  ASSERT_EQ(open(false), 0) << log();
  thread_record& r = record();
  const match_candidate chosen = candidate({"S L", "14201", "5", "DEAD END", "RD", "APT", "5"});
  match_candidate free = candidate({"", "", "", ""});
  {
    const platform::scoped_fault fault(platform::sys_op::read, 1);
    EXPECT_EQ(lax_convert(r, &chosen, free), 0);
  }
  EXPECT_EQ(r.words.lacs_result, LAX_NOT_FOUND);
  EXPECT_EQ(r.lacs_conversion.retry, 0) << "no second lookup after a failed one";
  EXPECT_NE(log().find("lax_convert()"), std::string::npos) << log();
  // The same address without the fault reaches its records.
  EXPECT_EQ(lax_convert(r, &chosen, free), 0);
  EXPECT_EQ(r.words.lacs_result, LAX_NO_NEW_ADDRESS);
}

// Runs lax_expand over the records of `key` (its 11 digits found).
int expand(thread_record& r, const char* key) {
  std::snprintf(r.lacs.found_key, sizeof r.lacs.found_key, "%s", key);
  const lacs_rv9_record* first = nullptr;
  const int n = lax_find_run(&first);
  return lax_expand(r, first, n);
}

TEST_F(LaxConversionFiles, TwoRecordsOfOneLineGiveOneConversion) {
  ASSERT_EQ(open(true), 0) << log();
  thread_record& r = record();
  EXPECT_EQ(expand(r, "14201600107"), 0);
  ASSERT_EQ(r.lacs_conversion.count, 1);
  const lax_conversion& c = r.lacs_conversion.slots[0];
  EXPECT_STREQ(c.line, "7 TWIN RD");
  EXPECT_STREQ(c.zip, "14201");
  EXPECT_STREQ(c.addon, "6001");
  EXPECT_STREQ(c.delivery_point, "07");
}

TEST_F(LaxConversionFiles, RecordsWithoutAddressAreCounted) {
  ASSERT_EQ(open(true), 0) << log();
  thread_record& r = record();
  EXPECT_EQ(expand(r, "14201300105"), 2);
  EXPECT_EQ(r.lacs_conversion.count, 0);
}

// The choice runs on the 64 kept: for a PO box the longest primary number
// wins, which would be the 65th, 100001, had it been kept.
TEST_F(LaxConversionFiles, TheSixtyFifthConversionIsLeftOutAndLogged) {
  ASSERT_EQ(open(true), 0) << log();
  thread_record& r = record();
  EXPECT_EQ(expand(r, "14201700101"), 0);
  EXPECT_EQ(r.lacs_conversion.count, LAX_CONVERSIONS);
  EXPECT_EQ(r.lacs_conversion.dropped, 1);
  EXPECT_STREQ(r.lacs_conversion.slots[LAX_CONVERSIONS - 1].line, "6201 MANY RD");
  const std::string text = log();
  const std::size_t at = text.find("LACSLink conversions past 64 left out");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find("100001 MANY RD", at), std::string::npos) << text;
  r.lacs_conversion.input.type = 'P';
  EXPECT_EQ(lax_choose(r), 0);
  EXPECT_STREQ(r.lacs_conversion.slots[0].primary, "10001");
}

// The writer's small universe (refdata/lacs_test_files.h): "12 HILL RD" of
// 00926 leads to 00926-0001-12 with the secondary value "1/2" (class 1),
// "40 TOWER PL" of 14201 to suite 7 of a highrise with "BSMT" (class 3).
struct FinishCase {
  const char* name;
  bool urbanization_row;  // llk_urbx.lst holds 00926-0001
  Chosen chosen;
  const char* primary;
  const char* unit;
  const char* secondary;
  const char* extra;  // the extra secondary text
  const char* urbanization;
  const char* type_notes;
  const char* zip;  // ZIP-add-on
  const char* city;  // city and state of the record's last line number
};

const FinishCase kFinishes[] = {
    {"HalfAfterThePrimaryAndUrbanizationOfTheTable", true, {"S L", "00926", "12", "HILL", "RD"}, "12 1/2", "APT", "",
     "", "URB LAS VEGAS", "S .01", "00926-0001", "SAN JUAN PR"},
    {"UrbanizationOfTheInput", false, {"S L", "00926", "12", "HILL", "RD"}, "12 1/2", "APT", "", "", "URB EL PRADO",
     "S .01^", "00926-0001", "SAN JUAN PR"},
    {"LettersBesideASuite", true, {"S L", "14201", "40", "TOWER", "PL"}, "40", "STE", "7", "BSMT", "", "H .01",
     "14201-4001", "BUFFALO NY"},
};

class LaxFinish : public lacstest::lacs_file_test, public testing::WithParamInterface<FinishCase> {};

TEST_P(LaxFinish, WritesTheConversion) {
  const FinishCase& c = GetParam();
  lacs_data_set data = lacstest::small_universe();
  if (!c.urbanization_row) data.urbanizations.clear();
  write(data);
  ASSERT_EQ(open(true), 0) << log();
  thread_record& r = record();
  match_candidate chosen = candidate(c.chosen);
  put(chosen.urbanization, "URB EL PRADO");
  match_candidate free = candidate({"", "", "", ""});
  ASSERT_EQ(lax_convert(r, &chosen, free), 1) << log();
  EXPECT_EQ(r.words.lacs_result, LAX_CONVERTED);
  EXPECT_STREQ(free.primary, c.primary);
  EXPECT_STREQ(free.unit, c.unit);
  EXPECT_STREQ(free.secondary, c.secondary);
  EXPECT_STREQ(free.previous_secondary, c.extra);
  EXPECT_STREQ(free.urbanization, c.urbanization);
  EXPECT_STREQ(free.type_notes, c.type_notes);
  EXPECT_EQ(std::string(free.zip) + "-" + free.zip4, c.zip);
  EXPECT_EQ(std::string(free.city) + " " + free.state, c.city);
}

INSTANTIATE_TEST_SUITE_P(Conversions, LaxFinish, testing::ValuesIn(kFinishes),
                         [](const auto& i) { return std::string(i.param.name); });

// "200 ELM ST" leads to 200 ELM AVE and 200 ELM CT SW; without DPV data
// no rule picks one.
TEST_F(LaxConversionFiles, TwoConversionsWithoutAChoice) {
  write(lacstest::small_universe());
  ASSERT_EQ(open(true), 0) << log();
  thread_record& r = record();
  const match_candidate chosen = candidate({"S L", "14201", "200", "ELM", "ST"});
  match_candidate free = candidate({"", "", "", ""});
  EXPECT_EQ(lax_convert(r, &chosen, free), 0);
  EXPECT_EQ(r.lacs_conversion.count, 2);
  EXPECT_EQ(r.words.lacs_result, LAX_UNDECIDED);
}

}  // namespace
