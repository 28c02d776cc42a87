// The street-name variants run as the street search of the context driver
// (which sets the finance area and the ZIP selection), on a universe of
// the streets they are to find, and on the test universe with its ZIP+4
// data; the readings must be as found after every variant.
#include "matching/street_variants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "matching/lastline_testing.h"
#include "matching/street_search_driver.h"
#include "matching/street_variant_steps.h"
#include "matching/universe_testing.h"
#include "refdata/lookup_test_support.h"

namespace {

// The one ZIP of amsii_test::small_universe (NEW YORK NY 10001) with the
// streets that the variants of kFound find, each with its ZIP+4 block.
universe variant_universe() {
  universe u = amsii_test::small_universe();
  u.suffixes = {"ST", "DR", "RD", "AVE"};
  const std::vector<u_street_name> streets = {
      {"N", "300", "", "W"},        {"", "OAK AND ELM", "", ""},   {"", "BAYSIDE", "DR", ""},
      {"", "OCEAN SIDE", "RD", ""}, {"E", "LAKEFRONT", "", ""},    {"W", "LAKE FRONT", "", ""},
      {"", "A-1 ACCESS", "DR", ""}, {"N", "AVENUE", "", ""},       {"", "NORTHAVENUE", "", ""},
      {"", "OCEAN W", "", ""},      {"", "MOUNT VERNON", "ST", ""}, {"", "21ST", "ST", ""},
      {"", "111TH", "ST", ""},      {"", "123RD", "ST", ""},       {"", "NORTHMAIN", "ST", ""},
      {"E", "LAND", "ST", ""},      {"", "NORTH", "ST", ""},       {"", "BROADWAY", "", ""},
      {"", "PARK", "AVE", ""},      {"S", "LANES", "", ""},
  };
  u_range range;
  range.low = "1";
  range.high = "9999";
  range.parity = 'B';
  range.addon_low = "0001";
  range.route = "C001";
  std::vector<u_street>& added = u.states[0].streets;
  for (const u_street_name& n : streets) {
    u_street s = added[0];  // MAIN ST of 10001
    s.id = "s" + std::to_string(added.size());
    s.predir = n.predir;
    s.name = n.name;
    s.suffix = n.suffix;
    s.postdir = n.postdir;
    added.push_back(s);
  }
  for (u_street& s : added) s.ranges = {range};
  return u;
}

// The variants in the order of the Publication 28 strategy.
struct variant_step {
  const char* name;
  int (*run)(thread_record&);
};
constexpr variant_step kSteps[] = {
    {"street_variants", street_variants},
    {"grid_variant", grid_variant},
    {"directional_name_variant", directional_name_variant},
    {"directional_word_variants", directional_word_variants},
};

bool same_bytes(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

// What the installed search saw: the variants that left a reading changed.
bool g_ran = false;
std::vector<std::string> g_unrestored;

// Runs every variant in the first context, checking the readings after each.
int run_variants(thread_record& r, int /*pass*/) {
  if (g_ran) return 0;
  g_ran = true;
  const delivery_parse& p = r.parse;
  const std::uint8_t has_unit = r.search.street.has_unit;
  const unit_reading unit = p.unit_readings[0];
  if (!same_bytes(&p.chosen_street, &p.chosen_saved, sizeof p.chosen_street)) g_unrestored.push_back("before");
  for (const variant_step& step : kSteps) {
    (void)step.run(r);
    if (!same_bytes(&p.chosen_street, &p.chosen_saved, sizeof p.chosen_street) ||
        !same_bytes(&p.unit_readings[0], &unit, sizeof unit) || r.search.street.has_unit != has_unit) {
      g_unrestored.push_back(step.name);
    }
  }
  return 0;
}

// Matches the address with the variants as its street search.
thread_record& matched_with_variants(const std::string& address) {
  g_ran = false;
  g_unrestored.clear();
  install_street_search(&run_variants);
  thread_record& r = matchtest::match(address);
  install_street_search(nullptr);
  return r;
}

// The pool record of that street and match method, or null.
const phy_candidate* found(const thread_record& r, int method, const u_street_name& street) {
  for (int i = 0; i < r.pool_state.used; ++i) {
    const candidate_address& a = r.pool[i].a;
    if (r.pool[i].match_method == method && street.predir == a.predir && street.name == a.street &&
        street.suffix == a.suffix && street.postdir == a.postdir) {
      return &r.pool[i];
    }
  }
  return nullptr;
}

bool any_named(const thread_record& r, const char* street) {
  for (int i = 0; i < r.pool_state.used; ++i) {
    if (std::strcmp(r.pool[i].a.street, street) == 0) return true;
  }
  return false;
}

// The engine on the variants' universe with its ZIP+4 file open, so that
// the streets found get their add-ons and are scored.
class StreetVariants : public testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = std::make_unique<lookup_test::universe_with_files>(variant_universe()); }
  static void TearDownTestSuite() { db_.reset(); }
  void SetUp() override {
    ASSERT_EQ(openzp4(db_->zip4_folder().c_str(), amsii_data_version(), true), 0) << session_.log();
  }
  void TearDown() override { EXPECT_EQ(closezp4(), 0); }
  // Matches the delivery line in NEW YORK NY 10001 with the variants as
  // its street search.
  const thread_record& matched(const char* line) {
    const thread_record& r = matched_with_variants(std::string(line) + "::NEW YORK NY 10001");
    EXPECT_TRUE(g_ran) << session_.log();
    EXPECT_EQ(g_unrestored, std::vector<std::string>{});
    return r;
  }
  lastline_test::engine_session session_{db_->name()};
  static std::unique_ptr<lookup_test::universe_with_files> db_;
};
std::unique_ptr<lookup_test::universe_with_files> StreetVariants::db_;

struct FoundCase {
  const char* name;
  const char* line;  // the delivery line, in NEW YORK NY 10001
  int method;
  u_street_name street;
  const char* primary;
};

const FoundCase kFound[] = {
    {"NumberIntoNameAfterSign", "A-1 ACCESS DR # 7", VARIANT_NUMBER_INTO_NAME, {"", "A-1 ACCESS", "DR", ""}, "7"},
    {"NumberIntoNameBareNumber", "A-1 ACCESS DR 7", VARIANT_NUMBER_INTO_NAME, {"", "A-1 ACCESS", "DR", ""}, "7"},
    {"DirectionalBeforeSuffix", "100 NORTH AVE", VARIANT_LEFT_SHIFT, {"N", "AVENUE", "", ""}, "100"},
    {"DirectionalRunTogetherWithSuffix", "100 NORTH AVE", VARIANT_LEFT_SHIFT, {"", "NORTHAVENUE", "", ""}, "100"},
    {"PostDirectionalIntoName", "10 OCEAN W", VARIANT_PSD_SHIFT, {"", "OCEAN W", "", ""}, "10"},
    {"SideRunTogether", "12 BAY SIDE", VARIANT_UTY_SHIFT, {"", "BAYSIDE", "DR", ""}, "12"},
    {"SideApart", "14 OCEAN SIDE", VARIANT_UTY_SHIFT, {"", "OCEAN SIDE", "RD", ""}, "14"},
    {"FrontAfterDirectionalNameRunTogether", "100 E LAKE FRONT", VARIANT_UTY_SHIFT, {"E", "LAKEFRONT", "", ""},
     "100"},
    {"FrontAfterDirectionalNameApart", "100 W LAKE FRONT", VARIANT_UTY_SHIFT, {"W", "LAKE FRONT", "", ""}, "100"},
    {"StandardSuffixInNameAsFullWord", "10 MT VERNON ST", VARIANT_PSD_SHIFT, {"", "MOUNT VERNON", "ST", ""}, "10"},
    {"OrdinalEnding", "5 21TH ST", VARIANT_SPELLING, {"", "21ST", "ST", ""}, "5"},
    // 111 takes TH like 11: its last two digits decide.
    {"OrdinalEndingOfTheTeens", "5 111ST ST", VARIANT_SPELLING, {"", "111TH", "ST", ""}, "5"},
    {"AmpersandApart", "10 OAK & ELM", VARIANT_SPELLING, {"", "OAK AND ELM", "", ""}, "10"},
    {"AmpersandJoined", "10 OAK&ELM", VARIANT_SPELLING, {"", "OAK AND ELM", "", ""}, "10"},
    {"Grid", "1200N 300W", VARIANT_GRID, {"N", "300", "", "W"}, "1200"},
    {"DirectionalName", "100 NORTH AVE", VARIANT_SPELLING, {"N", "AVENUE", "", ""}, "100"},
    {"DirectionalNamePlural", "10 SOUTH LANE", VARIANT_SPELLING, {"S", "LANES", "", ""}, "10"},
    {"PredirectionalIntoName", "10 N MAIN ST", VARIANT_DIRECTIONAL_WORD, {"", "NORTHMAIN", "ST", ""}, "10"},
    {"DirectionalPrefixSplit", "10 EASTLAND ST", VARIANT_PREFIX_SPLIT, {"E", "LAND", "ST", ""}, "10"},
    {"DirectionalNameAsFullWord", "10 N ST", VARIANT_DIRECTIONAL_WORD, {"", "NORTH", "ST", ""}, "10"},
    {"DirectionalNameAsFullWordAgain", "10 N ST", VARIANT_DIRECTIONAL_NAME, {"", "NORTH", "ST", ""}, "10"},
    {"SuffixJoinedToName", "10 BROAD WAY", VARIANT_SUFFIX_JOINED, {"", "BROADWAY", "", ""}, "10"},
    {"SuffixSplitOffName", "10 PARKAVENUE", VARIANT_SUFFIX_SPLIT, {"", "PARK", "AVE", ""}, "10"},
};

class VariantFinds : public StreetVariants, public testing::WithParamInterface<FoundCase> {};

TEST_P(VariantFinds, TheStreetWithItsMethodAndRestoresTheReadings) {
  const FoundCase& c = GetParam();
  const thread_record& r = matched(c.line);
  const phy_candidate* pc = found(r, c.method, c.street);
  ASSERT_NE(pc, nullptr) << session_.log();
  EXPECT_STREQ(pc->a.primary, c.primary);
  // The candidate explains the input: no token left over or used twice.
  EXPECT_EQ(pc->a.flags & PHYC_FLAG_DROPPED, 0) << pc->a.z4_notes;
  EXPECT_EQ(r.data_failure, 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, VariantFinds, testing::ValuesIn(kFound),
                         [](const auto& i) { return std::string(i.param.name); });

// Names that a variant (the respelling, 14, unless named) leaves alone.
struct NotFoundCase {
  const char* name;
  const char* line;
  const char* street;  // a street of the universe that no variant may find; null none
  int method = VARIANT_SPELLING;
};

const NotFoundCase kNotFound[] = {
    // 123RD would have another length than 123A.
    {"LetterAfterNumberIsNoOrdinal", "5 123A ST", "123RD"},
    // NO is a directional but not its full word: N AVENUE is found as a
    // directional before a suffix (4) only.
    {"AbbreviatedDirectionalIsNoDirectionalName", "10 NO AVE", nullptr},
    // PARK's full word is PARK: the variant would search the name as
    // written, found as a variant and never perfect.
    {"SuffixWordThatIsItsOwnFullWord", "10 PARK AVE", nullptr, VARIANT_PSD_SHIFT},
};

class VariantLeaves : public StreetVariants, public testing::WithParamInterface<NotFoundCase> {};

TEST_P(VariantLeaves, TheNameAsWritten) {
  const NotFoundCase& c = GetParam();
  const thread_record& r = matched(c.line);
  for (int i = 0; i < r.pool_state.used; ++i) {
    EXPECT_NE(r.pool[i].match_method, c.method) << r.pool[i].a.street;
  }
  if (c.street != nullptr) {
    EXPECT_FALSE(any_named(r, c.street));
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, VariantLeaves, testing::ValuesIn(kNotFound),
                         [](const auto& i) { return std::string(i.param.name); });

// On the test universe with its ZIP+4 data: 31TH as the street 31ST ST,
// which gets its add-on and is kept.
TEST(StreetVariantsOnUniverse, WrongOrdinalEndingIsAssigned) {
  const universe_test::universe_engine session;
  const thread_record& r = matched_with_variants("37-05 31TH ST::BROOKLYN NY 11201");
  ASSERT_TRUE(g_ran) << session.log();
  EXPECT_EQ(g_unrestored, std::vector<std::string>{});
  const phy_candidate* pc = found(r, VARIANT_SPELLING, {"", "31ST", "ST", ""});
  ASSERT_NE(pc, nullptr) << session.log();
  EXPECT_STREQ(pc->a.primary, "37-05");
  EXPECT_STREQ(pc->a.zip4, "3101");
  EXPECT_STREQ(pc->a.carrier_route, "C021");
  bool kept = false;
  for (int i = 0; i < r.candidates.counters.count; ++i) {
    kept = kept || r.candidates.list[i]->pool_index == pc - r.pool;
  }
  EXPECT_TRUE(kept) << pc->a.z4_notes;
}

// Words appended to a street name keep it within its 28 characters.
struct AppendCase {
  const char* name;
  std::size_t length;  // of the name before
  bool joined;
  const char* word;
  bool appended;
};

const AppendCase kAppends[] = {
    {"JoinedToTwentyEight", 27, true, "X", true},
    {"JoinedPastTwentyEight", 28, true, "X", false},
    {"WordToTwentyEight", 26, false, "X", true},
    {"WordPastTwentyEight", 27, false, "X", false},
    {"EmptyWord", 10, true, "", false},
};

class NameAppend : public testing::TestWithParam<AppendCase> {};

TEST_P(NameAppend, StaysWithinTheName) {
  const AppendCase& c = GetParam();
  street_reading s;
  const std::string before(c.length, 'A');
  std::strcpy(s.name, before.c_str());
  const bool appended = c.joined ? name_append_joined(s, c.word) : name_append_word(s, c.word);
  EXPECT_EQ(appended, c.appended);
  const std::string expected = !appended ? before : before + (c.joined ? "" : " ") + c.word;
  EXPECT_EQ(s.name, expected);
}

INSTANTIATE_TEST_SUITE_P(Names, NameAppend, testing::ValuesIn(kAppends),
                         [](const auto& i) { return std::string(i.param.name); });

// The direction at the end of a grid word.
struct SplitCase {
  const char* name;
  const char* text;
  const char* number;  // null: no split
  const char* direction;
};

const SplitCase kSplits[] = {
    {"OneLetter", "1200N", "1200", "N"},       {"TwoLetters", "300SW", "300", "SW"},
    {"NoDigitBefore", "NE", nullptr, nullptr}, {"LetterBeforeDirection", "12AN", nullptr, nullptr},
    {"NotADirection", "12A", nullptr, nullptr}, {"NoCompassPair", "300EN", nullptr, nullptr},
};

class GridSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(GridSplit, SplitsTheTrailingDirection) {
  const SplitCase& c = GetParam();
  char number[TOKEN_TEXT_SIZE] = "unset";
  char direction[DIRECTIONAL_SIZE] = "u";
  const bool split = split_trailing_direction(c.text, number, direction);
  EXPECT_EQ(split, c.number != nullptr);
  EXPECT_STREQ(number, split ? c.number : "unset");
  EXPECT_STREQ(direction, split ? c.direction : "u");
}

INSTANTIATE_TEST_SUITE_P(Words, GridSplit, testing::ValuesIn(kSplits),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
