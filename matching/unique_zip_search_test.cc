// The unique-ZIP search and its scoring on the test universe: 00501 with
// add-on rows (0001 a firm on route 1, 0002-0099 a highrise on route
// 2001), 00544 and 73301 without rows.
#include "matching/unique_zip_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/cass_log.h"
#include "matching/candidate_eval.h"
#include "matching/lastline_testing.h"
#include "matching/match_cases_testing.h"
#include "matching/match_testing.h"
#include "matching/rel_score.h"
#include "matching/universe_testing.h"
#include "matching/unique_zip_score.h"

namespace {

// One route number and the text expected for it; an empty text means that the number is no route.
struct route_case {
  const char* name;
  int number;
  const char* text;
};
// 2001 splits into 2 and 001, giving "C001"; with the top bit set the number part is still 2001
// but the letter turns lower case. 25999 is the last number with a letter, since 26000 / 1000 is
// already 26.
constexpr route_case kRoutes[] = {
    {"One", 1, "A001"},
    {"TwoThousandOne", 2001, "C001"},
    {"FirmRangeRoute", 1005, "B005"},
    {"TopBitLowerCase", 0x8000 | 2001, "c001"},
    {"LastLetter", 25999, "Z999"},
    {"PastZ", 26000, ""},
};

class UniqueZipRoute : public testing::TestWithParam<route_case> {};

TEST_P(UniqueZipRoute, WritesLetterAndDigits) {
  // The filler makes the empty result meaningful: if the function left out untouched for 26000,
  // "XXXX" would remain.
  char out[5] = "XXXX";
  unique_zip_route_text(GetParam().number, out);
  EXPECT_STREQ(out, GetParam().text);
}

// The name becomes part of the test name, so it must be unique in the table and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Routes, UniqueZipRoute, testing::ValuesIn(kRoutes),
                         [](const auto& i) { return std::string(i.param.name); });

// One input address with the values expected in the match report. In address, "::" separates the
// input lines.
struct address_case {
  const char* name;
  const char* address;
  const char* zip4;
  const char* route;
  const char* type;
  const char* notes;
  // Two delivery point digits and a check digit that brings the digit sum of ZIP, add-on and
  // delivery point to a multiple of 10. For 00544, 0001 and 99 the sum is 32, so the digit is 8
  // and the text "998".
  const char* dpc;
  // Written as number and points, "15:10" being bonus 15 with 10 points; "-" means none.
  const char* bonuses;
  const char* penalties;
  const char* delivery_line;
};
// An input without add-on is no add-on comparison: neither bonus 15 nor
// penalty 61 for the "0001" the ZIP's table gives.
constexpr address_case kAddresses[] = {
    {"NoRows", "1 MAIN ST::HOLTSVILLE NY 00544", "0001", "C000", "s", "$$$", "998", "-", "-", "1 MAIN ST"},
    {"NoRowsBox", "PO BOX 12::HOLTSVILLE NY 00544", "0001", "C000", "p", "$$$", "998", "-", "-", "PO BOX 12"},
    {"OwnRow", "1 MAIN ST::HOLTSVILLE NY 00501", "0001", "A001", "f", "$$", "012", "-", "-", "1 MAIN ST"},
    // The covering row is a highrise that is not the default: a default.
    {"AddonRow", "1 MAIN ST::HOLTSVILLE NY 00501-0050", "0050", "C001", "h", "$", "991", "15:10", "-", "1 MAIN ST"},
    {"SecondState", "1 MAIN ST::AUSTIN TX 73301", "0001", "C000", "s", "$$$", "997", "-", "-", "1 MAIN ST"},
};

class UniqueZipAddress : public testing::TestWithParam<address_case> {
 protected:
  // The fixture builds the engine before each test body and destroys it afterwards, so the record
  // read in the body is still backed by a live session.
  universe_test::universe_engine session_;
};

TEST_P(UniqueZipAddress, MatchesFromTheTable) {
  const address_case& c = GetParam();
  match_cases::match_case m;
  m.address = c.address;
  // Flag 40 is expected alone, which also shows that neither the unconfirmed flag 53 nor the
  // retention flag 54 was raised.
  m.expected = {{"OBSERVATION", "29"}, {"ZIP4", c.zip4},   {"CRT", c.route},         {"TYPE", c.type},
                {"DPC", c.dpc},        {"NOTES", c.notes}, {"FLAGS", "40"},          {"BONUSES", c.bonuses},
                {"PENALTIES", c.penalties}};
  const std::string report = match_cases::report_of(m);
  EXPECT_EQ(match_cases::mismatches(m, report), "") << report;
  const thread_record& r = *current_record();
  // chosen counts from 1 and 0 means no choice, so this must stop the test before chosen - 1 is
  // used as an index.
  ASSERT_GT(r.words.chosen, 0) << report;
  const match_candidate& chosen = *r.candidates.list[r.words.chosen - 1];
  // Two characters stand before the notes in type_notes, as in "s $$$", and are skipped here.
  EXPECT_STREQ(chosen.type_notes + 2, c.notes);
  // The candidate carries "$" instead of the house number; the number stays visible in
  // delivery_line.
  EXPECT_STREQ(chosen.primary, "$");
  EXPECT_STREQ(chosen.delivery_line, c.delivery_line);
  EXPECT_EQ(chosen.match_method[0], '-');
  EXPECT_EQ(r.data_failure, 0) << session_.log();
}

INSTANTIATE_TEST_SUITE_P(Universe, UniqueZipAddress, testing::ValuesIn(kAddresses),
                         [](const auto& i) { return std::string(i.param.name); });

// unique_zip_candidate returns before evaluate_candidate here, so no record with primary number
// "$" may be kept.
TEST(UniqueZipLines, TwoDeliveryLinesGiveNoCandidate) {
  universe_test::universe_engine session;
  const thread_record& r = matchtest::match("BLDG 5::1 MAIN ST::HOLTSVILLE NY 00544");
  for (int i = 0; i < r.candidates.counters.count; ++i) EXPECT_STRNE(r.candidates.items[i].primary, "$");
  // A failed lookup would also leave no candidate; this check rules that cause out.
  EXPECT_EQ(r.data_failure, 0) << session.log();
}

// A candidate of a unique ZIP whose add-on differs from the input's keeps
// the input's add-on; its record type follows the input's delivery line,
// which has no unit.
struct retention_case {
  const char* name;
  bool pool;  // a pool record, else current_candidate
  const char* type;
  const char* retained_type;
};
// The input has no unit, so 'H' turns into 'S', and a firm passes through 'H' on its way to 'S'.
// The lower-case rows show that the letter's case survives both changes.
constexpr retention_case kRetention[] = {
    {"PoolStreet", true, "S", "S"},
    {"PoolHighriseWithoutUnit", true, "H", "S"},
    {"PoolFirmOnStreetLine", true, "F", "S"},
    {"CurrentCandidate", false, "s", "s"},
    {"CurrentFirm", false, "f", "s"},
};

class ForcedRetention : public testing::TestWithParam<retention_case> {
 protected:
  lastline_test::engine_session session_;
};

TEST_P(ForcedRetention, KeepsTheInputAddon) {
  const retention_case& c = GetParam();
  thread_record& r = matchtest::match("1 MAIN ST::HOLTSVILLE NY 00501-0050");
  ASSERT_NE(r.lastline.zip_is_unique, 0);
  // Retention reads the ZIP and its unique mark from r.apz_cz, so the city has to be loaded before
  // the call.
  ASSERT_EQ(load_apz_city(r, r.zip_cz.state_key, r.zip_cz.zip_key, r.zip_cz.state_code), 0) << session_.log();
  phy_candidate& pc = r.pool[0];
  pc = phy_candidate{};
  // The candidate lives either in the first pool slot or in the record's current candidate; the
  // pool pointer passed below must agree with this choice.
  candidate_address& a = c.pool ? pc.a : r.current.a;
  a = candidate_address{};
  a.zip_key = r.zip_cz.zip_key;
  a.dpv_result = 255;
  std::strcpy(a.record_type, c.type);
  std::strcpy(a.primary, "1");
  // "0002" differs from the input's "0050", which is what triggers the retention. The route,
  // delivery point and notes also start with values that the call must replace.
  std::strcpy(a.zip4, "0002");
  std::strcpy(a.carrier_route, "C001");
  std::strcpy(a.delivery_point, "99");
  std::strcpy(a.z4_notes, "D");
  // The match above may have raised flags of its own; clearing them ties flag 54 to the call
  // below.
  flags_clear();
  forced_zip4_retention(r, {a, c.pool ? &pc : nullptr, -1});
  EXPECT_EQ(a.dpv_result, 3);
  EXPECT_STREQ(a.z4_notes, "}");
  EXPECT_STREQ(a.zip4, "0050");
  EXPECT_STREQ(a.carrier_route, "C000");
  // Primary number "1" gives "01", so the default's "99" is gone.
  EXPECT_STREQ(a.delivery_point, "01");
  EXPECT_STREQ(a.record_type, c.retained_type);
  // Flag 54 is bit 6 of byte 6.
  EXPECT_NE(r.common.cass_log.flags.bytes[54 / 8] & (1 << (54 % 8)), 0);
}

INSTANTIATE_TEST_SUITE_P(Candidates, ForcedRetention, testing::ValuesIn(kRetention),
                         [](const auto& i) { return std::string(i.param.name); });

// The input's own add-on, a candidate without add-on, or an input without
// add-on leave the candidate alone.
TEST(ForcedRetentionNot, LeavesTheCandidate) {
  lastline_test::engine_session session;
  // Each row breaks one condition of the retention: equal add-ons, no add-on on the candidate, no
  // add-on in the input.
  const struct {
    const char* address;
    const char* zip4;
  } cases[] = {
      {"1 MAIN ST::HOLTSVILLE NY 00501-0050", "0050"},
      {"1 MAIN ST::HOLTSVILLE NY 00501-0050", ""},
      {"1 MAIN ST::HOLTSVILLE NY 00501", "0002"},
  };
  for (const auto& c : cases) {
    thread_record& r = matchtest::match(c.address);
    ASSERT_EQ(load_apz_city(r, r.zip_cz.state_key, r.zip_cz.zip_key, r.zip_cz.state_code), 0) << session.log();
    candidate_address a{};
    std::strcpy(a.record_type, "s");
    std::strcpy(a.zip4, c.zip4);
    std::strcpy(a.carrier_route, "C001");
    forced_zip4_retention(r, {a, nullptr, -1});
    // Retention would write "C000", so an unchanged "C001" shows that it returned early. This
    // matters in the first row, where the add-on would look the same either way.
    EXPECT_STREQ(a.carrier_route, "C001") << c.address << " " << c.zip4;
    EXPECT_STREQ(a.zip4, c.zip4) << c.address;
  }
}


// A unique-ZIP candidate found again (a later pass of the same ZIP) takes
// the earlier one's place; outside a unique ZIP the newer one is dropped.
struct repeat_case {
  // A second candidate offered to a record that already holds one, with its REL and the state
  // expected afterwards.
  const char* name;
  bool unique_zip;
  int rel;
  // Return value of keep_scored_current. It is 1 even when the newer candidate is dropped outside
  // a unique ZIP, so it does not tell which one stayed.
  int result;
  int kept_rel;          // REL of the one candidate afterwards
  const char* type_notes;
};
// In a unique ZIP the newer candidate wins with 90 although the earlier one had 100; REL 57 is
// refused and leaves the earlier one in place.
constexpr repeat_case kRepeats[] = {
    {"ReplacesInUniqueZip", true, 90, 1, 90, "s4$$$"},
    {"DroppedOutsideUniqueZip", false, 90, 1, 100, "s $$$"},
    {"RefusedBelow58", true, 57, 0, 100, "s $$$"},
};

class UniqueZipRepeat : public testing::TestWithParam<repeat_case> {
 protected:
  universe_test::universe_engine session_;
};

TEST_P(UniqueZipRepeat, KeepsOneCandidate) {
  const repeat_case& c = GetParam();
  thread_record& r = matchtest::match("1 MAIN ST::HOLTSVILLE NY 00544");
  // The match must leave exactly one candidate, the earlier one that the repeat then meets.
  ASSERT_EQ(r.candidates.counters.count, 1);
  // Set by hand, so that the same address runs through both the unique and the ordinary branch.
  r.apz_cz.unique_zip = c.unique_zip ? 1 : 0;
  EXPECT_EQ(keep_scored_current(r, c.rel, nullptr, "1 MAIN ST"), c.result);
  const candidate_counters& k = r.candidates.counters;
  ASSERT_EQ(k.count, 1);
  // The stored records and the list of pointers to them are counted apart, and a replacement may
  // not grow either.
  ASSERT_EQ(k.listed, 1);
  EXPECT_EQ(r.candidates.list[0]->rel, c.kept_rel);
  EXPECT_STREQ(r.candidates.list[0]->type_notes, c.type_notes);
  // The best REL has to follow a replacement downwards, from 100 to 90, and not keep the score of
  // the candidate that was replaced.
  EXPECT_EQ(k.best_rel, c.unique_zip ? c.kept_rel : 100);
}

INSTANTIATE_TEST_SUITE_P(Candidates, UniqueZipRepeat, testing::ValuesIn(kRepeats),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
