// Primary-name counts on the test universe.
#include "matching/primary_name_count.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/lastline_testing.h"
#include "matching/thread_record.h"

namespace {

struct count_case {
  // gtest appends this to the test's name, so it must be unique in the table and hold no blanks or
  // punctuation.
  const char* name;
  const char* text;
  int count;
};

// The last text has 41 characters, one over PRIMARY_NAME_SIZE, so it returns before any statement
// is built.
const count_case kCases[] = {
    {"StreetNameWithoutHighrisesOrFirms", "34TH", 0},
    {"FirmName", "EMPIRE STATE REALTY", 1},
    {"Unknown", "NOWHERE", 0},
    {"QuoteEscaped", "O'BRIEN\\", 0},
    {"FortyOneCharactersNoQuery", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJA",
     0},
};

class PrimaryNameCount : public testing::TestWithParam<count_case> {};

TEST_P(PrimaryNameCount, CountsRows) {
  const count_case& c = GetParam();
  lastline_test::engine_session session;
  // The match gives the record a city with a state; without one the count is 0 for every name and
  // FirmName fails.
  thread_record& r = matchtest::match("50 W 34TH ST::NEW YORK NY 10001");
  EXPECT_EQ(primary_name_count(r, c.text), c.count) << session.log();
}

INSTANTIATE_TEST_SUITE_P(Names, PrimaryNameCount, testing::ValuesIn(kCases),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

} // namespace
