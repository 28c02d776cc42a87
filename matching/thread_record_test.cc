// The thread record: one per thread, and a per-address reset that leaves
// nothing of one address to the next.
#include "matching/thread_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/log.h"
#include "matching/match_testing.h"
#include "platform/fault.h"
#include "tests/support/test_support.h"

namespace {

// The checks run on a thread of their own, so the record is new at this call and earlier tests on
// the main thread cannot have changed it. The key fields start at -1, not 0, and the accessors
// must hand out addresses inside the record, not objects that live beside it.
TEST(ThreadRecord, NewRecordStartsWithLookupScopeUnsetAndNothingDecided) {
  std::thread([] {
    const thread_record* r = current_record();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->scope.state_key, -1);
    EXPECT_EQ(r->scope.city_key, -1);
    EXPECT_EQ(r->scope.zip_key, -1);
    EXPECT_EQ(&thread_lookup_scope(), &r->scope);
    EXPECT_EQ(r->words.observation, OBS_NONE);
    EXPECT_EQ(r->slot, &r->own_slot);
    EXPECT_EQ(&thread_common_context(), &r->common);
    EXPECT_EQ(&thread_amsii_context(), &r->amsii);
  }).join();
}

// The lookups of the reference data work in the record's own states.
TEST(ThreadRecord, BindsTheReferenceDataStatesOfItsThread) {
  std::thread([] {
    // Before the record, each layer uses a state of its own.
    const zip4_block_cache* own_cache = &thread_zip4_block_cache();
    // This call rebinds the layers: the cache pointer taken before it must differ from the
    // record's member, and the accessors must return the record's members from here on.
    thread_record* r = current_record();
    ASSERT_NE(r, nullptr);
    EXPECT_NE(own_cache, &r->zip4_cache);
    EXPECT_EQ(&thread_zip4_block_cache(), &r->zip4_cache);
    EXPECT_EQ(&thread_elot_state(), &r->elot);
    EXPECT_EQ(&thread_dpv_state(), &r->dpv);
    EXPECT_EQ(&thread_lax_state(), &r->lacs);
    // A LACSLink key set through the lookup lands in the record.
    ASSERT_EQ(lax_set_key("78702", "RR 3 BOX 7"), 0);
    // lax_set_key is given no record, so finding the text here shows that it writes through the
    // state bound to this thread.
    EXPECT_STREQ(r->lacs.key_line, "RR 3 BOX 7");
  }).join();
  // Another thread's record holds nothing of it.
  std::thread([] { EXPECT_STREQ(current_record()->lacs.key_line, ""); }).join();
}

TEST(ThreadRecord, RefusedRecordGivesAnEmptyReplyAndIsLogged) {
  nuvtest::temp_dir dir;
  const std::string log = dir.file("engine.log");
  NUVLogInit(log.c_str(), "", 0);
  std::thread([] {
    {
      // The inner block ends this fault before the next is set up, so the two never overlap. The
      // refused call must also leave no half-made record, or match_request below would work with
      // it.
      platform::scoped_fault fault(platform::sys_op::alloc, 1);
      EXPECT_EQ(current_record(), nullptr);
    }
    platform::scoped_fault fault(platform::sys_op::alloc, 1, ENOMEM, 2);
    std::string address = "123 MAIN ST\nANYTOWN NY 12345";
    // Starting at -1 lets the check for 0 prove that the refused request wrote the length.
    std::int32_t length = -1;
    EXPECT_STREQ(match_request("", 0, address.data(), nullptr, &length), "");
    EXPECT_EQ(length, 0);
    match_address(address.data(), nullptr, nullptr);  // no record: nothing happens
    EXPECT_EQ(address, "123 MAIN ST\nANYTOWN NY 12345");
  }).join();
  // Both faults are gone with the first thread, so a new thread must get its record again: a
  // refusal is no lasting state.
  std::thread([] { EXPECT_NE(current_record(), nullptr); }).join();
  NUVLogInit("", "", 0);
  // The log message is found by this text, so a reworded message must keep it.
  EXPECT_NE(nuvtest::read_file(log).find("current_record()"), std::string::npos);
}

// The main thread's record is fetched first and its thread keeps running, so its address cannot be
// reused for the second one. The other thread has ended before the comparison: use that pointer
// only as an address and never read through it.
TEST(ThreadRecord, EachThreadHasItsOwnRecord) {
  const thread_record* mine = current_record();
  const thread_record* other = nullptr;
  std::thread([&] { other = current_record(); }).join();
  EXPECT_NE(mine, other);
  EXPECT_EQ(current_record(), mine);
}

TEST(ThreadRecord, BoundSlotReceivesTheLines) {
  // Static, so that the slot outlives the test even when a failed ASSERT returns early while it is
  // still bound to this thread.
  static match_slot server_slot;
  ASSERT_TRUE(bind_match_slot(&server_slot));
  matchtest::match("123 MAIN ST::ANYTOWN NY 12345");
  EXPECT_STREQ(server_slot.address_lines[0], "123 MAIN ST");
  // Binding null leads back to the record's own slot; without it later matches on this thread
  // would go on writing to server_slot.
  ASSERT_TRUE(bind_match_slot(nullptr));
  EXPECT_EQ(current_record()->slot, &current_record()->own_slot);
}

// Every per-address store, dirtied, is back at its start after the reset.
TEST(ResetAddress, ClearsEveryPerAddressStore) {
  // Each value set below differs from the start value checked after the reset, for example predir
  // 3 against -1, so a store that reset_address forgets fails its check. When a per-address field
  // is added to the record, dirty it here and check it below.
  thread_record& r = *current_record();
  r.search.positions.predir = 3;
  r.search.positions.taken[4] = 1;
  r.search.kind_taken[2] = 166;
  r.lastline.zip_found = 1;
  r.lastline.lastline_class = 21;
  r.analysis.token_count = 9;
  r.analysis.record_type = 'P';
  r.analysis.forms.pobox_first = 2;
  r.analysis.lists.add(r.analysis.lists.number, 3);
  r.analysis.cuts.words = 5;
  r.words.chosen = 3;
  r.words.observation = OBS_MATCHED;
  r.words.ews_hit = 1;
  std::strcpy(r.words.pmb, "12");
  r.common.puerto_rico = 1;
  r.address_flags[2] = 0xff;
  r.current.a.dpv_result = 3;
  r.current.a.zip_key = 77;
  std::strcpy(r.current.a.street, "MAIN");
  r.zip_cz.zip_key = 12;
  std::strcpy(r.city_cz.city_name, "ANYTOWN");
  r.search.counts.street_moves = 2;
  r.search.counts.unique_zip_count = 7;
  r.candidates.counters.count = 4;
  r.candidates.counters.best_rel = 90;
  r.candidates.counters.best_deliverable_rel = 80;
  r.candidates.counters.no_route_nsn = 2;
  // Left set, this pointer would still lead the next address to a node of the former one, even
  // with the count back at 0.
  r.candidates.counters.tree_root = &r.candidates.nodes[0];
  r.candidates.counters.tree_nodes = 3;
  r.pool_state.used = 17;
  r.urb.counts.expurb = 3;
  r.urb.counts.trlurb = 2;
  r.urb.counts.isourb = 1;

  reset_address(r);

  // Start values differ by field: positions and keys go back to -1, type letters to a blank,
  // counts and flags to 0 and the DPV result to 255. A plain zero fill of the record would fail
  // here.
  EXPECT_EQ(r.search.positions.predir, -1);
  EXPECT_EQ(r.search.positions.taken[4], 0);
  EXPECT_EQ(r.search.kind_taken[2], 0);
  EXPECT_EQ(r.lastline.zip_found, 0);
  EXPECT_EQ(r.lastline.lastline_class, 0);
  // Not dirtied above, like delivery_last, result_type, street_key and urb_key; these checks only
  // fix the start value.
  EXPECT_EQ(r.lastline.zip_move_state, -1);
  EXPECT_EQ(r.analysis.token_count, 0);
  EXPECT_EQ(r.analysis.record_type, ' ');
  EXPECT_EQ(r.analysis.forms.pobox_first, -1);
  EXPECT_EQ(r.analysis.lists.number.count, 0);
  EXPECT_EQ(r.analysis.cuts.words, 0);
  EXPECT_EQ(r.analysis.delivery_last, -1);
  EXPECT_EQ(r.words.chosen, 0);
  EXPECT_EQ(r.words.observation, OBS_NONE);
  EXPECT_EQ(r.words.ews_hit, 0);
  EXPECT_STREQ(r.words.pmb, "");
  EXPECT_EQ(r.words.result_type, ' ');
  EXPECT_EQ(r.common.puerto_rico, 0);
  EXPECT_EQ(r.address_flags[2], 0);
  EXPECT_EQ(r.current.a.dpv_result, 255);
  EXPECT_EQ(r.current.a.zip_key, -1);
  EXPECT_EQ(r.current.a.street_key, -1);
  EXPECT_EQ(r.current.a.urb_key, -1);
  EXPECT_STREQ(r.current.a.street, "");
  EXPECT_EQ(r.zip_cz.zip_key, -1);
  EXPECT_STREQ(r.city_cz.city_name, "");
  EXPECT_EQ(r.search.counts.street_moves, 0);
  EXPECT_EQ(r.search.counts.unique_zip_count, 0);
  EXPECT_EQ(r.candidates.counters.count, 0);
  EXPECT_EQ(r.candidates.counters.best_rel, 0);
  EXPECT_EQ(r.candidates.counters.best_deliverable_rel, 0);
  EXPECT_EQ(r.candidates.counters.no_route_nsn, 0);
  EXPECT_EQ(r.candidates.counters.tree_root, nullptr);
  EXPECT_EQ(r.candidates.counters.tree_nodes, 0);
  EXPECT_EQ(r.pool_state.used, 0);
  EXPECT_EQ(r.urb.counts.expurb, 0);
  EXPECT_EQ(r.urb.counts.trlurb, 0);
  EXPECT_EQ(r.urb.counts.isourb, 0);
}

TEST(ResetAddress, DiagnosticModePointsTheCandidateNotesAtItsTexts) {
  thread_record& r = *current_record();
  // The reset reads the mode, so it must be set first. Going back to 0 and resetting again checks
  // the null pointer and also leaves the thread's record in normal mode for later tests.
  r.request.diagnostic = 2;
  reset_address(r);
  EXPECT_EQ(r.current.a.note, r.current.diagnostic[0]);
  EXPECT_EQ(r.current.a.note_text, r.current.diagnostic[1]);
  r.request.diagnostic = 0;
  reset_address(r);
  EXPECT_EQ(r.current.a.note, nullptr);
}

// What the analysis of an address left in the record.
std::string snapshot(const thread_record& r) {
  // The int casts print byte-sized fields as numbers, where a stream would write them as
  // characters.
  std::ostringstream out;
  const token_analysis& a = r.analysis;
  out << a.token_count << a.record_type << int(a.delivery_last) << int(a.forms.form_bits)
      << int(a.forms.pobox_first) << int(a.forms.route_first) << int(a.forms.gd_first)
      << int(a.forms.military_first) << int(a.forms.street_first) << int(a.forms.secondary_hint)
      << int(a.lists.number.count) << int(a.lists.name_word.count) << int(a.lists.unit.count) << '|'
      << int(r.words.observation) << r.words.chosen << r.words.pmb << '|' << r.common.puerto_rico;
  // Only tokens below token_count are compared: old text behind the count is not seen as a leak.
  // The same holds for the street readings and the lines below.
  for (int t = 0; t < a.token_count; ++t) {
    const input_token& tok = r.tokens[t];
    out << '|' << tok.text << int(tok.kind) << int(tok.word_flags) << int(tok.form_flags) << int(tok.mark_flags)
        << int(tok.pr_flags) << int(tok.name_word) << int(tok.name_number) << int(tok.key_priority) << tok.word_key
        << int(tok.form_count) << tok.std_form;
  }
  const delivery_parse& p = r.parse;
  out << '|' << int(p.street_count) << int(p.unit_count) << int(p.single_reading) << int(p.alt_reason)
      << p.box_number;
  for (int i = 0; i < p.street_count; ++i) out << '|' << p.street_readings[i].number << p.street_readings[i].name;
  for (int i = 0; i < r.lines.line_count; ++i) out << '|' << int(r.lines.lines[i].role);
  return out.str();
}

// The entries take different ways through the analysis, so each fills fields that another leaves
// alone. The empty one shows whether a full address before it leaves anything behind.
const std::vector<std::string> kAddresses = {
    "123 N MAIN ST APT 4::SPRINGFIELD IL 62701",
    "PO BOX 12 1/2::ANYTOWN NY 12345",
    "RR 2 BOX 15::ANYTOWN NY 12345",
    "PSC 1650 BOX 10::APO AE 09001",
    "GENERAL DELIVERY::ANYTOWN NY 12345",
    "1234 CALLE AURORA APT 5::URB LAS LOMAS::SAN JUAN PR 00926",
    "BUZON 5::SAN JUAN PR 00926",
    "10 MAIN ST STE 11 PMB 234::ANYTOWN NY 12345",
    "JOHN SMITH::ANYTOWN NY 12345",
    "123 MAIN ST BOX 5 # 7 #8::ANYTOWN NY 12345",
    "",
};

TEST(ResetAddress, NothingOfOneAddressLeaksIntoTheNext) {
  std::vector<std::string> fresh;
  for (const std::string& address : kAddresses) {
    // A new thread gives each address an unused record as the baseline. The join inside the loop
    // keeps push_back to one thread at a time and fresh in the order of kAddresses, which the
    // index i below relies on.
    std::thread([&] { fresh.push_back(snapshot(matchtest::match(address))); }).join();
  }
  // With 11 addresses this makes 121 ordered pairs, an address after itself included, all on the
  // one reused record of the main thread.
  for (std::size_t before = 0; before < kAddresses.size(); ++before) {
    for (std::size_t i = 0; i < kAddresses.size(); ++i) {
      SCOPED_TRACE(kAddresses[before] + " then " + kAddresses[i]);
      matchtest::match(kAddresses[before]);
      EXPECT_EQ(snapshot(matchtest::match(kAddresses[i])), fresh[i]);
    }
  }
}

}  // namespace
