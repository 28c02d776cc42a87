// Which street candidates are marked as another street than the input's:
// only the base street of an alias record, so that every other search's
// candidate has its directionals and suffix scored.
#include "matching/candidate_zip4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "matching/street_searches.h"
#include "matching/street_variants.h"
#include "matching/thread_record.h"

namespace {

constexpr int kKeySearch = 15;  // ANALYSIS: the key search

// The input read as 250 PARK AVE S; each case gives the candidate's
// street and the search that found it.
struct NotInputCase {
  const char* name;
  int method;
  const char* postdir;
  const char* notes;  // the marks expected
  int replaced_names = 0;
};

const NotInputCase kCases[] = {
    {"ExactSearchOfTheInputStreet", STREET_METHOD_PUB28_EXACT, "S", ""},
    {"SuffixWordInTheNameFindsAnotherDirectional", VARIANT_PSD_SHIFT, "N", ""},
    {"OrdinalRespeltFindsAnotherDirectional", VARIANT_SPELLING, "N", ""},
    {"NumberIntoNameFindsAnotherDirectional", VARIANT_NUMBER_INTO_NAME, "N", ""},
    {"KeySearchFindsAnotherDirectional", kKeySearch, "N", ""},
    {"AliasBaseStreet", STREET_METHOD_ALIAS_EXACT, "N", "&"},
    {"AliasBaseStreetIsTheInputStreet", STREET_METHOD_ALIAS_EXACT, "S", ""},
    {"NameGivenByItsSearch", STREET_METHOD_PUB28_EXACT, "S", "&", 1},
};

class NotInputStreet : public testing::TestWithParam<NotInputCase> {};

TEST_P(NotInputStreet, MarksOnlyAnAliasRecordsStreet) {
  const NotInputCase& c = GetParam();
  thread_record& r = *current_record();
  reset_address(r);
  r.parse = delivery_parse{};
  r.parse.single_reading = 1;
  std::strcpy(r.parse.chosen_saved.name, "PARK");
  std::strcpy(r.parse.chosen_saved.suffix, "AVE");
  std::strcpy(r.parse.chosen_saved.postdir, "S");
  phy_candidate& cand = r.pool[0];
  cand = phy_candidate{};
  std::strcpy(cand.a.street, "PARK");
  std::strcpy(cand.a.suffix, "AVE");
  std::strcpy(cand.a.postdir, c.postdir);
  cand.match_method = static_cast<std::uint8_t>(c.method);
  cand.replaced_names = static_cast<std::uint8_t>(c.replaced_names);
  r.pool_state.used = 1;
  r.pool_state.last = 0;

  mark_not_input_street(r, cand);

  EXPECT_STREQ(cand.a.z4_notes, c.notes);
  reset_address(r);
}

INSTANTIATE_TEST_SUITE_P(Candidates, NotInputStreet, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
