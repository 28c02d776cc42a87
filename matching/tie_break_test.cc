/*
 * Builds small candidate lists by hand and checks which candidate the tie-break picks, what it
 * writes into the record and how an undecided tie is named. Rows of offered candidates become a
 * thread record through record_with; consider_all then fills the resolution record from them and
 * tie_break decides, while the resolve_status rows leave that setup to the function under test. A
 * promotion changes REL, list order and type text, so expected values have to be taken before the
 * call. The sibling check, the tag insertion and the substring score are called directly, each
 * with a table of its own.
 */
#include "matching/tie_break.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "matching/candidate_testing.h"
#include "matching/resolve_status.h"
#include "matching/thread_record.h"
#include "matching/tie_rules.h"
#include "matching/universe_testing.h"
#include "refdata/dpv_interface.h"

namespace {

using candtest::Offered;
using candtest::put;
using candtest::record_with;
using candtest::set_flag;

// Bit numbers in the address flags, given through the bits of an offered candidate. 43 and 44
// repeat constants that tie_break.cc keeps in its unnamed namespace, so a change there must be
// made here by hand.
constexpr int UNIQUE_TABLE = 10, VISIBLY_PERFECT = 43, PERFECT = 44, K5 = 50, K6 = 51;
// The bits of a plain exact candidate with no change and no stop. The tables below copy it, so it
// must stay defined above them.
const std::vector<int> X = {BIT_EXACT};

// Fills the resolution record over the whole list: resolution_setup
// narrows nothing for a best REL below REL_MATCH_MIN and a threshold above
// 0, so that the rules see every offered candidate, however far apart.
void consider_all(thread_record& r) {
  // best_rel is lowered only while resolution_setup runs and is then put back, because the test
  // reads it to work out the REL a winner must reach. best_deliverable_rel keeps its value
  // throughout, since the single-deliverable rule compares with it.
  candidate_counters& k = r.candidates.counters;
  const int best = k.best_rel;
  k.best_rel = 0;
  // The whole record is replaced first, which drops counts and outcome of an earlier resolution;
  // after the next line this assignment would wipe out the threshold.
  r.candidates.resolution = resolution_record{};
  r.candidates.resolution.threshold = 1;
  resolution_setup(r);
  k.best_rel = best;
}

// Input tokens: "45" and the name words (the candidates' spans are token 1).
void input_tokens(thread_record& r, std::vector<const char*> words) {
  // The vector is taken by value because the number goes in front: {"MAIN"} becomes the tokens
  // "45" and "MAIN" with a token count of 2, and the name starts at index 1, where the candidates'
  // spans point.
  words.insert(words.begin(), "45");
  for (std::size_t t = 0; t < words.size(); ++t) {
    // Clears flags and keys left in this token before its text is set.
    r.tokens[t] = input_token{};
    put(r.tokens[t].text, words[t]);
  }
  r.analysis.token_count = static_cast<std::uint8_t>(words.size());
}

// The input names the city in full. In the last_line row the first candidate has "AUSTN" and the
// second keeps the default "AUSTIN", so the second agrees with the last line and wins.
void austin_last_line(thread_record& r) {
  put(r.lastline.city_text, "AUSTIN");
  put(r.lastline.city_name, "AUSTIN");
}

// One run of tie_break. A row with a winner expects result 1, no observation and a tag; a row
// without one has winner -1, a null tag and result 0 or -1. The prepare hook runs once the
// candidates are in the record and before the resolution is set up.
struct TieCase {
  const char* name;
  std::vector<Offered> offered;
  int result;       // of tie_break
  int observation;  // OBS_NONE: none set
  int winner;       // offered index of the promoted candidate; -1 none
  const char* tag;
  void (*prepare)(thread_record&) = nullptr;
};

// Each row runs through the whole rule sequence, so a row for a late rule must give the earlier
// ones nothing to decide. In name_similarity the RELs 90 and 89 are 1 apart, below the 2 the gap
// rule needs, and only then does the name decide. In zip_change one of two candidates moved the
// ZIP, which is considered - 1, so the other, 1 REL below, wins with ":z". Adding a change bit to
// a row can bring in another rule.
const TieCase kTies[] = {
    // Gap rule: same type, equal name scores need 2; 80 then 100 need 4, exchanged 1.
    {"gap_90_86", {{90, "S ", X}, {86, "S ", X}}, 1, OBS_NONE, 0, ":t"},
    {"gap_name_80_100_at_4",
     {{.rel = 90, .type_notes = "S ", .bits = X, .pool = 0, .name_score = 80},
      {.rel = 86, .type_notes = "S ", .bits = X, .pool = 1}},
     1, OBS_NONE, 0, ":t"},
    {"gap_name_80_100_not_at_3",
     {{.rel = 90, .type_notes = "S ", .bits = X, .pool = 0, .name_score = 80},
      {.rel = 87, .type_notes = "S ", .bits = X, .pool = 1}},
     0, OBS_CLOSE_TIE, -1, nullptr},
    {"gap_name_100_80_at_1",
     {{.rel = 90, .type_notes = "S ", .bits = X, .pool = 0},
      {.rel = 89, .type_notes = "S ", .bits = X, .pool = 1, .name_score = 80}},
     1, OBS_NONE, 0, ":t"},
    {"gap_po_box_over_street_at_0",
     {{90, "P ", X}, {.rel = 90, .type_notes = "S ", .bits = X, .street = "OAK"}}, 1, OBS_NONE, 0, ":t"},
    {"gap_second_confirmed_nonpostal_wins",
     {{90, "S ", {BIT_EXACT, BIT_NON_DEFAULT_CITY, BIT_NON_DEFAULT_NAME_KEPT}},
      {.rel = 87, .type_notes = "S ", .bits = {BIT_EXACT, BIT_NON_POSTAL_CITY}, .dpv = 3}},
     1, OBS_NONE, 1, ":t"},
    {"gap_city_name_changed_first_wins",
     {{90, "S ", {BIT_EXACT, BIT_NON_DEFAULT_CITY, BIT_NON_DEFAULT_NAME_KEPT}},
      {.rel = 87, .type_notes = "S ", .bits = {BIT_EXACT, BIT_NON_POSTAL_CITY}, .dpv = 3}},
     1, OBS_NONE, 0, ":t", [](thread_record& r) { set_flag(r.address_flags, BIT_CITY_NAME_CHANGE); }},
    // Steps 1 and 2: unique ZIP, perfect address, the single deliverable one.
    {"unique_zip", {{90, "S ", X}, {89, "S ", {BIT_EXACT, BIT_UNIQUE_ZIP, UNIQUE_TABLE}}}, 1, OBS_NONE, 1, ":q"},
    {"unique_zip_route_not_c000",
     {{90, "S ", {BIT_EXACT, BIT_UNIQUE_ZIP, UNIQUE_TABLE}, "C000"}, {89, "S ", {BIT_EXACT, BIT_UNIQUE_ZIP}}},
     1, OBS_NONE, 1, ":q"},
    {"perfect", {{90, "S ", X}, {88, "S *", {BIT_EXACT, PERFECT}}}, 1, OBS_NONE, 1, ":s"},
    {"visibly_perfect", {{90, "S ", X}, {88, "S =", {BIT_EXACT, VISIBLY_PERFECT}}}, 1, OBS_NONE, 1, ":p"},
    {"visibly_perfect_not_beside_method_22",
     {{.rel = 90, .type_notes = "S ", .bits = X, .street = "OAK", .match_method = "22"},
      {90, "S =", {BIT_EXACT, VISIBLY_PERFECT}}},
     0, OBS_TIED, -1, nullptr},
    {"single_deliverable", {{90, "S <NSN>", {BIT_NSN}, ""}, {88, "S ", X}}, 1, OBS_NONE, 1, ":d"},
    // Step 3, one difference at a time.
    {"orthographic", {{90, "S ", {BIT_EXACT, BIT_ORTHOGRAPHIC}}, {89, "S ", X}}, 1, OBS_NONE, 1, ":o"},
    {"orthographic_not_beside_other_changes",
     {{90, "S ", {BIT_EXACT, BIT_ORTHOGRAPHIC, BIT_SUFFIX_CHANGE}},
      {.rel = 89, .type_notes = "S ", .bits = X, .street = "OAK"}},
     0, OBS_CLOSE_TIE, -1, nullptr},
    {"zip_change", {{90, "S ", {BIT_EXACT, BIT_ZIP_CHANGE}}, {89, "S ", X}}, 1, OBS_NONE, 1, ":z"},
    {"city_change", {{90, "S ", {BIT_EXACT, BIT_CITY_CHANGE}}, {89, "S ", X}}, 1, OBS_NONE, 1, ":c"},
    {"directionals", {{90, "S K5", {BIT_EXACT, K5}}, {90, "S ", X}}, 1, OBS_NONE, 1, ":k"},
    {"directionals_later_higher_rank",
     {{90, "S K5", {BIT_EXACT, K5}}, {90, "S ", {BIT_EXACT, BIT_DIR_SUFFIX_MISSING, BIT_DIR_SHIFT}}, {90, "S ", X}},
     1, OBS_NONE, 2, ":k"},
    {"directionals_later_lower_rank_k5_tied",
     {{90, "S K5", {BIT_EXACT, K5}}, {90, "S ", X}, {90, "S ", {BIT_EXACT, BIT_DIR_SUFFIX_MISSING, BIT_DIR_SHIFT}}},
     0, OBS_K5_TIED, -1, nullptr},
    {"k5_tied", {{90, "S K5", {BIT_EXACT, K5}}, {90, "S K5", {BIT_EXACT, K5}}}, 0, OBS_K5_TIED, -1, nullptr},
    {"k5_close_tie", {{90, "S K5", {BIT_EXACT, K5}}, {89, "S K5", {BIT_EXACT, K5}}}, 0, OBS_K5_CLOSE_TIE, -1, nullptr},
    {"alias", {{90, "S &", {BIT_EXACT, BIT_ALIAS}}, {90, "S ", X}}, 1, OBS_NONE, 1, ":a"},
    {"alias_confirmed_displaces",
     {{90, "S &", {BIT_EXACT, BIT_ALIAS}}, {90, "S ", X}, {.rel = 90, .type_notes = "S ", .bits = X, .dpv = 2}},
     1, OBS_NONE, 2, ":a"},
    {"alias_equal_standing_multiple_dline", {{90, "S &", {BIT_EXACT, BIT_ALIAS}}, {90, "S ", X}, {90, "S ", X}},
     -1, OBS_MULTIPLE_DLINE, -1, nullptr},
    // DPV rule.
    {"dpv", {{90, "S ", X}, {.rel = 90, .type_notes = "S ", .bits = X, .dpv = 3}}, 1, OBS_NONE, 1, ":v"},
    {"dpv_street_beside_partial",
     {{.rel = 90, .type_notes = "S ", .bits = X, .dpv = 2},
      {.rel = 90, .type_notes = "S ", .bits = X, .dpv = 3, .street = "OAK"}},
     0, OBS_TIED, -1, nullptr},
    {"dpv_highrise_beside_partial",
     {{.rel = 90, .type_notes = "H ", .bits = X, .dpv = 2},
      {.rel = 90, .type_notes = "H ", .bits = X, .dpv = 3, .street = "OAK"}},
     1, OBS_NONE, 1, ":v"},
    {"dpv_128_ends",
     {{.rel = 90, .type_notes = "S ", .bits = X, .dpv = 128},
      {.rel = 90, .type_notes = "S ", .bits = X, .dpv = 3, .street = "OAK"}},
     0, OBS_TIED, -1, nullptr},
    // A first that changes the street against a rival of another street that reads the input as well.
    {"dpv_contested_by_twice_changed_rival",
     {{.rel = 85, .type_notes = "S ", .bits = {BIT_EXACT, BIT_ORTHOGRAPHIC, BIT_DIR_SUFFIX_MISSING}, .dpv = 3},
      {.rel = 84, .type_notes = "S K9", .bits = {BIT_EXACT, BIT_ORTHOGRAPHIC, BIT_SUFFIX_CHANGE, STOP_BIT_K9},
       .street = "OAK"}},
     0, OBS_CLOSE_TIE, -1, nullptr},
    {"gap_contested_from_the_written_zip",
     {{90, "S ", {BIT_EXACT, BIT_ZIP_CHANGE, BIT_ORTHOGRAPHIC}},
      {.rel = 87, .type_notes = "S ", .bits = {BIT_EXACT, BIT_DIR_SUFFIX_MISSING}, .street = "OAK"}},
     0, OBS_CLOSE_TIE, -1, nullptr},
    {"gap_zip_change_alone_not_contested",
     {{90, "S ", {BIT_EXACT, BIT_ZIP_CHANGE}},
      {.rel = 87, .type_notes = "S ", .bits = {BIT_EXACT, BIT_DIR_SUFFIX_MISSING}, .street = "OAK"}},
     1, OBS_NONE, 0, ":t"},
    {"gap_same_street_twice_changed_not_contested",
     {{.rel = 85, .type_notes = "S ", .bits = {BIT_EXACT, BIT_ORTHOGRAPHIC}},
      {.rel = 84, .type_notes = "S K9", .bits = {BIT_EXACT, BIT_ORTHOGRAPHIC, BIT_SUFFIX_CHANGE, STOP_BIT_K9}}},
     1, OBS_NONE, 0, ":t"},
    // Name rule: the similarity, then the runs the name shares with the input.
    {"name_similarity",
     {{.rel = 90, .type_notes = "S ", .bits = X, .street = "MAINE", .pool = 0},
      {.rel = 89, .type_notes = "S ", .bits = X, .street = "MAIN", .pool = 1}},
     1, OBS_NONE, 1, ":n", [](thread_record& r) { input_tokens(r, {"MAIN"}); }},
    {"name_substring_measure",
     {{.rel = 90, .type_notes = "S ", .bits = X, .street = "ABCXEFG", .pool = 0},
      {.rel = 90, .type_notes = "S ", .bits = X, .street = "ABCDEFX", .pool = 1}},
     1, OBS_NONE, 1, ":n", [](thread_record& r) { input_tokens(r, {"ABCDEFG"}); }},
    {"name_below_60",
     {{.rel = 90, .type_notes = "S ", .bits = X, .street = "ZZZ", .pool = 0},
      {.rel = 89, .type_notes = "S ", .bits = X, .street = "YYY", .pool = 1}},
     0, OBS_CLOSE_TIE, -1, nullptr, [](thread_record& r) { input_tokens(r, {"MAIN"}); }},
    // Equal REL: the street over the highrise, then one delivery line.
    {"street_over_highrise",
     {{90, "S ", {BIT_EXACT, BIT_MISPLACED_PRIMARY}}, {90, "H ", {BIT_EXACT, BIT_DERIVED_PRIMARY}}},
     1, OBS_NONE, 0, ":x"},
    {"street_and_highrise_without_bits_multiple_dline", {{90, "S ", X}, {90, "H ", X}}, -1, OBS_MULTIPLE_DLINE, -1,
     nullptr},
    {"different_lines_tied", {{90, "S ", X}, {.rel = 90, .type_notes = "S ", .bits = X, .street = "OAK"}}, 0,
     OBS_TIED, -1, nullptr},
    {"last_line", {{.rel = 90, .type_notes = "S ", .bits = X, .city = "AUSTN"}, {90, "S ", X}}, 1, OBS_NONE, 1,
     ":l", &austin_last_line},
    {"city_without_nonpostal", {{90, "S ", {BIT_EXACT, BIT_NON_POSTAL_CITY}}, {90, "S ", X}}, 1, OBS_NONE, 1, ":w"},
    {"city_partly_confirmed", {{90, "S ", X}, {.rel = 90, .type_notes = "S ", .bits = X, .dpv = 2}}, 1, OBS_NONE,
     1, ":w"},
    {"city_lacs_multiple_dline", {{90, "S L", X}, {.rel = 90, .type_notes = "S L", .bits = X, .dpv = 2}}, -1,
     OBS_MULTIPLE_DLINE, -1, nullptr},
    // Highrises of one building.
    {"alternate_highrise",
     {{90, "H @", {BIT_EXACT, BIT_DP_ALTERNATE}}, {90, "H !", {BIT_EXACT, BIT_ALT_HIGHRISE}}}, 1, OBS_NONE, 1,
     ":h"},
    {"unit_hash_record",
     {{.rel = 90, .type_notes = "H ", .bits = X, .unit = "APT", .pool = 0},
      {.rel = 90, .type_notes = "H ", .bits = X, .unit = "STE", .pool = 1},
      {.rel = 88, .type_notes = "H ", .bits = X, .unit = "#", .pool = 2}},
     1, OBS_NONE, 2, ":m"},
    {"unit_other_base_multiple_hrise",
     {{.rel = 90, .type_notes = "H ", .bits = X, .unit = "APT", .pool = 0},
      {.rel = 90, .type_notes = "H ", .bits = X, .unit = "STE", .pool = 1},
      {.rel = 88, .type_notes = "H ", .bits = X, .unit = "#", .pool = 2, .base = 2}},
     -1, OBS_MULTIPLE_HRISE, -1, nullptr},
};

class TieBreak : public testing::TestWithParam<TieCase> {};

TEST_P(TieBreak, PromotesItsWinner) {
  const TieCase& c = GetParam();
  thread_record& r = record_with(c.offered);
  // The hook must come after record_with, which sets up the record, and before consider_all, so
  // that the setup and the rules both see what it changed.
  if (c.prepare != nullptr) c.prepare(r);
  consider_all(r);
  // Taken before tie_break, which raises these values. The larger of the two counts: in
  // single_deliverable the winner starts at 88 beside a "<NSN>" candidate at 90, and must end at
  // 91 to stand above it.
  const int best = std::max(r.candidates.counters.best_rel, r.candidates.counters.best_deliverable_rel);
  EXPECT_EQ(tie_break(r), c.result);
  EXPECT_EQ(r.words.observation, c.observation);
  const resolution_record& rr = r.candidates.resolution;
  if (c.winner < 0) {
    // The outcome is -1 whenever a tie was named. In gap_contested_from_the_written_zip the first
    // moved the ZIP and changed the spelling, while the OAK candidate is exact in the written ZIP.
    // The contest ends the rules before the gap of 3 can decide, and the unequal RELs 90 and 87
    // give OBS_CLOSE_TIE.
    EXPECT_EQ(rr.outcome, c.observation == OBS_NONE ? 0 : -1);
    // Without a winner no REL may have been raised, or a later resolution would rank the
    // candidates differently.
    for (std::size_t i = 0; i < c.offered.size(); ++i) EXPECT_EQ(r.candidates.items[i].rel, c.offered[i].rel);
    return;
  }
  // The items stay where they were offered, so the row's index still finds the winner; only the
  // list of pointers is reordered, with the winner moved to its front.
  const match_candidate& winner = r.candidates.items[c.winner];
  EXPECT_EQ(rr.outcome, 1);
  EXPECT_EQ(r.candidates.list[0], &winner);
  EXPECT_EQ(winner.rel, best + 1);
  EXPECT_EQ(r.candidates.counters.best_deliverable_rel, best + 1);
  const std::string notes = c.offered[c.winner].type_notes;
  // The tag belongs after the type letter and the blank: "S *" with ":s" becomes "S :s*". Each
  // winner's notes need at least those two characters, as substr(2) throws on a shorter text.
  EXPECT_EQ(std::string(winner.type_notes), notes.substr(0, 2) + c.tag + notes.substr(2));
}

// The row name becomes part of the test name, so it must be unique within its table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, TieBreak, testing::ValuesIn(kTies),
                         [](const auto& i) { return std::string(i.param.name); });

// A chosen street that changes the input beside a sibling of the same name:
// the chosen one is offered first, the sibling second with its predir.
struct SiblingCase {
  const char* name;
  std::vector<Offered> offered;
  const char* sibling_predir;
  bool contested;
};

// An exact candidate with a directional or suffix left out, which counts as a change of the street
// as written. It must stay above kSiblings, since both are built at run time in the order of their
// definitions and the table copies it.
const std::vector<int> kLeftOutSuffix = {BIT_EXACT, BIT_DIR_SUFFIX_MISSING};
// A sibling with a delivery point at the number (DPV 3 reads Y).
Offered sibling(int rel, const char* notes, std::vector<int> bits, std::uint8_t dpv = 3) {
  return {.rel = rel, .type_notes = notes, .bits = std::move(bits), .dpv = dpv};
}
// The margins are inclusive. A chosen REL of 98 reaches down to 98 - 8 = 90, so a sibling at 90
// contests and one at 89 does not. A sibling stopped by K5 reaches 20 down: beside 92 the limit is
// 72, so 75 still counts. The same stop beside a chosen one that only changes the spelling is
// skipped whatever its REL, and an unchanged chosen one returns before any sibling is looked at.
const SiblingCase kSiblings[] = {
    {"left_out_suffix_beside_directional_sibling", {{98, "S E", kLeftOutSuffix}, sibling(93, "S E", kLeftOutSuffix)},
     "E", true},
    {"stopped_sibling_still_counts",
     {{92, "S S", {BIT_EXACT, BIT_SUFFIX_CHANGE}}, sibling(87, "S EK5", {BIT_EXACT, BIT_DIR_SUFFIX_MISSING, K5})}, "S",
     true},
    {"exact_chosen_stands", {{100, "S ", X}, sibling(95, "S E", kLeftOutSuffix)}, "E", false},
    {"sibling_without_a_delivery_point", {{98, "S E", kLeftOutSuffix}, sibling(95, "S E", kLeftOutSuffix, 0)}, "E",
     false},
    {"sibling_without_the_number", {{98, "S E", kLeftOutSuffix}, sibling(93, "S <NSN>", {BIT_NSN})}, "E", false},
    {"sibling_too_far_below", {{98, "S E", kLeftOutSuffix}, sibling(89, "S E", kLeftOutSuffix)}, "E", false},
    {"sibling_at_the_margin", {{98, "S E", kLeftOutSuffix}, sibling(90, "S E", kLeftOutSuffix)}, "E", true},
    {"contradicted_sibling_further_below",
     {{92, "S ZS", {BIT_EXACT, BIT_SUFFIX_CHANGE, BIT_ZIP_CHANGE}}, sibling(75, "S EK5", {BIT_EXACT, K5})}, "W", true},
    {"contradicted_sibling_beside_a_spelling_alone",
     {{92, "S O", {BIT_EXACT, BIT_ORTHOGRAPHIC}}, sibling(90, "S OK5", {BIT_EXACT, BIT_ORTHOGRAPHIC, K5})}, "S", false},
    {"sibling_moved_beside_written_zip",
     {{98, "S E", kLeftOutSuffix}, sibling(95, "S ZE", {BIT_EXACT, BIT_DIR_SUFFIX_MISSING, BIT_ZIP_CHANGE})}, "E",
     false},
    {"same_street_other_range", {{98, "S E", kLeftOutSuffix}, sibling(95, "S E", kLeftOutSuffix)}, "", false},
};

class StreetSibling : public testing::TestWithParam<SiblingCase> {};

TEST_P(StreetSibling, ContestsAChangedStreet) {
  const SiblingCase& c = GetParam();
  thread_record& r = record_with(c.offered);
  // The predir is the one thing here that makes the sibling another street. With "" both name the
  // same street, and same_street_other_range expects no contest although its REL and delivery
  // point would allow one.
  put(r.candidates.items[1].predir, c.sibling_predir);
  // The chosen candidate is passed as the element of items itself, because the function leaves it
  // out of the siblings by comparing addresses; a copy would not be recognised. No resolution is
  // set up, as the function goes over all items of the record.
  EXPECT_EQ(street_sibling_contests(r, r.candidates.items[0]), c.contested);
}

INSTANTIATE_TEST_SUITE_P(Siblings, StreetSibling, testing::ValuesIn(kSiblings),
                         [](const auto& i) { return std::string(i.param.name); });

// An earlier promotion stands: the first, tagged, is above the others.
// Of two candidates no third REL is read, whatever an earlier resolution
// left in the record.
TEST(TieBreakDecided, TwoConsideredNeverReadAThird) {
  thread_record& r = record_with({{90, "S :t", X}, {89, "S ", X}});
  consider_all(r);
  // Entry 2 lies beyond the two considered ones. Were it read, the first's 90 would not be above
  // 99 and the promotion would be dropped.
  r.candidates.resolution.candidates[2].rel = 99;
  EXPECT_EQ(tie_break(r), 1);
  EXPECT_EQ(r.candidates.resolution.outcome, 1);
  // A decision that stands is not promoted again, so the REL stays 90 and does not become 91.
  EXPECT_EQ(r.candidates.items[0].rel, 90);
}

// With three considered, the first must lie above the third for its tag to count. Here 90 is not
// above 90, so the rules run again although ":t" is present; they find no winner, and the equal
// RELs of the first two exact candidates give OBS_TIED.
TEST(TieBreakDecided, ThreeConsideredCompareTheThird) {
  thread_record& r =
      record_with({{90, "S :t", X}, {90, "S ", X}, {.rel = 90, .type_notes = "S ", .bits = X, .street = "OAK"}});
  consider_all(r);
  EXPECT_EQ(tie_break(r), 0);
  EXPECT_EQ(r.words.observation, OBS_TIED);
}

// Close candidates not yet looked up are looked up in the universe's DPV
// data: 50 W 34TH ST is a delivery point of 10001-1001, 52 is not.
TEST(TieBreakDpv, LooksUpWhatIsNotLookedUp) {
  // Declared first, so that the DPV data stays open until the lookups and the log check at the end
  // are done.
  const universe_test::universe_engine session;
  thread_record& r = record_with({{.rel = 90, .type_notes = "S ", .bits = X, .dpv = kDpvNotComputed},
                                  {.rel = 90, .type_notes = "S ", .bits = X, .dpv = kDpvNotComputed}});
  for (match_candidate& c : std::span(r.candidates.items, 2)) {
    put(c.zip, "10001");
    put(c.zip4, "1001");
    put(c.street, "34TH");
  }
  // The number that is no delivery point comes first, so the right winner is in front only if the
  // lookup really moved it there.
  put(r.candidates.items[0].primary, "52");
  put(r.candidates.items[1].primary, "50");
  consider_all(r);
  EXPECT_EQ(tie_break(r), 1);
  EXPECT_EQ(r.candidates.list[0], &r.candidates.items[1]);
  EXPECT_STREQ(r.candidates.items[1].type_notes, "S :v");
  // The results looked up are kept in the candidates, the negative one too, in place of
  // kDpvNotComputed.
  EXPECT_EQ(r.candidates.items[0].dpv_result, kDpvNotConfirmed);
  EXPECT_EQ(r.candidates.items[1].dpv_result, kDpvConfirmed);
  EXPECT_EQ(session.log().find("ERROR"), std::string::npos) << session.log();
}

struct TagCase {
  const char* name;
  const char* before;
  const char* tag;
  const char* after;
};

// A tag is put in at index 2, or at the end of a text shorter than that, and a tag already held is
// not put in twice. The long text has 34 characters before and after: ":m" takes two places and
// the last two letters, U and V, fall off the end.
const TagCase kTags[] = {
    {"after_type_and_blank", "S ABC", ":v", "S :vABC"},
    {"empty_notes", "S ", ":t", "S :t"},
    {"short_text", "S", ":t", "S:t"},
    {"held_already", "S :tABC", ":t", "S :tABC"},
    {"full_text_end_cut", "S 0123456789ABCDEFGHIJKLMNOPQRSTUV", ":m", "S :m0123456789ABCDEFGHIJKLMNOPQRST"},
};

class TieTag : public testing::TestWithParam<TagCase> {};

TEST_P(TieTag, StaysWithinTheTypeText) {
  // Zeroed at the start, so the texts are terminated. The city is there to show an overrun: a tag
  // insertion that wrote past the type text into it would change "AUSTIN".
  match_candidate c{};
  put(c.type_notes, GetParam().before);
  put(c.city, "AUSTIN");
  insert_tie_tag(c.type_notes, GetParam().tag);
  EXPECT_STREQ(c.type_notes, GetParam().after);
  EXPECT_STREQ(c.city, "AUSTIN");
}

INSTANTIATE_TEST_SUITE_P(Tags, TieTag, testing::ValuesIn(kTags),
                         [](const auto& i) { return std::string(i.param.name); });

// The same cut, reached through a real promotion: the second candidate is the only one without a
// ZIP change, 1 REL below the first, and takes ":z".
TEST(TieTagPromotion, FullTypeTextOfAWinnerIsCut) {
  thread_record& r = record_with({{90, "S 0123456789ABCDEFGHIJKLMNOPQRSTUV", {BIT_EXACT, BIT_ZIP_CHANGE}},
                                  {89, "S 0123456789ABCDEFGHIJKLMNOPQRSTUV", X}});
  consider_all(r);
  ASSERT_EQ(tie_break(r), 1);
  EXPECT_STREQ(r.candidates.items[1].type_notes, "S :z0123456789ABCDEFGHIJKLMNOPQRST");
  EXPECT_STREQ(r.candidates.items[1].city, "AUSTIN");
}

struct SubstringCase {
  const char* name;
  const char* a;
  const char* b;
  int score;
};

// The division drops the remainder: 1820 / 49 gives 37 and 560 / 49 gives 11. Equal texts need
// their own case, as the formula would give MAIN only (16 + 9 + 4 + 1) * 20 / 16 = 37. The pair
// scoring 37 and 11 against ABCDEFG is also what separates the two streets in the
// name_substring_measure row.
const SubstringCase kSubstrings[] = {
    {"empty_first", "", "MAIN", 0},
    {"empty_second", "MAIN", "", 0},
    {"equal", "MAIN", "MAIN", 100},
    {"one_run", "AB", "B", 10},                                      // 1 * 20 / 2
    {"runs_of_two_and_one", "ABC", "AB", 16},                        // (4 + 1) * 20 / 6
    {"shared_start", "ABCDEFX", "ABCDEFG", 37},                      // (36 + 25 + 16 + 9 + 4 + 1) * 20 / 49
    {"broken_middle", "ABCXEFG", "ABCDEFG", 11},                     // 2 * (9 + 4 + 1) * 20 / 49
    {"capped", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRS", 100},  // 2470 * 20 / 380 = 130
};

class SubstringScore : public testing::TestWithParam<SubstringCase> {};

TEST_P(SubstringScore, SumsSquaredRuns) {
  EXPECT_EQ(substring_score(GetParam().a, GetParam().b), GetParam().score);
}

INSTANTIATE_TEST_SUITE_P(Texts, SubstringScore, testing::ValuesIn(kSubstrings),
                         [](const auto& i) { return std::string(i.param.name); });

// Through resolve_status: a promoted winner is matched, a tie named, and a
// winner that carries a CASS stop stops as a single candidate would.
struct ResolveCase {
  // The chosen value is a position in the list counted from 1, so a promoted winner is 1 wherever
  // it was offered; -1 stands for a tie and CHOSEN_STOPPED for a winner held back by a stop.
  const char* name;
  std::vector<Offered> offered;
  int result;
  int observation;
  int chosen;
  int listed;
};

// In zip_change_matched two of three moved the ZIP, again considered - 1, and the second candidate
// wins. The stop rows still return 1, since a winner was found, but the observation is the base
// code plus the digit of the stop, 5 for K5 and 6 for K6.
const ResolveCase kResolve[] = {
    {"zip_change_matched",
     {{90, "S ", {BIT_EXACT, BIT_ZIP_CHANGE}}, {89, "S ", X}, {88, "S ", {BIT_EXACT, BIT_ZIP_CHANGE}}},
     1, OBS_MATCHED, 1, 3},
    {"tied", {{90, "S ", X}, {.rel = 90, .type_notes = "S ", .bits = X, .street = "OAK"}}, 0, OBS_TIED, -1, 2},
    {"dpv_winner_with_k5_stops",
     {{.rel = 90, .type_notes = "S K5", .bits = {BIT_EXACT, K5}, .dpv = 3}, {90, "S K5", {BIT_EXACT, K5}}},
     1, OBS_CASS_STOP_K0 + 5, CHOSEN_STOPPED, 2},
    {"perfect_winner_with_k6_stops", {{90, "S ", X}, {89, "S *K6", {BIT_EXACT, PERFECT, K6}}},
     1, OBS_CASS_STOP_K0 + 6, CHOSEN_STOPPED, 2},
};

class TieBreakResolve : public testing::TestWithParam<ResolveCase> {};

TEST_P(TieBreakResolve, DecidesTheAddress) {
  const ResolveCase& c = GetParam();
  thread_record& r = record_with(c.offered);
  // consider_all is left out on purpose: resolve_status sets up its own resolution from the real
  // best REL, so the rows keep their RELs within 2 of each other to count as close.
  EXPECT_EQ(resolve_status(r, 0), c.result);
  EXPECT_EQ(r.words.observation, c.observation);
  EXPECT_EQ(r.words.chosen, c.chosen);
  EXPECT_EQ(r.candidates.counters.listed, c.listed);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, TieBreakResolve, testing::ValuesIn(kResolve),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
