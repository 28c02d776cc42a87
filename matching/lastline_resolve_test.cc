// The last-line resolution against the test universe: classes, ZIP and
// state forms, and the reconciliation of a ZIP and a state that disagree.
#include "matching/lastline_resolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matching/lastline_testing.h"

namespace {

// The expected lines name just the fields a case is about, not the whole report.
struct lastline_case {
  const char* name;
  const char* address;                // lines joined by "::"
  std::vector<std::string> expected;  // report lines (lastline_report.h)
};

class LastLine : public testing::TestWithParam<lastline_case> {
 protected:
  // The last line alone: no search may decide the observation.
  LastLine() {
    // session_ is constructed before this body runs, so the stage is removed from an engine that
    // is already set up. The other stages stay as installed.
    engine_stages stages = installed_engine_stages();
    stages.search_contexts = nullptr;
    install_engine_stages(stages);
  }
  lastline_test::engine_session session_;
};

TEST_P(LastLine, Resolves) {
  const lastline_case& c = GetParam();
  const std::vector<std::string> got = lastline_test::outcome(c.address);
  lastline_test::expect_outcome(got, c.expected);
  // Adds the session's log once, after the comparisons, so that a failed lookup shows next to the
  // wrong outcome.
  if (HasFailure()) ADD_FAILURE() << session_.log();
}

// The name becomes part of the test's name, so it must be unique within its table and hold only
// letters, digits and underscores.
std::string case_name(const testing::TestParamInfo<lastline_case>& info) { return info.param.name; }

// Classes 23 and 26 each stand for two relations, so the expected lines include the class name to
// tell them apart. MANHATTAN shows how the ZIP alone moves the class: 10001 gives 24, 11201 gives
// 26 and no ZIP gives 11. In the last case the unique ZIP is given up for BUFFALO, which leaves a
// city without a ZIP.
const lastline_case kClasses[] = {
    {"ZipInCity", "50 W 34TH ST::NEW YORK NY 10001", {"CLASS=21 (21) Zip in City", "OBSERVATION="}},
    {"SameFinanceNumber", "50 W 34TH ST::KENMORE NY 14201", {"CLASS=22 (22) Zip and City differ (Same FNO)"}},
    {"ZipAndCityDiffer", "50 W 34TH ST::BROOKLYN NY 10001", {"CLASS=23 (23) Zip and City differ"}},
    {"UniqueZipInCity", "50 W 34TH ST::HOLTSVILLE NY 00501", {"CLASS=23 (23) Unique Zip in City", "UNIQUE=1"}},
    {"ZipInNonPostalZips", "50 W 34TH ST::MANHATTAN NY 10001",
     {"CLASS=24 (24) Zip in Non-postal City's Zip list", "POSTAL=0", "NONPOSTAL=1"}},
    {"ZipCityInNonPostalCities", "50 W 34TH ST::BROOKLYN HEIGHTS NY 11202",
     {"CLASS=25 (25) Zip City in Non-postal City's City list"}},
    {"ZipAndNonPostalDiffer", "50 W 34TH ST::MANHATTAN NY 11201", {"CLASS=26 (26) Zip and Non-postal City differ"}},
    {"UniqueZipWithNonPostalCity", "50 W 34TH ST::INTERNAL REVENUE SERVICE NY 00501",
     {"CLASS=26 (26) Unique Zip with Non-postal City"}},
    {"CityWithoutZip", "50 W 34TH ST::BUFFALO NY", {"CLASS=10 (10) City w/o Zip", "ZIP_FOUND=0", "CITY=BUFFALO"}},
    {"NonPostalCityWithoutZip", "50 W 34TH ST::MANHATTAN NY", {"CLASS=11 (11) Non-postal City w/o Zip"}},
    {"ZipAloneOnItsLine", "50 W 34TH ST::10001", {"CLASS=20 (20) Zip w/o City", "STATE=NY", "CITY_FOUND=0"}},
    {"UniqueZipNotValidForTheCity", "50 W 34TH ST::BUFFALO NY 00501",
     {"CLASS=10 (10) City w/o Zip", "ZIP_FOUND=0", "UNIQUE=1", "UNIQUE_CITY_INVALID=1", "CITY=BUFFALO"}},
};
// The prefix keeps the tables apart in the test names, as in Classes/LastLine.Resolves/ZipInCity.
INSTANTIATE_TEST_SUITE_P(Classes, LastLine, testing::ValuesIn(kClasses), case_name);

// Token numbers count from 1 across both lines: 50 W 34TH ST takes 1 to 4, NEW YORK 5 and 6, NY 7
// and the ZIP 8. With the one-word HOLTSVILLE the ZIP is token 7, and the split "N Y" covers 7-8.
// In NEW YORK 10001 the words 5-6 are taken as the state. The nine digits 100019999 are read as
// ZIP 10001 with add-on 9999, which is then dropped. The observation "0 CITY" is a real stop,
// unlike the empty value.
const lastline_case kZipAndState[] = {
    {"ThreeDigitZipGetsItsZeros", "50 W 34TH ST::HOLTSVILLE NY 501", {"ZIP=00501", "ZIP_FOUND=1", "ZIP_TOKEN=7"}},
    {"AddOnKept", "50 W 34TH ST::NEW YORK NY 10001-1001", {"ZIP=10001", "ADDON=1001", "CLASS=21 (21) Zip in City"}},
    {"AddOnZerosDropped", "50 W 34TH ST::NEW YORK NY 10001-0000", {"ZIP=10001", "ADDON="}},
    {"AddOnNinesDropped", "50 W 34TH ST::NEW YORK NY 100019999", {"ZIP=10001", "ADDON="}},
    {"StateCode", "50 W 34TH ST::NEW YORK NY 10001", {"STATE=NY", "STATE_SCORE=100", "STATE_TOKENS=7-7"}},
    {"SplitStateCode", "50 W 34TH ST::NEW YORK N Y 10001",
     {"STATE=NY", "STATE_SCORE=90", "STATE_TOKENS=7-8", "CITY=NEW YORK", "CITY_TOKENS=5-6"}},
    {"StateFromTheZipsStateNames", "50 W 34TH ST::NEW YORK 10001",
     {"STATE=NY", "STATE_FOUND=1", "STATE_TOKENS=5-6", "ZIP_FOUND=1"}},
    {"ZipMovedResolvesToItsState", "450 COURT ST::BROOKLYN NY 11299",
     {"ZIP_FOUND=1", "STATE=NY", "ZIP_MOVE_STATE=0", "CITY=BROOKLYN"}},
    {"ZipMovedAloneHasNoCity", "450 COURT ST::11299",
     {"ZIP_FOUND=1", "STATE=NY", "ZIP_MOVE_STATE=0", "CLASS=20 (20) Zip w/o City", "CITY="}},
    {"StateNotLoaded", "50 W 34TH ST::LOS ANGELES CA 90001", {"OBSERVATION=2 SCOPE", "CLASS=0", "STATE=CA"}},
    {"NoZipNoState", "50 W 34TH ST::GOTHAM", {"OBSERVATION=3 STATE", "CLASS=0"}},
    {"NoZipNoCity", "50 W 34TH ST::NOWHERE NY", {"OBSERVATION=0 CITY", "CLASS=0", "STATE=NY"}},
};
INSTANTIATE_TEST_SUITE_P(ZipAndState, LastLine, testing::ValuesIn(kZipAndState), case_name);

// In the first three cases the ZIP and the state share a line, so the city probes decide instead
// of the line rule. AUSTIN speaks for TX, so the ZIP is dropped and its state key 0 is kept. With
// NY and 10001 on separate lines the codes agree, and the line rule is never reached. After "N J"
// no state was found at all, so the ZIP supplies it and there is no range to save, which is why
// SAVED_STATE_TOKENS is "-".
const lastline_case kReconciliation[] = {
    // NJ is not loaded: its city probe finds nothing, and the ZIP's NEW YORK wins.
    {"ZipWinsOverAStateNotLoaded", "50 W 34TH ST::NEW YORK NJ 10001",
     {"OBSERVATION=", "CLASS=21 (21) Zip in City", "STATE=NY", "STATE_FOUND=0", "ZIP_FOUND=1",
      "SAVED_STATE_TOKENS=7-7", "STATE_TOKENS=-", "CITY=NEW YORK", "DELIVERY_LAST=4"}},
    {"StateWinsWithItsCity", "50 W 34TH ST::AUSTIN TX 10001",
     {"CLASS=10 (10) City w/o Zip", "STATE=TX", "ZIP_FOUND=0", "ZIP_DROPPED=1", "DROPPED_ZIP_STATE=0",
      "CITY=AUSTIN", "ZIP_TOKEN=-"}},
    // A unique ZIP that wins is not marked invalid for its city by the probes.
    {"UniqueZipWinsAndStaysValidForItsCity", "50 W 34TH ST::HOLTSVILLE NJ 00501",
     {"CLASS=23 (23) Unique Zip in City", "STATE=NY", "UNIQUE=1", "UNIQUE_CITY_INVALID=0", "VALID_FOR_ZIP=1"}},
    {"ZipAloneTakesItsOwnStatesCode", "50 W 34TH ST::NEW YORK NY::10001",
     {"STATE=NY", "STATE_FOUND=1", "STATE_TOKENS=7-7", "CITY=NEW YORK", "CLASS=21 (21) Zip in City"}},
    // A ZIP alone on its line takes no split code from the line before.
    {"ZipAloneWinsOverASplitCode", "50 W 34TH ST::NEW YORK N J::10001",
     {"STATE=NY", "STATE_FOUND=0", "ZIP_FOUND=1", "STATE_TOKENS=-", "SAVED_STATE_TOKENS=-", "OBSERVATION="}},
};
INSTANTIATE_TEST_SUITE_P(Reconciliation, LastLine, testing::ValuesIn(kReconciliation), case_name);

}  // namespace
