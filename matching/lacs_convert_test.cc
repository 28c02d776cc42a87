// The LACSLink conversion on the test universe: hand-built chosen
// candidates of the kinds the PO box and route searches give, the engine's
// LACSLink step, and the LACSLink street of an address without candidate.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "matching/candidate_list.h"
#include "matching/candidate_testing.h"
#include "matching/lacs_convert.h"
#include "matching/lacs_street_lookup.h"
#include "matching/match_entry.h"
#include "matching/match_testing.h"
#include "matching/universe_testing.h"
#include "refdata/lacs_street.h"
#include "refdata/restricted_svcs.h"

namespace {

constexpr int kLacsFlagged = 19;  // CASS flag "LACS FLAGGED"

// gtest builds a new fixture object for each test, so each one runs under its own engine session,
// opened with the LACSLink service.
class LaxUniverse : public testing::Test {
 protected:
  universe_test::universe_engine session_{kServiceLacs};
};

// Matches the address with the request mask in the calling thread.
thread_record& matched(const char* joined, std::uint32_t mask) {
  // The text must outlive this function, because the caller goes on to read the record made from
  // it. The next call in the same thread replaces it.
  static thread_local std::string address;
  address = matchtest::lines_of(joined);
  (void)match_request("NUV", mask, address.data(), nullptr, nullptr);
  return *current_record();
}

// A chosen candidate as the PO box and route searches would give it.
struct Chosen {
  // Record type letter, a blank, then the notes. The notes steer lax_classify: "R L" gives kind 1
  // and "R D" kind 2, while "P " needs no note for kind 3.
  const char* type_notes;
  const char* zip;
  const char* zip4;
  const char* street;
  const char* primary;
  int route_number;  // of the parse
};

struct ConvertCase {
  // Becomes part of the gtest test name, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* name;
  Chosen chosen;
  // The return value expected of lax_convert. With 0 the test stops after the result code, so
  // line, zip and type_notes stay empty in such rows.
  int converted;
  int result;
  const char* line;  // of the converted candidate: primary, predir, street, suffix
  const char* zip;   // ZIP-add-on
  const char* type_notes;
};

// The first row looks up "RR 3 BOX 7" as kind 1, through look_up_shaped; the second reaches the
// same line as kind 2, through look_up_box. Box 12 gives more than one conversion, which sends it
// through lax_choose. Box 99 gives none but counts a record without address, hence
// LAX_NO_NEW_ADDRESS. " .01" in the notes means that the first lookup succeeded; a retry would
// give " .92".
const ConvertCase kConversions[] = {
    {"RouteMarkedL", {"R L", "78702", "7501", "RR 3", "7", 3}, 1, LAX_CONVERTED, "1007 E 6TH ST", "78702-7301",
     "S .01"},
    {"RouteWithRouteStreet", {"R D", "78702", "7501", "RR 3", "7", 3}, 1, LAX_CONVERTED, "1007 E 6TH ST",
     "78702-7301", "S .01"},
    {"TwoNewAddressesDpvDecides", {"R L", "78702", "7501", "RR 3", "12", 3}, 1, LAX_CONVERTED, "1350 E 6TH ST",
     "78702-7301", "S .01"},
    {"RecordWithoutNewAddress", {"R L", "78702", "7501", "RR 3", "99", 3}, 0, LAX_NO_NEW_ADDRESS, "", "", ""},
    {"PoBoxToStreet", {"P ", "10008", "0100", "PO BOX", "1250", 0}, 1, LAX_CONVERTED, "1250 BROADWAY", "10001-1401",
     "S .01"},
    {"RouteLineNotInTheIndex", {"R D", "78702", "", "RR 5", "1001", 5}, 0, LAX_NOT_FOUND, "", "", ""},
};

class LaxConvertUniverse : public LaxUniverse, public testing::WithParamInterface<ConvertCase> {};

// Calls lax_convert directly, without a parse or a match before it, so the test itself sets the
// record fields that the conversion reads.
TEST_P(LaxConvertUniverse, ConvertsTheChosenCandidate) {
  const ConvertCase& c = GetParam();
  thread_record& r = *current_record();
  reset_address(r);
  r.lines.line_count = 0;  // no urbanization line
  // best_dpv passes the name of this observation to the DPV check, which decides the case with two
  // new addresses.
  r.words.observation = OBS_MATCHED;
  r.analysis.forms.route_kind = ROUTE_RURAL;
  r.analysis.forms.route_number = static_cast<std::int16_t>(c.chosen.route_number);
  match_candidate chosen;
  // Zeroing makes each text field that the case does not set an empty string. The free candidate
  // is zeroed too, since lax_convert expects a cleared one.
  std::memset(&chosen, 0, sizeof chosen);
  candtest::put(chosen.type_notes, c.chosen.type_notes);
  candtest::put(chosen.zip, c.chosen.zip);
  candtest::put(chosen.zip4, c.chosen.zip4);
  candtest::put(chosen.street, c.chosen.street);
  candtest::put(chosen.primary, c.chosen.primary);
  match_candidate free;
  std::memset(&free, 0, sizeof free);

  ASSERT_EQ(lax_convert(r, &chosen, free), c.converted) << session_.log();
  EXPECT_EQ(r.words.lacs_result, c.result);
  if (c.converted == 0) return;
  // The joined line also takes in postdir, unit and secondary, so a stray value in one of them
  // makes the comparison below fail.
  char line[LAX_LINE_BUFFER];
  (void)lax_join(line, sizeof line, {free.primary, free.predir, free.street, free.suffix, free.postdir, free.unit,
                                     free.secondary});
  EXPECT_STREQ(line, c.line);
  EXPECT_EQ(std::string(free.zip) + "-" + free.zip4, c.zip);
  EXPECT_STREQ(free.type_notes, c.type_notes);
  EXPECT_STREQ(free.match_method, "25");
  EXPECT_EQ(free.pool_index, -1);
  EXPECT_EQ(std::strlen(free.delivery_point), 3u) << "two digits and the check digit";
}

INSTANTIATE_TEST_SUITE_P(Cases, LaxConvertUniverse, testing::ValuesIn(kConversions),
                         [](const auto& i) { return std::string(i.param.name); });

struct StepCase {
  const char* name;
  std::vector<int> rels;   // the candidates listed; the first is chosen and converts
  int promoted;            // a tie-break raise of the first (0: none), as tie_promote makes it
  int rel;                 // of the conversion
};

// The conversion gets one more than the highest REL present, and at least 100: 110 gives 111, and
// a first candidate raised to 111 gives 112.
const StepCase kSteps[] = {
    {"BelowOneHundred", {99, 98}, 0, 100},
    {"AboveOneHundred", {110, 104}, 0, 111},
    {"AboveAPromotedCandidate", {110, 104}, 111, 112},
};

class LacslinkStep : public LaxUniverse, public testing::WithParamInterface<StepCase> {};

// The converted candidate lists first, and the list holds only the
// candidates that were stored.
TEST_P(LacslinkStep, ListsTheConversionFirst) {
  const StepCase& c = GetParam();
  std::vector<candtest::Offered> offered;
  for (int rel : c.rels) offered.push_back({rel, "S ", {}});
  thread_record& r = candtest::record_with(offered);
  // Turns the first stored candidate into the old route address "RR 3 BOX 7" with an L note, which
  // is kind 1 and converts to number 1007.
  match_candidate& old = r.candidates.items[0];
  candtest::put(old.type_notes, "R L");
  candtest::put(old.street, "RR 3");
  candtest::put(old.primary, "7");
  candtest::put(old.zip4, "7501");
  // The raise changes both the candidate and the counter of the best REL, and comes before the
  // rebuild so that the list is made from the raised value.
  if (c.promoted != 0) {
    old.rel = c.promoted;
    r.candidates.counters.best_deliverable_rel = c.promoted;
  }
  (void)rebuild_candidates(r);
  // The chosen index counts from 1: lacslink_step reads list[chosen - 1] and takes a value below 1
  // as no choice.
  r.words.chosen = 1;
  r.lines.line_count = 0;  // no urbanization line

  lacslink_step(r);
  const int stored = static_cast<int>(c.rels.size()) + 1;
  // Fatal on a mismatch, because the checks below index items and list by this count.
  ASSERT_EQ(r.candidates.counters.count, stored) << session_.log();
  ASSERT_EQ(r.candidates.counters.listed, stored);
  EXPECT_EQ(r.words.chosen, 1);
  EXPECT_EQ(r.words.lacs_result, LAX_CONVERTED);
  const match_candidate& first = *r.candidates.list[0];
  // Storage order and list order differ: the conversion fills the slot after the old candidates
  // but is listed ahead of them.
  EXPECT_EQ(&first, &r.candidates.items[stored - 1]);
  EXPECT_EQ(first.rel, c.rel);
  EXPECT_EQ(first.pool_index, -1);
  EXPECT_STREQ(first.primary, "1007");
  // A listed pointer at or past items[stored] would refer to a slot that the count does not cover.
  for (int i = 0; i < stored; ++i) {
    EXPECT_GE(r.candidates.list[i], &r.candidates.items[0]);
    EXPECT_LT(r.candidates.list[i], &r.candidates.items[stored]);
  }
}

INSTANTIATE_TEST_SUITE_P(Rels, LacslinkStep, testing::ValuesIn(kSteps),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(LaxUniverse, AFullCandidateArraySkipsTheStep) {
  thread_record& r = candtest::record_with({{105, "R L", {}}});
  candtest::put(r.candidates.items[0].street, "RR 3");
  candtest::put(r.candidates.items[0].primary, "7");
  r.words.chosen = 1;
  // The candidate is marked L, so lax_convert would overwrite this code if it ran. Finding it
  // unchanged shows that the step ended before the conversion.
  r.words.lacs_result = LAX_NOT_CONVERTED;
  // Only the counter is raised; one candidate is really stored, which is why the count goes back
  // to 1 at the end.
  r.candidates.counters.count = MAX_CANDIDATES;
  lacslink_step(r);
  EXPECT_EQ(r.candidates.counters.count, MAX_CANDIDATES);
  EXPECT_EQ(r.candidates.counters.listed, 1);
  EXPECT_EQ(r.words.chosen, 1);
  EXPECT_EQ(r.words.lacs_result, LAX_NOT_CONVERTED);
  EXPECT_NE(session_.log().find("lacslink_step()"), std::string::npos) << session_.log();
  r.candidates.counters.count = 1;
}

// The old street stays listed after the conversion, with its L mark.
TEST_F(LaxUniverse, TheOldStreetStaysListedAndFlagged) {
  const thread_record& r = matched("123 E 14TH ST::NEW YORK NY 10002", kServiceLacs);
  ASSERT_EQ(r.words.lacs_result, LAX_CONVERTED);
  ASSERT_EQ(r.candidates.counters.listed, 2);
  const match_candidate& old = *r.candidates.list[1];
  EXPECT_STREQ(old.street, "14TH");
  EXPECT_STREQ(old.zip4, "2101");
  // Flags are numbered from the lowest bit of the first byte, so flag 19 is bit 3 of byte 2, mask
  // 0x08.
  EXPECT_TRUE(old.cass_flags.bytes[kLacsFlagged / 8] & (1u << (kLacsFlagged % 8)));
}

struct StreetCase {
  const char* name;
  const char* address;
  int single_reading;  // -1: as the parse gives it
  // The value lax_street_lookup returns: 4 when it finds the street, the same number as the case
  // kind, or 0.
  int found;
  int outcome;  // of the scored search
  int result;   // LACSLink result code, 9 when left alone
  const char* record;  // name of the record found
};

// With its N the LAMAR address matches by key and nothing is scored; without it the scored search
// ties and no record is kept. The same address with single_reading 0 stops earlier, so neither the
// outcome nor the code 9 changes.
const StreetCase kStreets[] = {
    {"ExactKeyNeedsNoScoring", "45 N LAMAR BLVD::AUSTIN TX 78702", -1, 4, kLaxStreetNotScored, 9, "N LAMAR"},
    {"StreetOnlyLacsLinkKnows", "210 OLD MILL RD::AUSTIN TX 78702", -1, 4, kLaxStreetNotScored, 9, "OLD MILL"},
    {"MissingDirectionalTies", "45 LAMAR BLVD::AUSTIN TX 78702", -1, 0, kLaxStreetTie, LAX_STREET_TIE, ""},
    {"NoStreet", "45 ZEBULON ZZYZX RD::AUSTIN TX 78702", -1, 0, kLaxStreetNotScored, LAX_NO_STREET, ""},
    {"WithoutSingleReadingNothingIsLookedUp", "45 LAMAR BLVD::AUSTIN TX 78702", 0, 0, kLaxStreetNotScored, 9, ""},
    {"RouteKey", "RR 5 BOX 1001::AUSTIN TX 78702", -1, 4, kLaxStreetNotScored, 9, "RR 5"},
};

class LaxStreetLookup : public LaxUniverse, public testing::WithParamInterface<StreetCase> {};

TEST_P(LaxStreetLookup, FindsTheStreetRecord) {
  const StreetCase& c = GetParam();
  // The mask leaves out the LACSLink service; the match is run for its parse, and the street
  // lookup is then called by hand.
  thread_record& r = matched(c.address, 0);
  if (c.single_reading >= 0) r.parse.single_reading = static_cast<std::uint8_t>(c.single_reading);
  r.words.lacs_result = 9;
  // lax_convert sets this before it classifies an address. The lookup is called without it here,
  // so the test does the same.
  r.lacs.street_outcome = kLaxStreetNotScored;
  EXPECT_EQ(lax_street_lookup(r, "78702"), c.found);
  EXPECT_EQ(r.lacs.street_outcome, c.outcome);
  EXPECT_EQ(r.words.lacs_result, c.result);
  if (c.record[0] == '\0') {
    EXPECT_EQ(r.lacs.street_record, nullptr);
    return;
  }
  ASSERT_NE(r.lacs.street_record, nullptr);
  // The record is read as fixed-width text, so the length is given instead of relying on a
  // terminator.
  const std::string record(r.lacs.street_record, 41);
  const auto field = [&record](std::size_t at, std::size_t width) {
    const std::string f = record.substr(at, width);
    // For a field of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an
    // empty string.
    return f.substr(0, f.find_last_not_of(' ') + 1);
  };
  const std::string predir = field(5, 2);
  // The blank is added only after a directional: "N" and "LAMAR" give "N LAMAR", while a route
  // gives plain "RR 5".
  EXPECT_EQ((predir.empty() ? "" : predir + " ") + field(7, 28), c.record);
}

INSTANTIATE_TEST_SUITE_P(Streets, LaxStreetLookup, testing::ValuesIn(kStreets),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
