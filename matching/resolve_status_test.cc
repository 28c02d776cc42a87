/*
 * Checks how an address is settled, mainly through resolve_status, whose return value, observation
 * and chosen index are compared with tables of cases. One suite offers scored candidates with
 * notes and flag bits; another offers none and builds the delivery line token by token, so that
 * the line and its parse fields decide. A plain test calls resolve_status three times on one
 * record, and the last suite passes a bare candidate to candidate_stop_code, with no record behind
 * it.
 */
#include "matching/resolve_status.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "matching/candidate_testing.h"
#include "matching/thread_record.h"

namespace {

using candtest::Offered;
using candtest::record_with;
using candtest::set_flag;

// Bit numbers, not masks: set_flag takes the number itself, as the stop cases do with STOP48.
constexpr int EXACT = 7, NSN_BIT = 14, STOP48 = 48;

struct ResolveCase {
  const char* name;
  std::vector<Offered> offered;
  int threshold;
  std::uint8_t data_failure;
  // 1 in the rows that end in a match or a stop, 0 in the others, including the one left open.
  int result;
  int observation;
  // 1 for a lone matched candidate, 0 while the address stays open, -1 when it ends without a
  // match and CHOSEN_STOPPED for a stop.
  int chosen;
};
// The first two rows fix the edge for one exact candidate: 74 matches, 73 defers. The threshold is
// a separate test: 80 lies above that edge, yet under a threshold of 96 it leaves OBS_NONE. In the
// last four rows data_failure turns the PNE and NSN outcomes into OBS_CALL_NUV_SUPPORT, while a
// match or a stop keeps its own.
const ResolveCase kResolve[] = {
    {"one_exact_at_74_matched", {{74, "S ", {EXACT}}}, 0, 0, 1, OBS_MATCHED, 1},
    {"one_exact_at_73_defers", {{73, "S ", {EXACT}}}, 0, 0, 0, OBS_DEFER, -1},
    {"one_exact_at_73_no_such_number", {{73, "S <NSN>", {EXACT, NSN_BIT}, ""}}, 0, 0, 0, OBS_NSN, -1},
    {"k6_never_matched", {{95, "S K6", {EXACT, STOP48}}}, 0, 0, 1, OBS_CASS_STOP_K0 + 6, CHOSEN_STOPPED},
    {"k3_unnamed_stop", {{95, "S K3", {EXACT, 50}}}, 0, 0, 1, OBS_CASS_STOP_KX, CHOSEN_STOPPED},
    {"stop_bit_48_without_tag_k1", {{95, "S ", {EXACT, STOP48}}}, 0, 0, 1, OBS_CASS_STOP_K0 + 1, CHOSEN_STOPPED},
    {"no_candidates_pne", {}, 0, 0, 0, OBS_PNE, -1},
    {"below_threshold_stays_open", {{80, "S ", {EXACT}}}, 96, 0, 0, OBS_NONE, 0},
    {"all_nsn_street_phy_nsn", {{80, "S <NSN>", {NSN_BIT}}, {79, "S <NSN>", {NSN_BIT}}}, 0, 0, 0, OBS_PHY_NSN, -1},
    {"all_nsn_po_box_pob_nsn", {{80, "P <NSN>", {NSN_BIT}}, {79, "P <NSN>", {NSN_BIT}}}, 0, 0, 0, OBS_POB_NSN, -1},
    {"all_usx_street_phy_mlc", {{80, "S <USX>", {}}, {79, "S <USX>", {}}}, 0, 0, 0, OBS_PHY_MLC, -1},
    {"data_failure_no_candidates_call_support", {}, 0, 1, 0, OBS_CALL_NUV_SUPPORT, -1},
    {"data_failure_nsn_call_support", {{73, "S <NSN>", {EXACT, NSN_BIT}, ""}}, 0, 1, 0, OBS_CALL_NUV_SUPPORT, -1},
    {"data_failure_keeps_a_match", {{74, "S ", {EXACT}}}, 0, 1, 1, OBS_MATCHED, 1},
    {"data_failure_keeps_a_stop", {{95, "S K6", {EXACT, STOP48}}}, 0, 1, 1, OBS_CASS_STOP_K0 + 6, CHOSEN_STOPPED},
};
class ResolveStatus : public testing::TestWithParam<ResolveCase> {};
TEST_P(ResolveStatus, DecidesTheAddress) {
  const ResolveCase& c = GetParam();
  thread_record& r = record_with(c.offered);
  // Assigned for 0 as well, so the row decides, whatever the record held before.
  r.data_failure = c.data_failure;
  EXPECT_EQ(resolve_status(r, c.threshold), c.result);
  EXPECT_EQ(r.words.observation, c.observation);
  EXPECT_EQ(r.words.chosen, c.chosen);
}
INSTANTIATE_TEST_SUITE_P(Resolutions, ResolveStatus, testing::ValuesIn(kResolve),
                         [](const auto& i) { return std::string(i.param.name); });

// Without candidates, the delivery line decides between a deferral, no
// match and a "no primary number" stop.
struct UndecidedCase {
  const char* name;
  char record_type;
  // Stays 1 in the street rows that expect no primary number, which shows that there the tokens
  // decide and not this field. In the 'P' rows it goes from 0 to 1 together with the added number.
  std::uint8_t has_number;
  std::vector<std::pair<const char*, std::int8_t>> line;  // token texts and kinds
  int puerto_rico;
  int observation;
};

// Kind alone does not make a leading number: "#12" is KIND_DIGITS like "999", yet gives
// OBS_PHY_NO_PRIMARY. A "12" after MAIN is passed over too, but after CALLE with puerto_rico 1 it
// gives OBS_PNE.
const UndecidedCase kUndecided[] = {
    {"street_line_led_by_number_is_pne", 'S', 1, {{"999", KIND_DIGITS}, {"NOWHERE", 0}, {"RD", 0}}, 0, OBS_PNE},
    {"street_line_led_by_ordinal_has_no_primary", 'S', 1, {{"34TH", KIND_ORDINAL}, {"ST", 0}}, 0,
     OBS_PHY_NO_PRIMARY},
    {"street_line_led_by_hash_has_no_primary", 'S', 1, {{"#12", KIND_DIGITS}, {"MAIN", 0}}, 0, OBS_PHY_NO_PRIMARY},
    {"number_inside_the_line_is_passed_over", 'S', 1, {{"MAIN", 0}, {"12", KIND_DIGITS}}, 0, OBS_PHY_NO_PRIMARY},
    {"puerto_rico_number_inside_the_line_defers", 'S', 1, {{"CALLE", 0}, {"12", KIND_DIGITS}}, 1, OBS_PNE},
    {"highrise_alike", 'H', 1, {{"34TH", KIND_ORDINAL}, {"ST", 0}}, 0, OBS_PHY_NO_PRIMARY},
    {"po_box_without_number", 'P', 0, {{"PO", 0}, {"BOX", 0}}, 0, OBS_POB_NO_PRIMARY},
    {"general_delivery_defers", 'G', 0, {{"GENERAL", 0}, {"DELIVERY", 0}}, 0, OBS_GEN_DEL_DEFER},
    {"route_without_number", 'R', 0, {{"RR", 0}}, 0, OBS_RHC_NO_PRIMARY},
    {"military_without_number", 'M', 0, {{"PSC", 0}}, 0, OBS_MIL_NO_PRIMARY},
    {"po_box_with_number_is_pne", 'P', 1, {{"PO", 0}, {"BOX", 0}, {"12", KIND_DIGITS}}, 0, OBS_PNE},
};

class ResolveUndecided : public testing::TestWithParam<UndecidedCase> {};

TEST_P(ResolveUndecided, ByTheDeliveryLine) {
  const UndecidedCase& c = GetParam();
  thread_record& r = record_with({});
  r.analysis.record_type = c.record_type;
  r.parse.has_number = c.has_number;
  r.common.puerto_rico = c.puerto_rico;
  const int n = static_cast<int>(c.line.size());
  for (int t = 0; t < n; ++t) {
    // Clears the whole token first, so no field of an earlier case survives beside the new text
    // and kind.
    r.tokens[t] = input_token{};
    std::snprintf(r.tokens[t].text, sizeof r.tokens[t].text, "%s", c.line[t].first);
    r.tokens[t].kind = c.line[t].second;
  }
  r.analysis.token_count = static_cast<std::uint8_t>(n);
  // An inclusive index: three tokens give 2, the same end as the single line below.
  r.analysis.delivery_last = static_cast<std::int8_t>(n - 1);
  r.lines.line_count = 1;
  r.lines.lines[0] = token_line{0, static_cast<std::int8_t>(n - 1), ROLE_STREET, -1, 0};
  EXPECT_EQ(resolve_status(r, 0), 0);
  EXPECT_EQ(r.words.observation, c.observation);
  EXPECT_EQ(r.words.result_type, c.record_type);
  EXPECT_EQ(r.words.chosen, -1);
  // The checks above are EXPECTs, which do not leave the function, so this reset is reached even
  // when one fails. An ASSERT there could skip it.
  r.common.puerto_rico = 0;
}

INSTANTIATE_TEST_SUITE_P(Lines, ResolveUndecided, testing::ValuesIn(kUndecided),
                         [](const auto& i) { return std::string(i.param.name); });

// The three calls share one record and their order matters. A score of 95 under a threshold of 96
// stays open, threshold 0 then records the stop, and the last call must return 1 again with the
// same observation. The first two are ASSERTs because the final checks mean nothing without them.
TEST(ResolveStatusStop, AnEarlierStopSettlesAtOnce) {
  thread_record& r = record_with({{95, "S K6", {EXACT, STOP48}}});
  ASSERT_EQ(resolve_status(r, 96), 0);  // below the pass threshold: open
  ASSERT_EQ(resolve_status(r, 0), 1);
  EXPECT_EQ(resolve_status(r, 0), 1);
  EXPECT_EQ(r.words.observation, OBS_CASS_STOP_K0 + 6);
}

struct StopCase {
  const char* name;
  const char* notes;
  bool bit48;
  // 5 plus the digit for the tags K1, K2, K5, K6, K7 and K9, so K6 gives 11. K4 gives 15, as does
  // a candidate with neither tag nor bit; a K without a digit gives 6 once bit 48 is set.
  int code;
};
const StopCase kStops[] = {
    {"k1", "S K1", false, 6},  {"k2", "S <NSN>K2", false, 7}, {"k5", "S K5", false, 10},
    {"k6", "S K6", false, 11}, {"k7", "S K7", false, 12},     {"k9", "S K9", false, 14},
    {"k4_other_digit", "S K4", false, 15}, {"k_without_digit_then_bit48", "S K", true, 6},
    {"no_tag_no_bit", "S ", false, 15},
};
class StopCode : public testing::TestWithParam<StopCase> {};
TEST_P(StopCode, NamesTheStop) {
  // Starts with all flags zero, so bit 48 is set only in the rows that ask for it.
  match_candidate c{};
  std::snprintf(c.type_notes, sizeof c.type_notes, "%s", GetParam().notes);
  if (GetParam().bit48) set_flag(c.address_flags, STOP48);
  EXPECT_EQ(candidate_stop_code(c), GetParam().code);
}
INSTANTIATE_TEST_SUITE_P(Stops, StopCode, testing::ValuesIn(kStops),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
