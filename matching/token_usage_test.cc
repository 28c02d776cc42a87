#include "matching/token_usage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "matching/lastline_testing.h"
#include "matching/phy_pool.h"
#include "matching/thread_record.h"

namespace {

constexpr int kPub28Method = 1;     // PUB28_EXACT
constexpr int kAliasMethod = 2;     // ALIAS_EXACT
constexpr int kAnalysisMethod = 15; // ANALYSIS: a key-search candidate

// The thread's record on the test universe after the address was read;
// the candidate W 34TH ST (number 50) is built by hand on the last line's
// ZIP, its name tokens found by text.
class TokenUsage : public testing::Test {
 protected:
  void SetUp() override { session_ = std::make_unique<lastline_test::engine_session>(); }
  void TearDown() override {
    rec().request.diagnostic = 0;
    reset_address(rec());
    session_.reset();
  }
  static thread_record& rec() { return *current_record(); }

  // Reads the address and hands out the candidate; false when it could not.
  phy_candidate* candidate(const std::string& address, int method, bool diagnostic = false) {
    thread_record& r = matchtest::match(address);
    r.request.diagnostic = diagnostic ? 1 : 0;
    r.search.positions = usage_positions{};
    if (GetPhyc(r, r.zip_cz.zip_key, method, 0, 'S', 40, 0, "50", "") != PHYC_DONE) return nullptr;
    phy_candidate& c = r.pool[r.pool_state.last];
    std::strcpy(c.a.predir, "W");
    std::strcpy(c.a.street, "34TH");
    std::strcpy(c.a.suffix, "ST");
    for (int t = 0; t <= r.analysis.delivery_last; ++t) {
      if (std::strcmp(r.tokens[t].text, "34TH") == 0) c.first_name_token = c.last_name_token = static_cast<std::int8_t>(t);
    }
    c.a.primary[0] = '\0';
    return &c;
  }

  std::unique_ptr<lastline_test::engine_session> session_;
};

// ---- Unit forms as real lists write them ----------------------------------

struct UnitFormCase {
  const char* name;
  const char* line;
  const char* secondary;  // the candidate's secondary number afterwards
  int unused;             // delivery tokens left unused, for the REL scoring to price
  // Where a Publication 28 candidate, which reads the parse's unit, does
  // better than a key-search candidate: its secondary and unused count.
  const char* pub28_secondary = nullptr;
  int pub28_unused = -1;
};

constexpr UnitFormCase kUnitForms[] = {
    {"hash_joined", "50 W 34TH ST #12", "#12", 0},
    {"hash_apart", "50 W 34TH ST # 12", "12", 0},
    {"apt", "50 W 34TH ST APT 12", "12", 0},
    {"bare_trailing_number", "50 W 34TH ST 12", "12", 0},
    {"number_marker_left_as_unit_noise", "50 W 34TH ST NO 12", "12", 1, "12", 0},
    // The floor's ordinal written before its designator gives its number.
    {"ordinal_before_floor", "50 W 34TH ST 3RD FL", "3", 0},
    {"ordinal_before_floor_word", "50 W 34TH ST 2ND FLOOR", "2", 0},
    // A lone letter after the number belongs to it; the parse's unit,
    // which a Publication 28 candidate reads, leaves it over.
    {"letter_after_apt_number", "50 W 34TH ST APT 20 C", "20C", 0, "20", 1},
    {"designator_alone", "50 W 34TH ST UNIT", "", 0},
    {"lower_case_periods_commas", "50 w. 34th St., Apt. 12", "12", 0},
};

struct UnitFormRow {
  UnitFormCase form;
  int method;
};

class UnitForms : public TokenUsage, public testing::WithParamInterface<UnitFormRow> {};

TEST_P(UnitForms, KeepTheStreetAndTheUnit) {
  const UnitFormRow& row = GetParam();
  phy_candidate* c = candidate(std::string(row.form.line) + "::NEW YORK NY 10001", row.method);
  ASSERT_NE(c, nullptr);
  thread_record& r = rec();
  ASSERT_GE(c->first_name_token, 0) << "the name token 34TH was read";
  token_usage(r);
  const usage_positions& p = r.search.positions;
  EXPECT_STREQ(c->a.primary, "50");
  EXPECT_EQ(p.primary_first, 0);
  ASSERT_GE(p.suffix, 0) << "the suffix ST is used";
  EXPECT_STREQ(r.tokens[p.suffix].std_form, "ST");
  ASSERT_GE(p.predir, 0) << "the directional W is used";
  const bool pub28 = row.method == kPub28Method;
  const char* secondary = pub28 && row.form.pub28_secondary != nullptr ? row.form.pub28_secondary : row.form.secondary;
  const int unused = pub28 && row.form.pub28_unused >= 0 ? row.form.pub28_unused : row.form.unused;
  EXPECT_STREQ(c->a.secondary, secondary);
  EXPECT_EQ(p.unused_count, unused);
}

std::vector<UnitFormRow> unit_form_rows() {
  std::vector<UnitFormRow> rows;
  for (const UnitFormCase& f : kUnitForms) {
    rows.push_back({f, kPub28Method});
    rows.push_back({f, kAnalysisMethod});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Lines, UnitForms, testing::ValuesIn(unit_form_rows()), [](const auto& i) {
  return std::string(i.param.form.name) + (i.param.method == kPub28Method ? "_pub28" : "_key_search");
});

// The reading's suffix token is the alias search's own, used when the
// alias street has no suffix; an exact candidate without one leaves it.
TEST_F(TokenUsage, ReadingsSuffixWithoutCandidateSuffixOnlyForAliases) {
  for (const int method : {kPub28Method, kAliasMethod}) {
    phy_candidate* c = candidate("50 W 34TH ST::NEW YORK NY 10001", method);
    ASSERT_NE(c, nullptr);
    c->a.suffix[0] = '\0';
    token_usage(rec());
    EXPECT_EQ(rec().search.positions.suffix >= 0, method == kAliasMethod) << "method " << method;
  }
}

}  // namespace
