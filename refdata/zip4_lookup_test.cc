/*
 * Tests the ZIP+4 lookup on small data files, and three functions behind it on hand-made values:
 * the choice between entries, the flags text and the comparison of two numbers. In the file tests
 * the fixture writes and opens DPV data, the test adds a block of records, and a query naming that
 * block's offset goes to Zip4Lookup. The lookup answers in place: its return value gives the
 * record, and the query's candidate holds the add-on, route, notes, DPV result and the number as
 * found. Open DPV tables and the thread's Puerto Rico flag outlive a test body, so the fixture
 * closes and resets them.
 */
#include "refdata/zip4_lookup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/thread_context.h"
#include "refdata/dpv_interface.h"
#include "refdata/dpv_test_files.h"
#include "refdata/zip4_entry_eval.h"
#include "refdata/zip4_flags_text.h"
#include "refdata/zip4_format.h"
#include "refdata/zip4_test_blocks.h"
#include "refdata/zip4_test_files.h"

namespace {

using namespace zip4test;
using zip4_format::kCodeAltr;
using zip4_format::kCodeBldg;
using zip4_format::kCodeFirm;

// A ZIP+4 file of one block beside the DPV data of the small DPV universe
// (dpv_test_files.h: in 12345-1234 number 100 is a delivery point, 101 is
// not).
class Zip4LookupFile : public zip4_file_test {
 protected:
  // The DPV files must be on disk before dpv_open reads the directory. A failed ASSERT ends SetUp,
  // and gtest then skips the test body but still runs TearDown.
  void SetUp() override {
    zip4_file_test::SetUp();
    std::string error;
    ASSERT_TRUE(dpv_write_files(dir_.path(), dpvtest::small_universe(), false, &error)) << error;
    uint8_t served[100] = {};
    // The queries use ZIP 12345, which begins with 12, one of the two entries marked here.
    served[12] = served[13] = 1;
    dpv_open_options o;
    o.data_version = dpvtest::kVersion;
    o.memory_mode = true;
    ASSERT_EQ(dpv_open(std::span<const uint8_t, 100>(served), dir_.path().c_str(), o), 0);
  }
  // Runs in the reverse order of SetUp: the DPV tables were opened from the base fixture's
  // directory, so they are closed before the base cleans up.
  void TearDown() override {
    (void)dpv_tables_close();
    // The flag belongs to the thread, not to the fixture. Left at 1 by a Puerto Rico case, it
    // would change the notes of later tests on the same thread, where 123 found as 12-3 must give
    // "M".
    thread_common_context().puerto_rico = 0;
    zip4_file_test::TearDown();
  }

  // Writes the block behind a first one (so that its offset can be given
  // negative) and opens the file; returns the block's offset.
  int32_t open_block(const std::vector<zip4_record>& records, int kind = 0) {
    // A block at offset 0 could not be asked for its default records, since -0 equals 0. This
    // filler moves the tested block to a positive offset.
    add(0, {range("1", "1", 1, "C001")});
    const int32_t at = add(kind, records);
    open();
    return at;
  }

  // Builds a query with the number in the field that the record type searches by. The sign of the
  // offset goes through unchanged, so a caller turns on default records by passing it negative.
  static zip4_lookup_query query(int32_t offset, char record_type, const char* number, bool variants = false) {
    zip4_lookup_query q;
    q.scan.state_key = 0;
    q.scan.offset = offset;
    q.variants = variants;
    std::snprintf(q.zip, sizeof q.zip, "12345");
    q.diagnostic = true;
    q.candidate.record_type = record_type;
    // Types H and F look up the secondary number and leave the primary empty, which is why the
    // highrise case expects kDpvNoPrimary. outcome_of makes the same choice of field, so the two
    // must change together.
    char* field = (record_type == 'H' || record_type == 'F') ? q.candidate.secondary : q.candidate.primary;
    std::snprintf(field, kZip4NumberSize, "%s", number);
    return q;
  }
};

// What a lookup gives: its result, the candidate's add-on, route, flags
// text and number after it.
struct Outcome {
  // The chosen record's position in its block, counted from 1, or -1 when nothing is chosen.
  int rc;
  std::string addon, route, notes, number;
  int dpv;
};

// Call it after the lookup: the candidate's number may have been rewritten by then, as when 125
// comes back as 12-5.
Outcome outcome_of(const zip4_lookup_query& q, int rc) {
  const zip4_candidate& c = q.candidate;
  const bool secondary = c.record_type == 'H' || c.record_type == 'F';
  return {rc, c.zip4, c.carrier_route, c.z4_notes, secondary ? c.secondary : c.primary, c.dpv_result};
}

// Uses EXPECT rather than ASSERT, so one run of a failing case shows the other fields that differ
// too.
void expect_outcome(const Outcome& got, const Outcome& want) {
  EXPECT_EQ(got.rc, want.rc);
  EXPECT_EQ(got.addon, want.addon);
  EXPECT_EQ(got.route, want.route);
  EXPECT_EQ(got.notes, want.notes);
  EXPECT_EQ(got.number, want.number);
  EXPECT_EQ(got.dpv, want.dpv);
}

// One lookup in a block of its own. The order of records matters, because the expected result
// names a record by its position.
struct BlockCase {
  const char* name;
  std::vector<zip4_record> records;
  bool default_records;  // the offset is given negative
  char record_type;
  const char* number;
  Outcome expected;
};

class Zip4LookupBlocks : public Zip4LookupFile, public testing::WithParamInterface<BlockCase> {};

TEST_P(Zip4LookupBlocks, AssignsTheCandidate) {
  const BlockCase& c = GetParam();
  const int32_t at = open_block(c.records);
  // Negating the offset makes records without number admit any number, as default hits. With a
  // positive offset the same "-DR-" record refuses 77 and the lookup gives -1.
  zip4_lookup_query q = query(c.default_records ? -at : at, c.record_type, c.number);
  const int rc = Zip4Lookup(&q);
  expect_outcome(outcome_of(q, rc), c.expected);
}

// The record of 1 at position 1 is the block's first; 255 is "not computed".
const BlockCase kDefaultAndCodeCases[] = {
    {"DefaultRecordAdmitsAnyNumber",
     {range("-DR-", "-DR-", 5, "C001")},
     true,
     'S',
     "77",
     {1, "0005", "C001", "D", "77", 0}},
    {"WithoutTheDefaultFlagNoNumberMeetsIt",
     {range("-DR-", "-DR-", 5, "C001")},
     false,
     'S',
     "77",
     {-1, "", "", "", "77", 255}},
    {"RangeHitBeforeDefaultHit",
     {range("-DR-", "-DR-", 5, "C001"), range("70", "78", 6, "C002")},
     true,
     'S',
     "76",
     {2, "0006", "C002", "", "76", 0}},
    {"HighriseWithoutSecondaryTakesTheDefault",
     {range("-DR-", "-DR-", 5, "C001")},
     false,
     'H',
     "",
     {1, "0005", "C001", "D", "", kDpvNoPrimary}},
    {"FirmRecordGivesItsCodeAndRoute",
     {special(kCodeFirm, "100", false)},
     false,
     'S',
     "100",
     {1, "FIRM", "FIRM", "F", "100", 64}},
    {"AltrRecordIsABuilding",
     {special(kCodeAltr, "100", false)},
     false,
     'S',
     "100",
     {1, "ALTR", "BLDG", "@B", "100", 64}},
    {"NonDeliveryGivesNoAddon",
     {ndel(range("100", "198", 0, "C003"))},
     false,
     'S',
     "100",
     {1, "", "", "ND2", "100", 255}},
    {"FirmBeforeBuilding",
     {special(kCodeBldg, "100", false), special(kCodeFirm, "100", false), special(kCodeFirm, "100", true)},
     false,
     'S',
     "100",
     {2, "FIRM", "FIRM", "BF", "100", 64}},
    {"NonDeliveryRoutesThatDisagreeGiveNothing",
     {ndel(range("100", "198", 0, "C001")), ndel(range("100", "102", 0, "C002"))},
     false,
     'S',
     "100",
     {-1, "", "", "", "100", 255}},
    {"NumberTooLong",
     {range("-DR-", "-DR-", 5, "C001")},
     true,
     'S',
     "12345678901",
     {-1, "", "", "", "12345678901", 255}},
};

// A default hit is a fallback: 76 lies in 70 to 78, so record 2 wins with 0006 although the
// default record comes first. An 11-character number is refused even where a default record would
// admit any number. Two non-delivery records with different routes give no result and no notes.
// The case names become gtest names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(DefaultAndCode, Zip4LookupBlocks, testing::ValuesIn(kDefaultAndCodeCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Number 125 in a block that writes its numbers 12-1 to 12-9.
const BlockCase kSeparatorCases[] = {
    {"HitsNothingSoTheDashIsTried",
     {text_range("12-1", "12-9", 10, "C002")},
     false,
     'S',
     "125",
     {1, "0010", "C002", "M", "12-5", 0}},
    {"NoSeparatorInTheBlockNoRetry",
     {range("200", "298", 10, "C002")},
     false,
     'S',
     "125",
     {-1, "", "", "", "125", 255}},
    {"RetryBeatsADefaultHit",
     {range("-DR-", "-DR-", 5, "C001"), text_range("12-1", "12-9", 10, "C002")},
     true,
     'S',
     "125",
     {2, "0010", "C002", "M", "12-5", 0}},
    {"DefaultStandsWhenTheRetryFindsNothing",
     {range("-DR-", "-DR-", 5, "C001"), text_range("12-1", "12-3", 10, "C002")},
     true,
     'S',
     "125",
     {1, "0005", "C001", "D", "125", 0}},
    {"CountedHitMeansNoRetry",
     {both_sides(range("100", "199", 3, "C001")), text_range("12-1", "12-9", 10, "C002")},
     false,
     'S',
     "125",
     {1, "0003", "C001", "", "125", 0}},
    {"LeadingZeroRetriesFromItsDashForm",
     {text_range("-12-1", "-12-9", 10, "C002")},
     false,
     'S',
     "0125",
     {1, "0010", "C002", "M", "-12-5", 0}},
    {"LettersGetTheDashAtTheChange",
     {text_range("12-A", "12-C", 10, "C002")},
     false,
     'S',
     "12B",
     {1, "0010", "C002", "M", "12-B", 0}},
};

// An all-digit number never matches a text range directly, so 125 reaches 12-1 to 12-9 only
// through a retry as 12-5. The retry runs when the first pass has no counted hit. A default hit
// does not count, so it gives way to 12-5 but stands when the range ends at 12-3. The range 100 to
// 199 does count, so 125 is then kept as it is.
INSTANTIATE_TEST_SUITE_P(SeparatorRetry, Zip4LookupBlocks, testing::ValuesIn(kSeparatorCases),
                         [](const auto& i) { return std::string(i.param.name); });

// DPV: in ZIP 12345 add-on 1234 number 100 is a delivery point (3, Y);
// add-on 1200 holds none. Both sides of the street, so parity never
// excludes a range.
const BlockCase kDpvCases[] = {
    {"ConfirmedHitChosenOverALowerAddon",
     {both_sides(range("100", "198", 1200, "C001")), both_sides(range("100", "102", 1234, "C001"))},
     false,
     'S',
     "100",
     {2, "1234", "C001", "", "100", 3}},
    {"NoneConfirmedTheLowestAddonStands",
     {both_sides(range("100", "198", 1234, "C001")), both_sides(range("101", "103", 1200, "C001"))},
     false,
     'S',
     "101",
     {2, "1200", "C001", "", "101", 0}},
    {"OtherRouteUnconfirmedLeavesTheChoice",
     {both_sides(range("100", "198", 1234, "C001")), both_sides(range("100", "102", 1300, "C002"))},
     false,
     'S',
     "100",
     {1, "1234", "C001", "", "100", 3}},
    {"TwoConfirmedRoutesOfOneCityAreAmbiguous",
     {both_sides(range("100", "198", 1234, "C001")), both_sides(range("100", "102", 1234, "C002"))},
     false,
     'S',
     "100",
     {-1, "", "", "USX", "100", 255}},
    {"UnconfirmedRoutesOfOneCityAreAmbiguous",
     {both_sides(range("100", "198", 1200, "C001")), both_sides(range("100", "102", 1300, "C002"))},
     false,
     'S',
     "101",
     {-1, "", "", "USX", "101", 255}},
    {"CitiesAreEqualWithoutInputCityWords",
     {both_sides(range("100", "198", 1234, "C001")), city(both_sides(range("100", "102", 1234, "C002")), 7)},
     false,
     'S',
     "100",
     {-1, "", "", "USX", "100", 255}},
};

// DPV decides before the add-on does: for 100, the confirmed 1234 beats the lower 1200, while for
// 101 neither is confirmed and 1200 wins. Hits on two routes are ambiguous when both or neither
// are confirmed; the lookup then returns -1 with "USX" and leaves the DPV result at 255. If only
// one route is confirmed, that one is taken.
INSTANTIATE_TEST_SUITE_P(Dpv, Zip4LookupBlocks, testing::ValuesIn(kDpvCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct PuertoRicoCase {
  const char* name;
  bool puerto_rico;
  zip4_record record;
  const char* number;
  const char* found;
  const char* notes;
};

// The first two cases differ only in the flag: 123 found as 12-3 is the same number in Puerto Rico
// but a modified one on the mainland. Moving a letter, A12 to 12A, is a change even in Puerto
// Rico.
const PuertoRicoCase kPuertoRicoCases[] = {
    {"DashFormIsTheSameNumber", true, text_range("12-1", "12-9", 10, "C001"), "123", "12-3", ""},
    {"DashFormIsModifiedOnTheMainland", false, text_range("12-1", "12-9", 10, "C001"), "123", "12-3", "M"},
    {"LetterFormIsModified", true, text_range("12A", "12A", 7, "C001"), "A12", "12A", "M"},
};

class Zip4LookupPuertoRico : public Zip4LookupFile, public testing::WithParamInterface<PuertoRicoCase> {};

TEST_P(Zip4LookupPuertoRico, MarksOnlyRealChanges) {
  const PuertoRicoCase& c = GetParam();
  const int32_t at = open_block({c.record});
  // Must be set before the lookup, which writes the notes that depend on it.
  thread_common_context().puerto_rico = c.puerto_rico ? 1 : 0;
  // The only test here that asks for variants.
  zip4_lookup_query q = query(at, 'S', c.number, true);
  EXPECT_EQ(Zip4Lookup(&q), 1);
  EXPECT_STREQ(q.candidate.primary, c.found);
  EXPECT_STREQ(q.candidate.z4_notes, c.notes);
}

INSTANTIATE_TEST_SUITE_P(Numbers, Zip4LookupPuertoRico, testing::ValuesIn(kPuertoRicoCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct LogCase {
  const char* name;
  std::vector<zip4_record> records;
  bool bad_offset;
  const char* number;
  // Two hexadecimal digits of status, two digits of count, then the number. For
  // "1802125/1-25/12-5/0010/C002/M" the status is 0x18, success (16) plus several numbers (8); 02
  // counts the retries 1-25 and 12-5; then come add-on, route and notes. A failed lookup ends
  // after the number.
  const char* part;
};

// Status byte: 1 fatal, 4 failure, 8 several numbers, 16 success; then the
// count of numbers tried after the first.
const LogCase kLogCases[] = {
    {"Success", {range("100", "198", 1234, "C001")}, false, "100", "1000100/1234/C001/"},
    {"RetryNotesEveryNumber", {text_range("12-1", "12-9", 10, "C002")}, false, "125", "1802125/1-25/12-5/0010/C002/M"},
    {"Failure", {range("200", "298", 10, "C002")}, false, "125", "0400125/"},
    {"UnreadableBlock", {range("200", "298", 10, "C002")}, true, "125", "0100125/"},
};

class Zip4LookupCassLog : public Zip4LookupFile, public testing::WithParamInterface<LogCase> {};

TEST_P(Zip4LookupCassLog, WritesTheZip4Part) {
  const LogCase& c = GetParam();
  const int32_t at = open_block(c.records);
  // 1 << 20 is 1048576, far past the end of a file of two tiny blocks, so the block cannot be read
  // and the status is 1, fatal, instead of 4.
  zip4_lookup_query q = query(c.bad_offset ? 1 << 20 : at, 'S', c.number);
  (void)Zip4Lookup(&q);
  EXPECT_STREQ(q.cass_part, c.part);
}

INSTANTIATE_TEST_SUITE_P(Parts, Zip4LookupCassLog, testing::ValuesIn(kLogCases),
                         [](const auto& i) { return std::string(i.param.name); });

// 012 is found as -12, yet the notes stay empty and primary_rule is 1. Compare 0125, which becomes
// -12-5 by a further retry and is marked "M".
TEST_F(Zip4LookupFile, RuleByteStaysForTheLeadingZeroDashForm) {
  const int32_t at = open_block({text_range("-12", "-12", 40, "C001")});
  zip4_lookup_query q = query(at, 'S', "012");
  EXPECT_EQ(Zip4Lookup(&q), 1);
  EXPECT_STREQ(q.candidate.primary, "-12");
  EXPECT_EQ(q.candidate.primary_rule, 1);
  EXPECT_STREQ(q.candidate.z4_notes, "");
}

// Entry choice over evaluated results.
zip4_entry_result strong() {
  // Chosen with no flags set, the base from which the weaker results below are made.
  zip4_entry_result r;
  r.chosen = true;
  return r;
}
zip4_entry_result weak() {
  zip4_entry_result r = strong();
  // A default hit makes a chosen entry weak: it stands only if no strong entry is found.
  r.flags = kZip4DefaultHit;
  return r;
}
zip4_entry_result letters_in_numbers() {
  zip4_entry_result r = strong();
  // The flag zip4_record_match sets when a number with more than digits falls in a numeric range.
  // It weakens the entry just as a default hit does.
  r.flags = kZip4NotAllDigits;
  return r;
}
zip4_entry_result none() { return {}; }
zip4_entry_result ambiguous() {
  zip4_entry_result r;
  r.ambiguous = true;
  return r;
}
zip4_entry_result flags_alone() {
  zip4_entry_result r;
  // Nothing is chosen, but a code flag was seen. The choice still takes such an entry over an
  // empty one.
  r.flags = kZip4CodeBldg;
  return r;
}

struct ChoiceCase {
  const char* name;
  std::vector<zip4_entry_result> results;
  // An index into results, or kZip4AmbiguousEntry or kZip4NoEntry.
  int expected;
};

class Zip4ChooseEntry : public testing::TestWithParam<ChoiceCase> {};

TEST_P(Zip4ChooseEntry, PicksTheEntryThatCounts) {
  EXPECT_EQ(zip4_choose_entry(GetParam().results), GetParam().expected);
}

// Entry 0 is the number as given and has priority: strong or ambiguous, it ends the choice, and
// weak, it still beats other weak entries. Only a later strong entry overrides it, so weak, none,
// strong gives 2. Among later entries a weak one must be alone: none, weak, weak is ambiguous,
// while weak, weak gives 0.
INSTANTIATE_TEST_SUITE_P(
    Entries, Zip4ChooseEntry,
    testing::Values(ChoiceCase{"FirstStrong", {strong(), strong()}, 0},
                    ChoiceCase{"FirstAmbiguous", {ambiguous(), strong()}, 0},
                    ChoiceCase{"FirstWeakAndAlone", {weak()}, 0},
                    ChoiceCase{"LaterStrongBeatsFirstWeak", {weak(), none(), strong()}, 2},
                    ChoiceCase{"LettersInANumericRangeAreWeak", {letters_in_numbers(), strong()}, 1},
                    ChoiceCase{"FirstWeakAmongWeak", {weak(), weak()}, 0},
                    ChoiceCase{"OnlyWeakEntry", {none(), weak()}, 1},
                    ChoiceCase{"TwoWeakEntriesAreAmbiguous", {none(), weak(), weak()}, kZip4AmbiguousEntry},
                    ChoiceCase{"CodeFlagsAloneAreAResult", {none(), flags_alone()}, 1},
                    ChoiceCase{"Nothing", {none(), none()}, kZip4NoEntry}),
    [](const auto& i) { return std::string(i.param.name); });

struct FlagsCase {
  const char* name;
  zip4_entry_result result;
  bool modified;
  const char* expected;
};

// A chosen result with the given flags. City key -1 means no city of its own, and a key such as 12
// brings the "+". The add-on defaults to a plain number because the text "NDEL" brings an "N" by
// itself.
zip4_entry_result with(uint16_t flags, int32_t city_key = -1, const char* addon = "0001") {
  zip4_entry_result r = strong();
  r.flags = flags;
  r.hit.city_key = city_key;
  std::snprintf(r.hit.addon, sizeof r.hit.addon, "%s", addon);
  return r;
}
zip4_entry_result non_delivery(uint16_t flags) {
  // The NDEL code flag and the non_delivery field are set together, on a result that is still
  // chosen.
  zip4_entry_result r = with(flags | kZip4CodeNdel);
  r.non_delivery = true;
  return r;
}
zip4_entry_result ambiguous_with(uint16_t flags) {
  zip4_entry_result r = ambiguous();
  r.flags = flags;
  return r;
}

class Zip4FlagsText : public testing::TestWithParam<FlagsCase> {};

TEST_P(Zip4FlagsText, WritesOneLetterPerFact) {
  const FlagsCase& c = GetParam();
  char out[kZip4NotesSize];
  zip4_flags_text(c.result, c.modified, out, sizeof out);
  EXPECT_STREQ(out, c.expected);
}

// The letters have a fixed order, M + @ A D L B F, whatever the order of the flags. D hides U: a
// default hit for a given number carries both flags but writes only "D". A non-delivery result
// starts with "ND2", drops the "M" even when modified, and puts F before B. An ambiguous one
// starts with "USX".
INSTANTIATE_TEST_SUITE_P(
    Flags, Zip4FlagsText,
    testing::Values(
        FlagsCase{"Plain", with(0), false, ""}, FlagsCase{"Modified", with(0), true, "M"},
        FlagsCase{"NonDefaultCity", with(0, 12), false, "+"},
        FlagsCase{"Default", with(kZip4DefaultHit | kZip4NumberGiven), false, "D"},
        FlagsCase{"NumberGiven", with(kZip4NumberGiven), false, "U"},
        FlagsCase{"AltrBuilding", with(kZip4CodeAltr | kZip4CodeBldg), false, "@B"},
        FlagsCase{"LettersInNumbers", with(kZip4NotAllDigits), false, "A"},
        FlagsCase{"MarkedL", with(kZip4MarkedL), false, "L"}, FlagsCase{"NdelAddon", with(0, -1, "NDEL"), false, "N"},
        FlagsCase{"BuildingThenFirm", with(kZip4CodeFirm | kZip4CodeBldg), false, "BF"},
        FlagsCase{"NonDeliveryFirmThenBuilding", non_delivery(kZip4CodeFirm | kZip4CodeBldg), true, "ND2FB"},
        FlagsCase{"Ambiguous", ambiguous_with(kZip4CodeFirm), false, "USXF"},
        FlagsCase{
            "InOrder",
            with(kZip4CodeAltr | kZip4NotAllDigits | kZip4DefaultHit | kZip4MarkedL | kZip4CodeBldg | kZip4CodeFirm, 3),
            true, "M+@ADLBF"}),
    [](const auto& i) { return std::string(i.param.name); });

struct DifferCase {
  const char* name;
  const char* entry;
  const char* candidate;
  bool puerto_rico;
  bool differ;
};

class Zip4NumbersDiffer : public testing::TestWithParam<DifferCase> {};

TEST_P(Zip4NumbersDiffer, ComparesAsTheAddressKind) {
  const DifferCase& c = GetParam();
  EXPECT_EQ(zip4_numbers_differ(c.entry, c.candidate, c.puerto_rico), c.differ);
}

// In Puerto Rico one hyphen is ignored, so 12-3 equals 123, but 1-2-3 has two and differs. An
// empty candidate does not differ from 12 there. On the mainland the hyphen counts, so 12-3
// differs from 123.
INSTANTIATE_TEST_SUITE_P(Numbers, Zip4NumbersDiffer,
                         testing::Values(DifferCase{"PuertoRicoDashForm", "12-3", "123", true, false},
                                         DifferCase{"PuertoRicoLetter", "12A", "123", true, true},
                                         DifferCase{"PuertoRicoTwoHyphenSteps", "1-2-3", "123", true, true},
                                         DifferCase{"PuertoRicoEmptyCandidate", "12", "", true, false},
                                         DifferCase{"MainlandDashForm", "12-3", "123", false, true},
                                         DifferCase{"MainlandSame", "123", "123", false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
