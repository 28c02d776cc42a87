/*
 * Runs block scans and lookups end to end on blocks built in the tests. Blocks are put into a file
 * with add, which gives back the offset, and only then is the file opened and Zip4Range or
 * Zip4RangeLookup called with that offset. Listings are compared as whole strings, lookups as a
 * line of hits, and the log is searched for what a failure writes. Tests with a negative offset
 * put another block in front, because the first block sits at 0, which has no negative.
 */
#include "refdata/zip4_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "refdata/zip4_format.h"
#include "refdata/zip4_test_blocks.h"
#include "refdata/zip4_test_files.h"

namespace {

using namespace zip4test;
using zip4_format::kCodeAltr;
using zip4_format::kCodeBldg;
using zip4_format::kCodeFirm;

class Zip4Scan : public zip4_file_test {
 protected:
  // Scans in a listing mode and gives the text back; the string is made before buf is destroyed.
  // size includes the terminating NUL, and count receives the scan's result, negative codes
  // included.
  std::string range_text(int32_t offset, char mode, std::size_t size = 4096, int* count = nullptr) {
    std::vector<char> buf(size);
    zip4_scan_out out;
    out.text = buf.data();
    out.size = buf.size();
    const int n = Zip4Range(0, offset, mode, "", "", &out);
    if (count != nullptr) *count = n;
    return out.text;
  }
};

// Each record puts another column to work: the leading hyphen shown as 0, a city key with its plus
// sign, the L mark, a non-delivery code in both add-on columns, and a firm name whose route reads
// FIRM.
TEST_F(Zip4Scan, ModeRListsEveryRecord) {
  const int32_t at = add(0, {range("-DR-", "-DR-", 10, "C001"), city(range("100", "198", 1234, "C001"), 12),
                             marked_l(both_sides(range("5", "9", 0, "R002"))), ndel(range("7", "7", 0, "R002")),
                             special(kCodeFirm, "ACME", true)});
  open();
  int count = 0;
  EXPECT_EQ(range_text(at, 'R', 4096, &count),
            "0DR-\t0DR-\t0010\t0010\tC001\tB\t\t-1\t\r\n"
            "100\t198\t1234\t1234\tC001\tE\t\t12\t+\r\n"
            "5\t9\t0000\t0000\tR002\tB\tL\t-1\t\r\n"
            "7\t7\tNDEL\tNDEL\tR002\tO\t\t-1\t\r\n"
            "ACME\tACME\tFIRM\tFIRM\tFIRM\tB\t\t-1\t\r\n");
  EXPECT_EQ(count, 5);
}

TEST_F(Zip4Scan, ModeZListsAddonsAndTheOverflowIsLogged) {
  const int32_t at = add(
      3, {range("1", "1", 12, "C001"), ndel(range("2", "2", 0, "C001")), addon_high(range("3", "9", 40, "C001"), 50)});
  open();
  int count = 0;
  EXPECT_EQ(range_text(at, 'Z', 4096, &count), "0012\r\nNDEL\r\n0040\r\n");
  EXPECT_EQ(count, 3);
  // The first two lines take 12 characters, which leaves 14 - 12 = 2 bytes, so the third is
  // dropped whole instead of being cut.
  EXPECT_EQ(range_text(at, 'Z', 14, &count), "0012\r\nNDEL\r\n");  // the third line needs 6 more bytes
  // The result is the negative code, not the number of lines that fitted.
  EXPECT_EQ(count, kZip4ScanOverflow);
  EXPECT_NE(log().find("*** ERROR -1 *** scan_zp4_buf() ***\nOVERFLOW\n"), std::string::npos);
}

// The low comes from the first numbered record, not the smallest: 101, 100 and 1 give 101, while
// the high is the largest, 298. A record without number leaves both ends to the next one. The high
// text moves on to a later text range only if that is the last record, so 2F replaces 1C in one
// case and 1C stays in the other. A block of texts alone leaves both numbers at 0.
TEST_F(Zip4Scan, ModeRSumsUpNumbersAndTexts) {
  struct Case {
    const char* name;
    std::vector<zip4_record> records;
    long long low, high;
    const char* low_text;
    const char* high_text;
  };
  const std::vector<Case> cases = {
      {"NumbersOnly",
       {range("101", "199", 1, "C001"), range("100", "298", 2, "C001"), range("1", "9", 3, "C001")},
       101,
       298,
       "",
       ""},
      {"DefaultRecordFirstLeavesTheLowOpen",
       {range("-DR-", "-DR-", 1, "C001"), range("5", "9", 2, "C001")},
       5,
       9,
       "",
       ""},
      {"FirstTextRangeAndALastOne",
       {text_range("1A", "1C", 1, "C001"), range("5", "9", 2, "C001"), text_range("2A", "2F", 3, "C001")},
       5,
       9,
       "1A",
       "2F"},
      {"ATextRangeNotLastKeepsTheFirstHigh",
       {text_range("1A", "1C", 1, "C001"), text_range("2A", "2F", 3, "C001"), range("5", "9", 2, "C001")},
       5,
       9,
       "1A",
       "1C"},
      {"LeadingHyphenShownAsZero", {text_range("-1", "-9", 1, "C001")}, 0, 0, "01", "09"},
  };
  std::vector<int32_t> offsets;
  // All cases share one file, so every block is added before it is opened and the offsets tell
  // them apart.
  for (const Case& c : cases) offsets.push_back(add(0, c.records));
  open();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Fresh for each case, because mode 'r' builds on the values it finds in out.
    zip4_scan_out out;
    EXPECT_EQ(Zip4Range(0, offsets[i], 'r', "", "", &out), static_cast<int>(cases[i].records.size()));
    EXPECT_EQ(out.low, cases[i].low);
    EXPECT_EQ(out.high, cases[i].high);
    EXPECT_STREQ(out.low_text, cases[i].low_text);
    EXPECT_STREQ(out.high_text, cases[i].high_text);
  }
}

// Offset 5000 lies far past the one small block, so no header can be read there. The log must hold
// both the read failure and the code -2 that Zip4Range passes on to its caller.
TEST_F(Zip4Scan, ABlockFailureIsLoggedAndReturned) {
  add(0, {range("1", "9", 1, "C001")});
  open();
  zip4_scan_out out;
  EXPECT_EQ(Zip4Range(0, 5000, 'R', "", "", &out), kZip4BlockNoHeader);
  EXPECT_NE(log().find("*** ERROR -99 *** Zip4Range() ***\nzip4_block(-2)\n"), std::string::npos);
  EXPECT_NE(log().find("ZIP+4 READ HEADER FAILURE:ape(0) off(5000) errno(0)"), std::string::npos);
}

// One verification of a number against one block.
struct LookupCase {
  const char* name;
  int kind;
  std::vector<zip4_record> records;
  const char* number;
  // What the lookup returns. Default hits are included, so it can be larger than hits.
  int matches;
  int hits;                          // counted hits: default hits left out
  const char* found;                 // each hit "add-on route position flags", separated by "; "
  const char* entry_text = nullptr;  // the entry's number after the scan, when it is rewritten
  // Passes the block's offset negated, which lets records without number admit any number as a
  // default hit.
  bool negative_offset = false;
  char record_type = 'S';
  bool has_secondary = false;
  // A non-empty text works like a negative offset for records without number, and also gives
  // kind-2 records their route.
  const char* route = "";
  const char* given_addon = "";
  bool separator = false;
};

// Builds the cases; those that change later members do so by name on a local. The last part of
// each found text is the sum of the hit's flags in hex: 00E0 is 0x80 + 0x40 + 0x20, for a number
// that met a record without number, a low equal to the high, and a default hit.
std::vector<LookupCase> lookup_cases() {
  std::vector<LookupCase> v;
  // The ranges overlap in value but differ in parity, so 150 can meet only the first and 151 only
  // the second, while 200 is above both.
  const std::vector<zip4_record> even_odd = {range("100", "198", 1000, "C001"), range("101", "199", 2000, "C001")};
  v.push_back({"EvenNumberHitsTheEvenSide", 0, even_odd, "150", 1, 1, "1000 C001 1 0000"});
  v.push_back({"OddNumberHitsTheOddSide", 0, even_odd, "151", 1, 1, "2000 C001 2 0000"});
  v.push_back({"OutsideEveryRange", 0, even_odd, "200", 0, 0, ""});
  v.push_back({"BothSidesAdmitEither", 0, {both_sides(range("1", "99", 7, "C001"))}, "2", 1, 1, "0007 C001 1 0000"});
  // Add-ons run along with the boxes: 100 + (7 - 1) = 106.
  v.push_back({"OneAddonABox", 1, {addon_high(range("1", "99", 100, "B001"), 198)}, "7", 1, 1, "0106 B001 1 0000"});
  v.push_back({"LowEqualsHighIsExact", 0, {range("5", "5", 9, "C001")}, "5", 1, 1, "0009 C001 1 0040"});
  // The digits 12 lie within 10 to 20, so 12A is let in and flagged 0x0100.
  v.push_back({"DigitsWithALetterInANumericRange", 0, {range("10", "20", 9, "C001")}, "12A", 1, 1, "0009 C001 1 0100"});
  // 20A comes after 20, where the range ends.
  v.push_back({"DigitsWithALetterAtTheHighAreOut", 0, {range("10", "20", 9, "C001")}, "20A", 0, 0, ""});
  v.push_back(
      {"DefaultRecordAdmitsTheEmptyNumber", 0, {range("-DR-", "-DR-", 500, "C001")}, "", 1, 1, "0500 C001 1 0040"});
  // The offset is not negative and no route text is given, so a record without number takes the
  // empty number but not 5.
  v.push_back({"DefaultRecordRefusesANumber", 0, {range("-DR-", "-DR-", 500, "C001")}, "5", 0, 0, ""});
  {
    LookupCase c{"NegativeOffsetAdmitsAnyNumberAsDefaultHit",
                 0,
                 {range("-DR-", "-DR-", 500, "C001")},
                 "5",
                 1,
                 0,
                 "0500 C001 1 00E0"};
    c.negative_offset = true;
    v.push_back(c);
  }
  {
    // The record has no route of its own, so the hit shows R012, made from the text "RR 12".
    LookupCase c{
        "RouteTextAdmitsAnyNumberAsDefaultHit", 2, {range("-DR-", "-DR-", 40, "")}, "17", 1, 0, "0040 R012 1 00E0"};
    c.route = "RR 12";
    v.push_back(c);
  }
  {
    // Record type 'H' without a secondary turns the match into a default hit: the flags are 0x40 +
    // 0x20, and hits stays 0 although one match is returned.
    LookupCase c{"HighriseWithoutSecondaryGetsADefaultHit",
                 3,
                 {range("-DR-", "-DR-", 40, "C001")},
                 "",
                 1,
                 0,
                 "0040 C001 1 0060"};
    c.record_type = 'H';
    v.push_back(c);
  }
  {
    // The same record with has_secondary set is an ordinary hit: flag 0x20 is gone and hits is 1.
    LookupCase c{"HighriseWithSecondaryCounts", 3, {range("-DR-", "-DR-", 40, "C001")}, "", 1, 1, "0040 C001 1 0040"};
    c.record_type = 'H';
    c.has_secondary = true;
    v.push_back(c);
  }
  {
    // The number 5A is brought to the form of 01A, and the entry keeps the new text 05A.
    LookupCase c{
        "TextRangeTakesItsLeadingZero", 0, {text_range("01A", "09A", 3, "C001")}, "5A", 1, 1, "0003 C001 1 0000"};
    c.entry_text = "05A";
    v.push_back(c);
  }
  {
    // The slash gives way to the range's own hyphen, so 12/5 is matched, and kept, as 12-5.
    LookupCase c{
        "TextRangeGivesItsSeparator", 0, {text_range("12-1", "12-9", 3, "C001")}, "12/5", 1, 1, "0003 C001 1 0000"};
    c.entry_text = "12-5";
    c.separator = true;
    v.push_back(c);
  }
  {
    LookupCase c{"TextRangeOtherPatternIsOut", 0, {text_range("12-1", "12-9", 3, "C001")}, "12A", 0, 0, ""};
    c.separator = true;  // set by the range whatever the number
    v.push_back(c);
  }
  {
    // The ends have different patterns and 12-5 is not matched, yet the hyphen in the low alone is
    // enough to report a separator.
    LookupCase c{"SeparatorOfALowWhoseHighDiffers", 0, {text_range("12-1", "12A", 3, "C001")}, "12-5", 0, 0, ""};
    c.separator = true;
    v.push_back(c);
  }
  // A1 to A9 go with 300 to 308 step by step, so A5 gets 300 + (5 - 1) = 304.
  v.push_back({"AddonAlongTheDigitSegment",
               3,
               {addon_high(text_range("A1", "A9", 300, "C001"), 308)},
               "A5",
               1,
               1,
               "0304 C001 1 0000"});
  // Here the ends differ in a letter, and no add-on is worked out between 300 and 305: the hit
  // carries the code ANVR and flag 0x0001.
  v.push_back({"LetterSegmentDiffersGivesANVR",
               3,
               {addon_high(text_range("1A", "1F", 300, "C001"), 305)},
               "1C",
               1,
               1,
               "ANVR C001 1 0001"});
  // Both the digit and the letter differ between 1A and 2F, which gives MLVR instead of ANVR.
  v.push_back({"TwoSegmentsDifferGivesMLVR",
               3,
               {addon_high(text_range("1A", "2F", 300, "C001"), 305)},
               "1C",
               1,
               1,
               "MLVR C001 1 0001"});
  // The same texts without an add-on high: there is nothing to spread, so the record's own 0300
  // stands.
  v.push_back({"TextRangeWithoutAddonRangeGivesItsAddon",
               0,
               {text_range("1A", "2F", 300, "C001")},
               "1C",
               1,
               1,
               "0300 C001 1 0000"});
  v.push_back({"NonDeliveryRecord", 0, {ndel(range("1", "99", 0, "C001"))}, "5", 1, 1, "NDEL C001 1 0001"});
  v.push_back({"BuildingSpecial", 0, {special(kCodeBldg, "5", false)}, "5", 1, 1, "BLDG BLDG 1 0042"});
  // The flags add up to 0x0040 + 0x0008 + 0x0002: low equals high, the ALTR add-on, and the BLDG
  // route.
  v.push_back({"AlternateSpecialIsAlsoABuilding", 0, {special(kCodeAltr, "5", false)}, "5", 1, 1, "ALTR BLDG 1 004A"});
  v.push_back({"FirmSpecial", 0, {special(kCodeFirm, "5", false)}, "5", 1, 1, "FIRM FIRM 1 0044"});
  v.push_back({"LowerCaseRouteIsUpperCasedAndFlagged", 0, {range("1", "9", 5, "c005")}, "5", 1, 1, "0005 C005 1 0008"});
  v.push_back({"MarkedLIsKept", 0, {marked_l(range("1", "9", 5, "C005"))}, "5", 1, 1, "0005 C005 1 0010"});
  {
    // 0120 lies within 0100 to 0150, so the hit carries the given add-on.
    LookupCase c{"GivenAddonInTheAddonRange", 3, {addon_high(range("5", "5", 100, "C001"), 150)}, "5", 1, 1,
                 "0120 C001 1 0040"};
    c.given_addon = "0120";
    v.push_back(c);
  }
  {
    // 0160 is above 0150, so the hit shows the low add-on of the range, 0100.
    LookupCase c{"GivenAddonOutsideTheAddonRange",
                 3,
                 {addon_high(range("5", "5", 100, "C001"), 150)},
                 "5",
                 1,
                 1,
                 "0100 C001 1 0040"};
    c.given_addon = "0160";
    v.push_back(c);
  }
  // 5 lies in 1-9 and 1-99 but not in 11-19. The hits keep the order of the records in the block.
  v.push_back({"EveryRecordThatAdmitsIsAHit",
               0,
               {range("1", "9", 1, "C001"), both_sides(range("1", "99", 2, "C002")), range("11", "19", 3, "C001")},
               "5",
               2,
               2,
               "0001 C001 1 0000; 0002 C002 2 0000"});
  return v;
}

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in that base a second time.
class Zip4Lookup : public zip4_file_test, public testing::WithParamInterface<LookupCase> {};

TEST_P(Zip4Lookup, FindsTheRecordsThatAdmitTheNumber) {
  const LookupCase& c = GetParam();
  if (c.negative_offset) add(0, {range("1", "1", 1, "C001")});  // -0 would be 0: the block goes further in
  const int32_t at = add(c.kind, c.records);
  open();
  zip4_query q;
  q.state_key = 0;
  q.offset = c.negative_offset ? -at : at;
  q.record_type = c.record_type;
  q.has_secondary = c.has_secondary;
  std::snprintf(q.route, sizeof q.route, "%s", c.route);
  std::snprintf(q.given_addon, sizeof q.given_addon, "%s", c.given_addon);
  q.entries.resize(1);
  zip4_make_entry(c.number, &q.entries[0]);
  bool separator = false;
  // Starts at -1, so a value the lookup never wrote could not pass for 0 hits.
  int hits = -1;
  EXPECT_EQ(Zip4RangeLookup(&q, &separator, &hits), c.matches);
  EXPECT_EQ(hits, c.hits);
  EXPECT_EQ(separator, c.separator);
  std::string found;
  // Puts the hits into the form of LookupCase::found, so a hit too many, missing or out of order
  // changes the string.
  for (int i = 0; i < q.entries[0].hit_count; ++i) {
    const zip4_hit& h = q.entries[0].hits[i];
    char line[64];
    std::snprintf(line, sizeof line, "%s%s %s %d %04X", found.empty() ? "" : "; ", h.addon, h.route, h.position,
                  h.flags);
    found += line;
  }
  EXPECT_EQ(found, c.found);
  // Without an entry_text the number must come back just as it was given.
  EXPECT_STREQ(q.entries[0].text, c.entry_text != nullptr ? c.entry_text : c.number);
}

INSTANTIATE_TEST_SUITE_P(Numbers, Zip4Lookup, testing::ValuesIn(lookup_cases()),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Zip4Scan, EntriesAreTriedByClassAndMatchesCountOncePerRecordAndEntry) {
  add(0, {range("1", "1", 1, "C001")});  // -0 would be 0: the block goes further in
  const int32_t at = add(0, {range("1", "99", 1, "C001"), text_range("1A", "9A", 2, "C001"),
                             text_range("A1", "A9", 3, "C001"), range("-DR-", "-DR-", 4, "C001")});
  open();
  zip4_query q;
  q.state_key = 0;
  q.offset = -at;  // records without number admit every entry, as default hits
  for (const char* number : {"5", "5A", "A5"}) {
    q.entries.emplace_back();
    zip4_make_entry(number, &q.entries.back());
  }
  bool separator;
  int hits;
  // Three ranges, "5A" also in the numeric one, and the default record for each entry.
  EXPECT_EQ(Zip4RangeLookup(&q, &separator, &hits), 7);
  // The seven matches less three default hits, one for each entry.
  EXPECT_EQ(hits, 4);
  ASSERT_EQ(q.entries[0].hit_count, 2);  // "5": the numeric range and the default record
  EXPECT_EQ(q.entries[0].hits[0].position, 1);
  ASSERT_EQ(q.entries[1].hit_count, 3);  // "5A" (class 2): 1-99 as not all digits, 1A-9A, the default record
  EXPECT_EQ(q.entries[1].hits[0].position, 1);
  EXPECT_EQ(q.entries[1].hits[0].flags, kZip4NotAllDigits);
  EXPECT_EQ(q.entries[1].hits[1].position, 2);
  ASSERT_EQ(q.entries[2].hit_count, 2);  // "A5" (class 3): A1-A9 and the default record
  EXPECT_EQ(q.entries[2].hits[0].position, 3);
  EXPECT_EQ(q.entries[2].hits[1].flags, kZip4DefaultHit | kZip4NumberGiven | kZip4Exact);
}

// The numbered record 1-9 is passed over and the one without number answers. The given 0150 lies
// within 100 to 199, so it is the add-on returned. It goes into the entry's own add-on field,
// which is why hit_count stays 0 although the lookup returns 1.
TEST_F(Zip4Scan, AddonOnlyModeGivesTheDefaultRecordsAddon) {
  add(0, {range("1", "1", 1, "C001")});  // -0 would be 0: the block goes further in
  const int32_t at = add(3, {range("1", "9", 5, "C001"), addon_high(range("-DR-", "-DR-", 100, "C001"), 199)});
  open();
  zip4_query q;
  q.state_key = 0;
  q.offset = -at;
  q.addon_only = true;
  std::snprintf(q.given_addon, sizeof q.given_addon, "0150");
  q.entries.resize(1);
  zip4_make_entry("", &q.entries[0]);
  bool separator;
  int hits;
  EXPECT_EQ(Zip4RangeLookup(&q, &separator, &hits), 1);
  EXPECT_STREQ(q.entries[0].addon, "0150");
  EXPECT_EQ(q.entries[0].hit_count, 0);
}

TEST_F(Zip4Scan, The128thHitIsDroppedAndLoggedOncePerRequest) {
  std::vector<zip4_record> records;
  // Record n has the add-on 201 - n: 0074 for the 127th, the last one stored, and 0073 for the
  // 128th.
  for (int i = 0; i < 130; ++i) records.push_back(both_sides(range("1", "9", 200 - i, "C001")));
  const int32_t at = add(0, records);
  open();
  // Builds a new query on each call, so logging once per request has to hold across queries.
  auto lookup = [&](int request, bool unique_zip) {
    zip4_query q;
    q.state_key = 0;
    q.offset = at;
    q.request_record = request;
    q.unique_zip = unique_zip;
    q.entries.resize(1);
    zip4_make_entry("5", &q.entries[0]);
    bool separator;
    int hits;
    // Matches and hits go on counting after the entry's list is full at kZip4MaxHits.
    EXPECT_EQ(Zip4RangeLookup(&q, &separator, &hits), 130);
    EXPECT_EQ(hits, 130);
    EXPECT_EQ(q.entries[0].hit_count, kZip4MaxHits);
    EXPECT_STREQ(q.entries[0].hits[kZip4MaxHits - 1].addon, "0074");  // the 127th record's
  };
  // The repeat of request 7 must add nothing to the log. Request 8 is logged again, but without an
  // add-on line, as unique_zip is false.
  lookup(7, true);
  lookup(7, true);
  lookup(8, false);
  // Record 7: the lowest add-on met before the 128th record was 0073.
  EXPECT_EQ(log(),
            "*** ERROR 7 ***\npush_z4() overflow\n0073\n"
            "*** ERROR 8 ***\npush_z4() overflow\n");
}

TEST_F(Zip4Scan, ADamagedBlockAnswersNothing) {
  // A block whose count promises a second record that is not there.
  const int32_t at = add(0, {range("1", "9", 1, "C001")});
  std::vector<uint8_t> bytes = writer_.bytes();
  // This header is three bytes long, flag byte, length and count, and the count is stored less
  // one.
  bytes[at + 2] = 1;  // the count: two records
  write_bytes(bytes);
  ASSERT_EQ(open_state(true), 0);
  zip4_query q;
  q.state_key = 0;
  q.offset = at;
  q.entries.resize(1);
  zip4_make_entry("5", &q.entries[0]);
  bool separator;
  int hits;
  EXPECT_EQ(Zip4RangeLookup(&q, &separator, &hits), kZip4ScanDamaged);
  // The first record admits 5 and decodes before the second one fails, so an empty hit list shows
  // that results already found are cleared.
  EXPECT_EQ(q.entries[0].hit_count, 0);
  EXPECT_NE(log().find("ERROR: scan_zp4_buf() hits=-2\nape(0) off(0)\n"), std::string::npos);
  char text[256];
  zip4_scan_out out;
  out.text = text;
  out.size = sizeof text;
  EXPECT_EQ(Zip4Range(0, at, 'R', "", "", &out), kZip4ScanDamaged);
  // The first record's line had been written by then, and must be gone too.
  EXPECT_STREQ(text, "");
  EXPECT_NE(log().find("DAMAGED BLOCK"), std::string::npos);
}

}  // namespace
