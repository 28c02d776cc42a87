/*
 * Tests the candidate pool on the calling thread's record: its bound, the contents of fresh and
 * cloned records, the ownership of diagnostic notes, the reset between addresses and the
 * comparison with the input's street. The fixture matches one address to get a ZIP key and a
 * last-line city, then restarts the record so that each test begins with an empty pool. The case
 * tables run through parameterized tests in which slot 0 is the base and slot 1 its clone. The
 * street tests need no engine session, as they write the reading and the candidate into the record
 * themselves.
 */
#include "matching/phy_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "matching/lastline_testing.h"
#include "matching/thread_record.h"

namespace {

// The thread's record on the test universe, with the last line of a New
// York address resolved so that GetPhyc loads the cities of NY ZIP keys.
class PhyPool : public testing::Test {
 protected:
  // The city must be saved before start_address runs, because that call writes state_ back into
  // the record; in the other order it would write an empty city. The ZIP key is checked first,
  // since without a resolved ZIP the later GetPhyc calls would have no city to load.
  void SetUp() override {
    session_ = std::make_unique<lastline_test::engine_session>();
    thread_record& r = matchtest::match("50 W 34TH ST::NEW YORK NY 10001");
    ASSERT_GE(r.zip_cz.zip_key, 0) << session_->log();
    zip_key_ = r.zip_cz.zip_key;
    state_ = r.city_cz;
    start_address();
  }
  // The thread's record outlives the fixture, so the diagnostic mode that one test turns on is
  // switched off here. Otherwise later tests on the same thread would inherit it.
  void TearDown() override {
    rec().request.diagnostic = 0;
    reset_address(rec());
    session_.reset();
  }

  static thread_record& rec() { return *current_record(); }
  // What the engine does before each address, then the last line again.
  void start_address() {
    reset_address(rec());
    rec().city_cz = state_;
  }
  // Asks for match method 1, which is not PHYC_CLONE, so the record becomes the base. Street block
  // 40 is above 0, so the record block argument is not stored.
  int fresh(const char* primary = "", const char* unit = "") {
    return GetPhyc(rec(), zip_key_, 1, 0, 'S', 40, 0, primary, unit);
  }
  // Creator 3, type H and record block 77 differ from what fresh passes, so a value left over from
  // the base shows. Street block 0 makes GetPhyc store the record block and leaves the copied
  // street block 40 alone.
  int clone() { return GetPhyc(rec(), zip_key_, PHYC_CLONE, 3, 'H', 0, 77, "", ""); }

  std::unique_ptr<lastline_test::engine_session> session_;
  int zip_key_ = -1;
  cityzip_record state_;
};

// ---- The pool's bound ------------------------------------------------------

struct BoundCase {
  const char* name;
  int fresh_before;   // fresh records taken first
  int clones_before;  // then clones of the last of them
  int method;         // of the request under test
  int expected;
  const char* logged;  // the refusal's log text; null when accepted
};

// The bound is met from both sides: after 1023 records the next one gets index 1023, the last
// slot, and after 1024 the call is refused. One fresh record with 1023 clones also makes 1024,
// which shows that clones count against the same limit.
constexpr BoundCase kBoundCases[] = {
    {"the_1024th_fresh_record_is_given", 1023, 0, 1, PHYC_DONE, nullptr},
    {"the_1025th_fresh_record_is_refused", 1024, 0, 1, PHYC_REFUSED, "TOO MANY CANDIDATES"},
    {"the_1025th_record_as_clone_is_refused", 1, 1023, PHYC_CLONE, PHYC_REFUSED, "TOO MANY CANDIDATES"},
    {"a_clone_before_any_base_is_refused", 0, 0, PHYC_CLONE, PHYC_REFUSED, "NO BASE CANDIDATE"},
};

class PoolBound : public PhyPool, public testing::WithParamInterface<BoundCase> {};

TEST_P(PoolBound, RefusesBeyondThePoolAndKeepsWhatItGave) {
  const BoundCase& c = GetParam();
  // The primary number is the record's own index, so the check at the end can tell whether a later
  // call wrote over an earlier record.
  for (int i = 0; i < c.fresh_before; ++i) ASSERT_EQ(fresh(std::to_string(i).c_str()), PHYC_DONE);
  for (int i = 0; i < c.clones_before; ++i) ASSERT_EQ(clone(), PHYC_DONE);
  // Must be a copy: GetPhyc changes the pool state in place, and a reference would compare the
  // state with itself.
  const phy_pool_state before = rec().pool_state;

  EXPECT_EQ(GetPhyc(rec(), zip_key_, c.method, 0, 'S', 40, 0, "9", ""), c.expected);

  const phy_pool_state& after = rec().pool_state;
  if (c.expected == PHYC_REFUSED) {
    EXPECT_EQ(after.used, before.used);
    EXPECT_EQ(after.last, before.last);
    EXPECT_EQ(after.base, before.base);
    EXPECT_NE(session_->log().find(c.logged), std::string::npos) << session_->log();
  } else {
    EXPECT_EQ(after.used, before.used + 1);
    // The new index is the count before the call, so with 1023 records used the record handed out
    // is number 1023.
    EXPECT_EQ(after.last, before.used);
  }
  // Every record given out before is still the one the search filled.
  if (c.fresh_before > 0 && c.clones_before == 0) {
    // After 1024 fresh records this is slot 1023, which must still hold "1023" and not the "9" of
    // the refused call. Without a fresh record the index would be -1, hence the condition above.
    const int top = c.fresh_before - 1;
    EXPECT_STREQ(rec().pool[top].a.primary, std::to_string(top).c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Pool, PoolBound, testing::ValuesIn(kBoundCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Fresh and cloned records ----------------------------------------------

using field_text = std::string (*)(const phy_candidate&);
// Taking an int widens the one-byte fields, which would otherwise be handled as characters, so 255
// and -1 come out as digits.
std::string num(int v) { return std::to_string(v); }

struct FieldCase {
  const char* name;
  bool clone;  // the record under test is a clone of a filled base, else fresh
  // Reads one field, or several joined by "|", from the record under test. The lambdas of the
  // table capture nothing and so convert to this plain function pointer.
  field_text field;
  const char* expected;
};

// A base as a street search leaves it after the add-on lookup and scoring.
void fill_base(phy_candidate& b) {
  // The values differ from what a fresh record holds, so a field that was not cleared or not
  // copied shows up. Street block, match method, creator and record type are left as GetPhyc set
  // them, because some cases check those.
  b.a.zip_key = 12;
  b.a.street_key = 345;
  b.a.urb_key = 6;
  b.a.score_value1 = 7;
  b.a.score_value2 = 8;
  b.a.scoring_word = 9;
  std::strcpy(b.a.predir, "W");
  std::strcpy(b.a.street, "34TH");
  std::strcpy(b.a.suffix, "ST");
  std::strcpy(b.a.postdir, "NE");
  std::strcpy(b.a.urbanization, "URB LAS FLORES");
  std::strcpy(b.a.firm, "ACME");
  std::strcpy(b.a.unit, "APT");
  std::strcpy(b.a.zip4, "1234");
  std::strcpy(b.a.carrier_route, "C001");
  std::strcpy(b.a.delivery_point, "50");
  std::strcpy(b.a.z4_notes, "<NSN>B");
  std::strcpy(b.a.shadow, "LAS FLORES");
  // All six flag bits are set. A clone keeps bits 1 and 2 only, so 0x3f becomes 3.
  b.a.flags = 0x3f;
  b.a.unused_points = 4;
  std::strcpy(b.a.primary, "50");
  std::strcpy(b.a.secondary, "4B");
  std::strcpy(b.a.previous_secondary, "4");
  b.a.dpv_result = 1;
  std::strcpy(b.word_texts[1], "THIRTY");
  b.name_score = 92;
  b.replaced_names = 1;
  b.first_name_token = 2;
  b.last_name_token = 3;
  b.urb_entry = 5;
  b.counters[2] = 1;
  b.word_match = 2;
}

// Expected texts use the same "|" joints as the readers, so "||" means three empty fields and
// "|||" four. Base index 0 is right for both kinds, because the base is in slot 0.
const FieldCase kFieldCases[] = {
    // A clone keeps what belongs to the street and its numbers...
    {"clone_keeps_zip_key", true, [](const phy_candidate& c) { return num(c.a.zip_key); }, "12"},
    {"clone_keeps_street_key", true, [](const phy_candidate& c) { return num(c.a.street_key); }, "345"},
    {"clone_keeps_urbanization_key", true, [](const phy_candidate& c) { return num(c.a.urb_key); }, "6"},
    {"clone_keeps_street_parts", true,
     [](const phy_candidate& c) { return std::string(c.a.predir) + "|" + c.a.street + "|" + c.a.suffix + "|" +
                                         c.a.postdir; },
     "W|34TH|ST|NE"},
    {"clone_keeps_names", true,
     [](const phy_candidate& c) { return std::string(c.a.urbanization) + "|" + c.a.firm + "|" + c.a.shadow; },
     "URB LAS FLORES|ACME|LAS FLORES"},
    {"clone_keeps_numbers", true,
     [](const phy_candidate& c) { return std::string(c.a.unit) + "|" + c.a.primary + "|" + c.a.secondary + "|" +
                                         c.a.previous_secondary; },
     "APT|50|4B|4"},
    {"clone_keeps_match_method", true, [](const phy_candidate& c) { return num(c.match_method); }, "1"},
    {"clone_keeps_name_match", true,
     [](const phy_candidate& c) { return num(c.name_score) + "|" + num(c.first_name_token) + "|" +
                                         num(c.last_name_token) + "|" + num(c.word_match) + "|" + c.word_texts[1]; },
     "92|2|3|2|THIRTY"},
    {"clone_keeps_street_block", true, [](const phy_candidate& c) { return num(c.street_block); }, "40"},
    // ...starts the add-on lookup and scoring afresh...
    {"clone_clears_add_on_route_and_point", true,
     [](const phy_candidate& c) { return std::string(c.a.zip4) + "|" + c.a.carrier_route + "|" + c.a.delivery_point; },
     "||"},
    {"clone_clears_z4_notes", true, [](const phy_candidate& c) { return std::string(c.a.z4_notes); }, ""},
    {"clone_clears_scoring_word", true, [](const phy_candidate& c) { return num(c.a.scoring_word); }, "0"},
    {"clone_keeps_only_street_service_flags", true, [](const phy_candidate& c) { return num(c.a.flags); }, "3"},
    // ...and takes this call's arguments and marks.
    {"clone_is_marked", true, [](const phy_candidate& c) { return num(c.clone_mark); }, "-1"},
    {"clone_names_its_base", true, [](const phy_candidate& c) { return num(c.base_index); }, "0"},
    {"clone_takes_creator_and_type", true,
     [](const phy_candidate& c) { return num(c.creator) + std::string("|") + c.a.record_type; }, "3|H"},
    {"clone_takes_record_block", true, [](const phy_candidate& c) { return num(c.record_block); }, "77"},
    // A fresh record over the leftovers of an earlier address.
    {"fresh_has_no_keys", false,
     [](const phy_candidate& c) { return num(c.a.zip_key) + "|" + num(c.a.street_key) + "|" + num(c.a.urb_key); },
     "-1|-1|-1"},
    {"fresh_has_no_dpv_result", false, [](const phy_candidate& c) { return num(c.a.dpv_result); }, "255"},
    {"fresh_has_no_name_tokens_or_urbanization_entry", false,
     [](const phy_candidate& c) { return num(c.first_name_token) + "|" + num(c.last_name_token) + "|" +
                                         num(c.urb_entry); },
     "-1|-1|-1"},
    {"fresh_has_empty_texts", false,
     [](const phy_candidate& c) { return std::string(c.a.street) + "|" + c.a.z4_notes + "|" + c.a.secondary + "|" +
                                         c.word_texts[1]; },
     "|||"},
    {"fresh_has_no_flags_counts_or_mark", false,
     [](const phy_candidate& c) { return num(c.a.flags) + "|" + num(c.replaced_names) + "|" + num(c.counters[2]) +
                                         "|" + num(c.clone_mark); },
     "0|0|0|0"},
    {"fresh_takes_method_creator_type", false,
     [](const phy_candidate& c) { return num(c.match_method) + "|" + num(c.creator) + "|" + c.a.record_type; },
     "1|0|S"},
    {"fresh_is_its_own_base", false, [](const phy_candidate& c) { return num(c.base_index); }, "0"},
    {"fresh_takes_street_block_not_record_block", false,
     [](const phy_candidate& c) { return num(c.street_block) + "|" + num(c.record_block); }, "40|0"},
    {"fresh_takes_primary_and_unit", false,
     [](const phy_candidate& c) { return std::string(c.a.primary) + "|" + c.a.unit; }, "350|STE"},
    {"fresh_takes_the_zip_of_its_zip_key", false, [](const phy_candidate& c) { return std::string(c.zip); },
     "10001"},
};

class PoolFields : public PhyPool, public testing::WithParamInterface<FieldCase> {};

TEST_P(PoolFields, HoldsWhatTheRecordKindPromises) {
  const FieldCase& c = GetParam();
  if (c.clone) {
    ASSERT_EQ(fresh(), PHYC_DONE);
    fill_base(rec().pool[0]);
    // The base is filled before it is cloned, since GetPhyc copies the record as it stands at that
    // moment.
    ASSERT_EQ(clone(), PHYC_DONE);
    EXPECT_EQ(c.field(rec().pool[1]), c.expected);
  } else {
    // The slot holds an earlier address's candidate.
    ASSERT_EQ(fresh(), PHYC_DONE);
    fill_base(rec().pool[0]);
    // This puts the count back to 0, so the next fresh record lands in slot 0 on top of the filled
    // one and has to clear it itself.
    start_address();
    // "350" and "STE" differ from the "50" and "APT" left in the slot, so old values cannot pass
    // for the new arguments.
    ASSERT_EQ(fresh("350", "STE"), PHYC_DONE);
    EXPECT_EQ(c.field(rec().pool[0]), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Pool, PoolFields, testing::ValuesIn(kFieldCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PhyPool, AClonesDiagnosticTextIsItsOwnCopyOfTheBases) {
  // GetPhyc gives a record notes only while this is nonzero; at 0 the pointers of a fresh record
  // stay null.
  rec().request.diagnostic = 2;
  start_address();
  ASSERT_EQ(fresh(), PHYC_DONE);
  phy_candidate& base = rec().pool[0];
  ASSERT_NE(base.a.note_text, nullptr);
  EXPECT_STREQ(base.a.note_text, "");
  // "ABC" takes four bytes with its NUL, so the copy below fits.
  ASSERT_GT(base.a.note_text_size, 4u);
  std::strcpy(base.a.note_text, "ABC");
  base.a.note_end = base.a.note_text + 3;

  ASSERT_EQ(clone(), PHYC_DONE);
  const phy_candidate& copy = rec().pool[1];
  // The clone begins as a copy of the whole base, pointers included. Without slots of its own,
  // text written for the clone would land in the base's note.
  EXPECT_NE(copy.a.note_text, base.a.note_text);
  EXPECT_NE(copy.a.note, base.a.note);
  EXPECT_STREQ(copy.a.note_text, "ABC");
  // The end is computed from the copied text, three characters after the clone's own start, and is
  // not the base's pointer.
  EXPECT_EQ(copy.a.note_end, copy.a.note_text + 3);
}

// One reset per address covers the pool: a thread never runs out of
// records, and no address sees the candidates of the one before.
TEST_F(PhyPool, TenThousandAddressesOnOneThreadStartEachWithAnEmptyPool) {
  // Two records per address make 20000 requests for 1024 slots. If the count survived a reset, the
  // pool would be full after 512 addresses, and the index check would already fail at the second.
  for (int address = 0; address < 10000; ++address) {
    start_address();
    ASSERT_EQ(fresh(), PHYC_DONE) << "address " << address;
    ASSERT_EQ(rec().pool_state.last, 0);
    ASSERT_EQ(rec().pool[0].a.street_key, -1) << "address " << address;
    ASSERT_STREQ(rec().pool[0].a.z4_notes, "");
    // Leaves street key 345 and note text in the slot, which the next turn must find cleared.
    fill_base(rec().pool[0]);
    ASSERT_EQ(clone(), PHYC_DONE) << "address " << address;
    ASSERT_EQ(rec().pool_state.last, 1);
  }
}

// ---- The input's street ----------------------------------------------------

struct StreetCase {
  const char* name;
  bool single_reading;
  int replaced_names;
  const char* predir;
  const char* street;
  const char* suffix;
  const char* postdir;
  int expected;
};

// Each case after the first differs in one respect from the input's W 34TH ST. "35TH" is also the
// name of the rewritten current reading, so that case would answer 1 if the current reading were
// compared.
constexpr StreetCase kStreetCases[] = {
    {"same_street", true, 0, "W", "34TH", "ST", "", 1},
    {"other_name", true, 0, "W", "35TH", "ST", "", 0},
    {"other_suffix", true, 0, "W", "34TH", "AVE", "", 0},
    {"other_postdir", true, 0, "W", "34TH", "ST", "N", 0},
    {"other_predir", true, 0, "E", "34TH", "ST", "", 0},
    {"name_replaced_by_a_variant", true, 1, "W", "34TH", "ST", "", 0},
    {"no_single_reading", false, 0, "W", "34TH", "ST", "", 0},
};

class InputStreet : public testing::TestWithParam<StreetCase> {};

TEST_P(InputStreet, AnswersOnlyForTheSingleReadingsStreet) {
  const StreetCase& c = GetParam();
  thread_record& r = *current_record();
  reset_address(r);
  r.parse = delivery_parse{};
  r.parse.single_reading = c.single_reading ? 1 : 0;
  std::strcpy(r.parse.chosen_saved.predir, "W");
  std::strcpy(r.parse.chosen_saved.name, "34TH");
  std::strcpy(r.parse.chosen_saved.suffix, "ST");
  // The current reading, as an alias search rewrites it, is not the input's.
  r.parse.chosen_street = r.parse.chosen_saved;
  // Only the name differs between the two readings, so the expected results hold only if the saved
  // one is used.
  std::strcpy(r.parse.chosen_street.name, "35TH");
  phy_candidate& cand = r.pool[0];
  cand = phy_candidate{};
  std::strcpy(cand.a.predir, c.predir);
  std::strcpy(cand.a.street, c.street);
  std::strcpy(cand.a.suffix, c.suffix);
  std::strcpy(cand.a.postdir, c.postdir);
  cand.replaced_names = static_cast<std::uint8_t>(c.replaced_names);

  // The candidate is already written to slot 0 here, but the last index is still -1 after the
  // reset, so it must not be looked at.
  EXPECT_EQ(phyc_is_input_street(r), 0) << "no candidate yet";
  // Sets by hand the state that GetPhyc leaves after handing out one record.
  r.pool_state.used = 1;
  r.pool_state.last = 0;
  EXPECT_EQ(phyc_is_input_street(r), c.expected);
  reset_address(r);
}

INSTANTIATE_TEST_SUITE_P(Pool, InputStreet, testing::ValuesIn(kStreetCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
