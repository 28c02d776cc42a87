// The delivery-line driver: where an address stops without searches, the
// split of the last line, the landmark lines, and the search stage.
#include "matching/delivery_line.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/match_testing.h"

namespace {

// The text `::` in an address separates its input lines, and name labels the row in a failure
// message.
struct StopCase {
  const char* name;
  const char* address;
  int observation;
};

// Each driver stop has a row. NY 12345 leaves delivery_last below 0, BUZON 5 is caught by
// lone_buzon, which is asked before delivery_evidence, and JOHN SMITH passes both checks but
// offers no evidence.
constexpr StopCase kStops[] = {
    {"NoZipNoState", "123 MAIN ST::ANYTOWN", OBS_STATE},
    {"NoZipNoCityLookup", "123 MAIN ST::ANYTOWN NY", OBS_CITY},
    {"NoDeliveryToken", "NY 12345", OBS_NO_DEL_LINE},
    {"LoneBuzon", "BUZON 5::SAN JUAN PR 00926", OBS_CASS_STOP_K0},
    {"NoDeliveryLineEvidence", "JOHN SMITH::ANYTOWN NY 12345", OBS_PHY_NO_PRIMARY},
    {"EmptyAddress", "", OBS_NO_ADDRESS},
};

TEST(DeliveryLineStops, StopWithTheirObservationAndNoSearch) {
  for (const StopCase& c : kStops) {
    SCOPED_TRACE(c.name);
    const thread_record& r = matchtest::match(c.address);
    EXPECT_EQ(r.words.observation, c.observation) << observation_name(r.words.observation);
    EXPECT_EQ(r.words.chosen, CHOSEN_STOPPED);
    EXPECT_EQ(r.candidates.counters.count, 0);
  }
}

// With no search stage installed, the driver still runs tokenize_line and then stops.
// CHOSEN_STOPPED together with OBS_NONE therefore means undecided, not rejected.
TEST(DeliveryLineStops, WithoutSearchesNothingIsDecided) {
  const thread_record& r = matchtest::match("123 MAIN ST::ANYTOWN NY 12345");
  EXPECT_EQ(r.words.observation, OBS_NONE);
  EXPECT_STREQ(observation_name(r.words.observation), "");
  EXPECT_EQ(r.words.chosen, CHOSEN_STOPPED);
  EXPECT_EQ(r.candidates.counters.count, 0);
  EXPECT_EQ(r.parse.street_count, 1);  // the parse ran
}

// lone_buzon wants the word after BUZON to end its line. Here CALLE follows the 5, so the address
// goes on to the parse.
TEST(DeliveryLineStops, BuzonWithMoreWordsIsNoStop) {
  const thread_record& r = matchtest::match("BUZON 5 CALLE LUNA::SAN JUAN PR 00926");
  EXPECT_NE(r.words.observation, OBS_CASS_STOP_K0);
}

TEST(LastLineSplit, OneLineAddressIsSplitAtTheLastDeliveryToken) {
  const thread_record& r = matchtest::match("123 MAIN ST SPRINGFIELD IL 62701");
  ASSERT_EQ(r.lines.line_count, 2);
  EXPECT_EQ(r.lines.lines[0].first, 0);
  EXPECT_EQ(r.lines.lines[0].last, 3);
  EXPECT_EQ(r.lines.lines[1].first, 4);
  EXPECT_EQ(r.lines.lines[1].last, 5);
  EXPECT_EQ(r.lines.lastline_line, 1);
  EXPECT_EQ(r.lines.lines[1].role, ROLE_LAST_LINE);
}

// The last line already begins at the token after delivery_last, so there is nothing before it to
// cut off.
TEST(LastLineSplit, LastLineOfItsOwnIsNotSplit) {
  const thread_record& r = matchtest::match("123 MAIN ST::SPRINGFIELD IL 62701");
  EXPECT_EQ(r.lines.line_count, 2);
  EXPECT_EQ(r.lines.lastline_line, 1);
}

// No line has a number, so the landmark match marks ONE as KIND_MIXED and adds it to the number
// list. That entry is what delivery_evidence then finds.
TEST(LandmarkLines, LandmarkLineStartsTheDeliveryLine) {
  const thread_record& r = matchtest::match("ONE SHELL SQ::NEW ORLEANS LA 70139");
  EXPECT_EQ(r.tokens[0].kind, KIND_MIXED);
  ASSERT_GE(r.analysis.lists.number.count, 1);
  EXPECT_EQ(r.analysis.lists.number.tokens[r.analysis.lists.number.count - 1], 0);
  EXPECT_NE(r.words.observation, OBS_PHY_NO_PRIMARY);
}

struct LandmarkCase {
  const char* line;
  bool puerto_rico;
  int landmark;
};

// ADM BLDG is listed twice because a landmark row counts only when its puerto_rico equals that of
// the record.
constexpr LandmarkCase kLandmarks[] = {
    {"ONE SHELL SQ", false, 1},
    {"FOOT OF WASHINGTON", false, 0},
    {"FOOT FOOT OF WASHINGTON", false, 1},
    {"THE HIGHLANDS", false, 1},
    {"THE MEADOWS", false, 0},
    {"PSC 5000", false, 1},
    {"ADM BLDG", false, 0},
    {"ADM BLDG", true, 1},
    {"MINI 12", true, 1},
    {"MINI MALL", true, 0},
    {"XXA CALLE 14", true, 1},
};

// The flag is changed after the match and landmark_line is called again directly. A kind the match
// gave token 0 has no effect, since landmark_line reads only the kind of the token after it.
TEST(LandmarkLines, Rows) {
  for (const LandmarkCase& c : kLandmarks) {
    SCOPED_TRACE(c.line);
    thread_record& r = matchtest::match(std::string(c.line) + "::ANYTOWN NY 12345");
    r.common.puerto_rico = c.puerto_rico ? 1 : 0;
    EXPECT_EQ(landmark_line(r, 0), c.landmark);
  }
}

TEST(LandmarkLines, FirstWordOfMoreThanTenCharactersIsNone) {
  const thread_record& r = matchtest::match("ONEONEONEONE SHELL::ANYTOWN NY 12345");
  EXPECT_EQ(landmark_line(r, 0), 0);
}

// In the first address B0 is not first on its line and loses its kind. In the second it begins the
// one numbered line, so it stays a number.
TEST(DeliveryLineChoice, StrayB0IsNoNumberOutsideTheLineStart) {
  const thread_record& r = matchtest::match("12 MAIN B0::ANYTOWN NY 12345");
  EXPECT_EQ(r.tokens[2].kind, KIND_NONE);
  const thread_record& s = matchtest::match("B0 MAIN::ANYTOWN NY 12345");
  EXPECT_EQ(s.tokens[0].kind, KIND_MIXED);
}

// A search stage that records its calls and decides nothing.
int searches = 0;
void counting_search(thread_record& r) {
  ++searches;
  r.words.chosen = -1;
}

// The two later addresses stop before the search stage, one for lack of evidence and one for lack
// of a delivery token, so the count stays at 1.
TEST(SearchStage, RunsAfterTheParseOnlyForAnAddressWithADeliveryLine) {
  engine_stages stages;
  stages.search_contexts = &counting_search;
  matchtest::scoped_stages installed(stages);
  searches = 0;
  matchtest::match("123 MAIN ST::ANYTOWN NY 12345");
  EXPECT_EQ(searches, 1);
  matchtest::match("JOHN SMITH::ANYTOWN NY 12345");
  matchtest::match("NY 12345");
  EXPECT_EQ(searches, 1);
}

// A last-line stage that fails as the resolution does without a city.
int failing_lastline(thread_record& r) {
  // The stage has to write the observation and the stop itself, because the driver returns on 0
  // without setting either.
  r.words.observation = OBS_CITY;
  r.words.chosen = CHOSEN_STOPPED;
  return 0;
}

TEST(SearchStage, InstalledLastLineStageReplacesTheTokenReading) {
  engine_stages stages;
  stages.resolve_lastline = &failing_lastline;
  matchtest::scoped_stages installed(stages);
  const thread_record& r = matchtest::match("123 MAIN ST::ANYTOWN NY 12345");
  EXPECT_EQ(r.words.observation, OBS_CITY);
  EXPECT_EQ(r.parse.street_count, 0);
}

}  // namespace
