/*
 * Exercises the candidate tree and list on the calling thread's record, which the tests first
 * reset through fresh_record. The add helper takes a slot, fills it, inserts it and raises the
 * count. The listing helper turns the list into words to compare with the expected text; streets
 * are numbered in the order of storing, so the words also show which of several equal candidates
 * came first.
 */
#include "matching/candidate_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "matching/thread_record.h"

namespace {

thread_record& fresh_record() {
  thread_record& r = *current_record();
  r.request.diagnostic = 0;
  reset_address(r);
  return r;
}

// Stores and lists one candidate "<type> " with rel and route.
int add(thread_record& r, int rel, char type, const char* route = "C001") {
  match_candidate* c = candidate_next(r);
  if (c == nullptr) return CANDIDATE_REFUSED;
  c->rel = rel;
  std::snprintf(c->type_notes, sizeof c->type_notes, "%c ", type);
  std::snprintf(c->carrier_route, sizeof c->carrier_route, "%s", route);
  std::snprintf(c->street, sizeof c->street, "S%d", r.candidates.counters.count);
  const int result = candidate_add(r, *c);
  // A refused candidate leaves the count alone, so the next call gets the same slot.
  if (result == CANDIDATE_ADDED) ++r.candidates.counters.count;
  return result;
}

// The list as "REL type street" words.
std::string listing(const thread_record& r) {
  std::string out;
  for (int i = 0; i < r.candidates.counters.listed; ++i) {
    const match_candidate& c = *r.candidates.list[i];
    // REL 90, type S and street S1 run together as 90SS1.
    out += (i ? " " : "") + std::to_string(c.rel) + c.type_notes[0] + c.street;
  }
  return out;
}

struct OrderCase {
  const char* name;
  std::vector<std::pair<int, char>> added;  // REL and type, in insertion order
  const char* listed;
};
const OrderCase kOrder[] = {
    {"higher_rel_first", {{80, 'S'}, {90, 'S'}, {85, 'S'}}, "90SS1 85SS2 80SS0"},
    {"lower_type_first_at_equal_rel", {{80, 'S'}, {80, 'H'}, {80, 'F'}}, "80FS2 80HS1 80SS0"},
    {"insertion_order_at_equal_rel_and_type", {{80, 'S'}, {80, 'S'}, {80, 'S'}, {80, 'S'}}, "80SS0 80SS1 80SS2 80SS3"},
    {"rel_before_type", {{70, 'A'}, {71, 'Z'}}, "71ZS1 70AS0"},
};
class CandidateOrder : public testing::TestWithParam<OrderCase> {};
TEST_P(CandidateOrder, ListsInTreeOrder) {
  thread_record& r = fresh_record();
  for (auto [rel, type] : GetParam().added) ASSERT_EQ(add(r, rel, type), CANDIDATE_ADDED);
  EXPECT_EQ(listing(r), GetParam().listed);
  // The rebuild inserts in array order, which here is the order of adding, so ties must come out
  // the same.
  ASSERT_EQ(rebuild_candidates(r), 1);
  EXPECT_EQ(listing(r), GetParam().listed) << "after rebuild";
}
INSTANTIATE_TEST_SUITE_P(Lists, CandidateOrder, testing::ValuesIn(kOrder),
                         [](const auto& i) { return std::string(i.param.name); });

// A nodes_taken_before equal to the pool size uses up the nodes without building a tree, so the
// refusal for lack of nodes is reached with a single candidate.
struct LimitCase {
  const char* name;
  int nodes_taken_before;  // nodes of the pool already used up
  int candidates;          // candidates offered
  int stored;              // expected count afterwards
};
const LimitCase kLimits[] = {
    {"all_256_fit", 0, MAX_CANDIDATES, MAX_CANDIDATES},
    {"257th_candidate_refused", 0, MAX_CANDIDATES + 1, MAX_CANDIDATES},
    {"513th_node_refused", CANDIDATE_TREE_NODES, 1, 0},
};
class CandidateLimits : public testing::TestWithParam<LimitCase> {};
TEST_P(CandidateLimits, RefusesBeyondThePools) {
  thread_record& r = fresh_record();
  r.candidates.counters.tree_nodes = GetParam().nodes_taken_before;
  int refused = 0;
  // RELs cycle from 60 to 99, so candidate 40 ties with candidate 0 and later ones land between
  // others already stored.
  for (int i = 0; i < GetParam().candidates; ++i) refused += add(r, 60 + i % 40, 'S') == CANDIDATE_REFUSED;
  EXPECT_EQ(r.candidates.counters.count, GetParam().stored);
  EXPECT_EQ(r.candidates.counters.listed, GetParam().stored);
  EXPECT_EQ(refused, GetParam().candidates - GetParam().stored);
  EXPECT_LE(r.candidates.counters.tree_nodes, CANDIDATE_TREE_NODES);
  // The address goes on: a new address starts clean and takes candidates.
  reset_address(r);
  // This succeeds after the used-up node pool too, because the reset sets the node count back to
  // 0.
  EXPECT_EQ(add(r, 80, 'S'), CANDIDATE_ADDED);
}
INSTANTIATE_TEST_SUITE_P(Limits, CandidateLimits, testing::ValuesIn(kLimits),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CandidateReset, ResetAddressEmptiesTreeListAndCounters) {
  thread_record& r = fresh_record();
  ASSERT_EQ(add(r, 90, 'S'), CANDIDATE_ADDED);
  // Adding a candidate does not touch the best REL, so it is set by hand to show that the reset
  // clears it.
  r.candidates.counters.best_rel = 90;
  reset_address(r);
  EXPECT_EQ(r.candidates.counters.count, 0);
  EXPECT_EQ(r.candidates.counters.listed, 0);
  EXPECT_EQ(r.candidates.counters.tree_root, nullptr);
  EXPECT_EQ(r.candidates.counters.tree_nodes, 0);
  EXPECT_EQ(r.candidates.counters.best_rel, 0);
}

struct TrimCase {
  const char* name;
  int a, b;
  const char* listed;
};
// List: 90 routed, 88 unrouted, 86 routed, 80 routed, 70 unrouted.
const TrimCase kTrims[] = {
    {"cut_at_first_below_both", 86, 86, "90SS0 88SS1 86SS2"},
    {"unrouted_below_a_removed_others_close_up", 89, 60, "90SS0 86SS2 80SS3"},
    {"nothing_below_either", 60, 60, "90SS0 88SS1 86SS2 80SS3 70SS4"},
};
// With 89 and 60, the 88 goes because it is below a and has no route, 86 and 80 stay by their
// routes, and 70 goes although it is not below b. With 86 and 86 the walk ends at 80, so 70 is not
// looked at.
class CandidateTrim : public testing::TestWithParam<TrimCase> {};
TEST_P(CandidateTrim, KeepsTheLeadingCandidates) {
  thread_record& r = fresh_record();
  add(r, 90, 'S');
  add(r, 88, 'S', "");
  add(r, 86, 'S');
  add(r, 80, 'S');
  add(r, 70, 'S', "");
  const std::string expected = GetParam().listed;
  EXPECT_EQ(trim_candidates(r, GetParam().a, GetParam().b), r.candidates.counters.listed);
  EXPECT_EQ(listing(r), expected);
}
INSTANTIATE_TEST_SUITE_P(Lists, CandidateTrim, testing::ValuesIn(kTrims),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CandidateCount, CountAboveKeepsLeadingAboveRel) {
  thread_record& r = fresh_record();
  for (int rel : {90, 87, 87, 80}) add(r, rel, 'S');
  // The comparison is strict, so both 87s fall out and only 90 remains.
  EXPECT_EQ(count_above(r, 87), 1);
  EXPECT_EQ(listing(r), "90SS0");
}

}  // namespace
