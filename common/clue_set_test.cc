// The clue set: ranking without duplicates, the fixed pools, the word list.
#include "common/clue_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "platform/fault.h"

namespace {

class ClueSet : public testing::Test {
 protected:
  // Tests on one thread share its pools, so each starts by emptying them.
  void SetUp() override { clue_reset(); }

  // A new clue of the pool, filled with a score and a name.
  static CLUE* fill(int score, const char* name, int row_key = 0) {
    // Returns null once 128 clues are ranked. The record is not ranked yet: a second fill without
    // clue_rank in between reuses the same slot.
    CLUE* clue = clue_new();
    if (clue == nullptr) return nullptr;
    clue->score = score;
    std::snprintf(clue->name, sizeof clue->name, "%s", name);
    clue->row_key = row_key;
    clue->urb_key = CLUE_NO_URB;
    return clue;
  }

  // Copies the names into strings, so the result does not depend on pool records that a later
  // reset lets go.
  static std::vector<std::string> collected() {
    const int n = clue_collect();
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(clue_ranked_array()[i]->name);
    return names;
  }
};

TEST_F(ClueSet, CollectsInRankOrder) {
  for (auto [score, name] : {std::pair{90, "OAK"}, {100, "PINE"}, {90, "ELM"}}) {
    ASSERT_EQ(clue_rank(fill(score, name)), 1);
  }
  // PINE leads with 100; ELM and OAK tie at 90, so the name decides.
  EXPECT_EQ(collected(), (std::vector<std::string>{"PINE", "ELM", "OAK"}));
}

TEST_F(ClueSet, SameContentsRankOnceAndTheRecordComesBack) {
  CLUE* first = fill(90, "OAK");
  ASSERT_EQ(clue_rank(first), 1);
  CLUE* second = fill(90, "OAK");
  ASSERT_NE(second, first);
  // Returns 1 although nothing is added: the equal clue is found in the tree and the count stays
  // at 1, which keeps the second slot free.
  EXPECT_EQ(clue_rank(second), 1);
  EXPECT_EQ(clue_new(), second);  // not ranked: handed out again
  EXPECT_EQ(collected(), (std::vector<std::string>{"OAK"}));
}

TEST_F(ClueSet, NewRecordIsZeroed) {
  CLUE* clue = fill(90, "OAK");
  clue->service_code = 7;
  CLUE* again = clue_new();
  // The clue was filled but not ranked, so the same slot returns and the 7 written above must be
  // gone.
  ASSERT_EQ(again, clue);
  const CLUE zero{};
  EXPECT_EQ(std::memcmp(again, &zero, sizeof zero), 0);
}

// Each of the six keys decides when those before it are equal.
TEST_F(ClueSet, CompareByEachKeyInTurn) {
  // Each function changes one key of a copy so that the copy must rank after the base.
  struct key_case {
    const char* name;
    void (*make_later)(CLUE&);
  };
  const key_case cases[] = {
      {"LowerScore", [](CLUE& c) { c.score = 89; }},
      {"HigherName", [](CLUE& c) { std::strcpy(c.name, "OAL"); }},
      {"HigherRowKey", [](CLUE& c) { c.row_key = 2; }},
      {"HigherFirstToken", [](CLUE& c) { c.first_token = 2; }},
      {"HigherLastToken", [](CLUE& c) { c.last_token = 2; }},
      {"HigherThirdResult", [](CLUE& c) { c.third_result = 2; }},
  };
  for (const key_case& k : cases) {
    SCOPED_TRACE(k.name);
    CLUE base{};
    base.score = 90;
    std::strcpy(base.name, "OAK");
    base.row_key = base.first_token = base.last_token = base.third_result = 1;
    CLUE later = base;
    k.make_later(later);
    // Both directions are checked, because the tree needs an order whose sign flips when the
    // arguments are swapped.
    EXPECT_LT(clue_compare(&base, &later), 0);
    EXPECT_GT(clue_compare(&later, &base), 0);
    EXPECT_EQ(clue_compare(&later, &later), 0);
  }
  CLUE a{};
  CLUE b{};
  a.range_key = 1;  // not a ranking key
  b.second_key = 5;
  EXPECT_EQ(clue_compare(&a, &b), 0);
  std::strcpy(a.name, "\xC9LAN");  // bytes compare unsigned: after Z
  std::strcpy(b.name, "ZOO");
  EXPECT_GT(clue_compare(&a, &b), 0);
}

TEST_F(ClueSet, PoolOf128ThenNoneUntilReset) {
  CLUE* first = nullptr;
  for (int i = 0; i < CLUE_POOL_SIZE; ++i) {
    // Scores repeat every 7 clues, but the names N0 to N127 differ, so none is a duplicate and
    // each takes a slot.
    CLUE* clue = fill(i % 7, ("N" + std::to_string(i)).c_str());
    ASSERT_NE(clue, nullptr) << i;
    if (i == 0) first = clue;
    ASSERT_EQ(clue_rank(clue), 1);
  }
  EXPECT_EQ(clue_new(), nullptr);
  EXPECT_EQ(clue_collect(), CLUE_POOL_SIZE);
  clue_reset();
  EXPECT_EQ(clue_new(), first);
  // The ranked array still holds the old pointers, but the empty tree yields a count of 0.
  EXPECT_EQ(clue_collect(), 0);
}

// Only the record clue_new handed out joins the ranking: a ranked record
// or a clue from elsewhere can never make the pool hand out a record that
// is in use.
TEST_F(ClueSet, RanksOnlyTheRecordHandedOut) {
  CLUE* oak = fill(90, "OAK");
  ASSERT_EQ(clue_rank(oak), 1);
  CLUE outside{};
  outside.score = 80;
  std::strcpy(outside.name, "ELM");
  // No ranked clue equals this one and it is not the slot clue_new gave out, so it is refused.
  EXPECT_EQ(clue_rank(&outside), 0);
  CLUE* next = fill(70, "PINE");
  EXPECT_NE(next, oak);
  EXPECT_EQ(clue_rank(nullptr), 0);
  ASSERT_EQ(clue_rank(next), 1);
  EXPECT_EQ(collected(), (std::vector<std::string>{"OAK", "PINE"}));
  // Ranking a ranked clue again changes nothing.
  EXPECT_EQ(clue_rank(oak), 1);
  EXPECT_EQ(clue_collect(), 2);
}

// 128 clues in every order never take more than the 256 pool limbs, and
// the ranking holds exactly the distinct clues in order.
TEST_F(ClueSet, LimbPoolSufficesForAFullPoolInAnyOrder) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    clue_reset();
    std::mt19937 rng(seed);
    // With scores 0 to 3 and 50 names there are only 200 different clues: many duplicates, yet
    // enough to fill 128 slots.
    std::uniform_int_distribution<int> score(0, seed % 3 == 0 ? 3 : 1000);
    std::set<std::pair<int, std::string>> distinct;
    int attempts = 0;
    // A duplicate leaves its slot free, so filling the pool takes more than 128 attempts. The cap
    // ends a run that makes no progress, and the assertion after the loop then fails.
    for (CLUE* clue; (clue = clue_new()) != nullptr && attempts < 5000; ++attempts) {
      // Seeds divisible by 5 use rising scores, so each new clue goes to the front of the ranking;
      // a remainder of 1 uses falling scores, so each goes to the back. The rest are random.
      const int s = seed % 5 == 0 ? attempts : (seed % 5 == 1 ? -attempts : score(rng));
      const std::string name = "N" + std::to_string(rng() % 50);
      clue->score = s;
      std::snprintf(clue->name, sizeof clue->name, "%s", name.c_str());
      // A shortage of limbs would show here, as clue_rank returns 0 when its insert cannot get
      // them.
      ASSERT_EQ(clue_rank(clue), 1);
      // Negating the score makes the set's ascending order match the ranking: higher score first,
      // then name. The other keys are zero in each clue.
      distinct.insert({-s, name});
    }
    ASSERT_EQ(clue_new(), nullptr);
    EXPECT_LE(clue_thread_pools()->limbs_taken, CLUE_LIMB_POOL_SIZE);
    std::vector<std::string> expected;
    for (const auto& [negative_score, name] : distinct) expected.push_back(name);
    EXPECT_EQ(collected(), expected);
  }
}

TEST_F(ClueSet, LimbPoolHandsOutEachLimbOnceUntilReset) {
  std::set<LIMB*> limbs;
  for (int i = 0; i < CLUE_LIMB_POOL_SIZE; ++i) {
    LIMB* limb = clue_newlimb();
    ASSERT_NE(limb, nullptr);
    EXPECT_EQ(limb->item1, nullptr);
    limb->item1 = limb;  // dirty it: the next hand-out after a reset is clean
    limbs.insert(limb);
  }
  // The set merges equal pointers, so a size of 256 proves that no limb was handed out twice.
  EXPECT_EQ(limbs.size(), static_cast<std::size_t>(CLUE_LIMB_POOL_SIZE));
  EXPECT_EQ(clue_newlimb(), nullptr);
  clue_reset();
  LIMB* again = clue_newlimb();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->item1, nullptr);
}

// With too few limbs left an insert fails and leaves the tree as it was.
TEST_F(ClueSet, InsertWithoutLimbsLeavesTheTree) {
  // In this order the items leave every limb full: 20 and 40 in the root, with leaves 10 15, 30 35
  // and 50 55. Any further item must split.
  int items[8] = {10, 20, 30, 40, 50, 15, 35, 55};
  auto by_int = [](const void* a, const void* b) {
    const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return (x > y) - (x < y);
  };
  LIMB* root = nullptr;
  for (int& item : items) ASSERT_EQ(clue_limb_insert(&root, &item, by_int), 0);
  // Drains the pool, so the next insert cannot get a single limb.
  while (clue_newlimb() != nullptr) {
  }
  int more = 33;  // splits a leaf and the root: needs 3 limbs
  LIMB* const before = root;
  EXPECT_EQ(clue_limb_insert(&root, &more, by_int), -1);
  EXPECT_EQ(root, before);
  // Null also means "root unchanged" on success, so a caller of this form cannot tell a shortage
  // from an absorbed item.
  EXPECT_EQ(clue_growlimb(&more, root, by_int), nullptr);
  std::vector<int> walked;
  walklimb(
      root, [](void* item, void* user) { static_cast<std::vector<int>*>(user)->push_back(*static_cast<int*>(item)); },
      &walked, 0);
  // The old items are intact and in order, and 33 is absent.
  EXPECT_EQ(walked, (std::vector<int>{10, 15, 20, 30, 35, 40, 50, 55}));
}

TEST_F(ClueSet, GrowlimbReturnsTheNewRoot) {
  int a = 1, b = 2, c = 3;
  auto by_int = [](const void* x, const void* y) { return *static_cast<const int*>(x) - *static_cast<const int*>(y); };
  LIMB* root = clue_growlimb(&a, nullptr, by_int);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(clue_growlimb(&b, root, by_int), nullptr);  // absorbed
  LIMB* split = clue_growlimb(&c, root, by_int);         // the leaf splits
  ASSERT_NE(split, nullptr);
  // Of 1, 2 and 3 the middle item moves up into the new root.
  EXPECT_EQ(split->item1, &b);
}

// The arguments of one clue_append call.
struct AppendStep {
  const char* word;
  int kind;
};

struct AppendCase {
  const char* name;
  std::vector<AppendStep> steps;
  // Holds embedded NULs, so the cases build it with an explicit length; a plain literal would end
  // at the first one.
  std::string words;  // the list's bytes in use
  // Kept apart from the size of words because they differ after an overflow: 62 against the
  // marker's 9 bytes.
  int length;
  std::vector<std::string> pointers;  // word1, word2, word3 ("(null)" for none)
};

// Each string takes 31 bytes with its NUL, so the two fill 62 of 64. "C" then fits exactly, while
// "CCC" would need 66. The cases keep c_str() pointers into these strings, so they must outlive
// the cases unchanged.
const std::string k30(30, 'A');
const std::string k30b(30, 'B');

const std::vector<AppendCase>& append_cases() {
  static const std::vector<AppendCase> cases = {
      {"OneWord", {{"MAIN", 1}}, std::string("MAIN\0", 5), 5, {"MAIN", "(null)", "(null)"}},
      {"ThreeKinds",
       {{"N", 2}, {"MAIN", 1}, {"ST", 3}},
       std::string("N\0MAIN\0ST\0", 10),
       10,
       {"MAIN", "N", "ST"}},
      {"OtherKindOnlyAppends", {{"X", 0}, {"Y", 4}}, std::string("X\0Y\0", 4), 4, {"(null)", "(null)", "(null)"}},
      {"ExactlyFull", {{k30.c_str(), 1}, {k30b.c_str(), 2}, {"C", 3}}, k30 + '\0' + k30b + '\0' + "C" + '\0', 64,
       {k30, k30b, "C"}},
      {"Overflow",
       {{k30.c_str(), 1}, {k30b.c_str(), 2}, {"CCC", 3}},
       std::string("OVERFLOW\0", 9),
       62,
       {"OVERFLOW", "OVERFLOW", "OVERFLOW"}},
      {"NothingAfterOverflow",
       {{k30.c_str(), 1}, {k30b.c_str(), 2}, {"CCC", 3}, {"D", 1}},
       std::string("OVERFLOW\0", 9),
       62,
       {"OVERFLOW", "OVERFLOW", "OVERFLOW"}},
      {"WordOverflowIsNoOverflow",
       {{"OVERFLOW", 1}, {"MAIN", 2}},
       std::string("OVERFLOW\0MAIN\0", 14),
       14,
       {"OVERFLOW", "MAIN", "(null)"}},
      {"NullWord", {{nullptr, 1}}, "", 0, {"(null)", "(null)", "(null)"}},
  };
  return cases;
}

// Inherits the reset in SetUp, so each case gets a free record.
class ClueAppend : public ClueSet, public testing::WithParamInterface<AppendCase> {};

TEST_P(ClueAppend, BuildsTheWordList) {
  const AppendCase& c = GetParam();
  CLUE* clue = clue_new();
  ASSERT_NE(clue, nullptr);
  for (const AppendStep& step : c.steps) clue_append(clue, step.word, step.kind);
  // Reads a fixed number of bytes, so the NULs between words are compared too.
  EXPECT_EQ(std::string(clue->words, c.words.size()), c.words);
  EXPECT_EQ(clue->words_length, c.length);
  const char* pointers[3] = {clue->word1, clue->word2, clue->word3};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(pointers[i] == nullptr ? std::string("(null)") : std::string(pointers[i]), c.pointers[i]);
    if (pointers[i] != nullptr) {
      // Equal text alone would also pass if a pointer led to the caller's word; it must lie inside
      // the record's own list.
      EXPECT_GE(pointers[i], clue->words);
      EXPECT_LT(pointers[i], clue->words + CLUE_WORDS_SIZE);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClueAppend, testing::ValuesIn(append_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClueSetPools, ArePerThread) {
  clue_reset();
  CLUE* mine = clue_new();
  CLUE* theirs = nullptr;
  std::thread other([&theirs] {
    clue_reset();
    theirs = clue_new();
  });
  other.join();
  EXPECT_NE(mine, nullptr);
  EXPECT_NE(theirs, nullptr);
  // Only the addresses are compared, since the other thread's pools end with it. This thread's
  // pools stay allocated throughout, so the two cannot share an address.
  EXPECT_NE(mine, theirs);
}

TEST(ClueSetPools, RefusedPoolsGiveNoClue) {
  // Needs a new thread: one that already has its pools would not reach the allocation that is made
  // to fail.
  std::thread fresh([] {
    {
      platform::scoped_fault fault(platform::sys_op::alloc, 1);
      EXPECT_EQ(clue_new(), nullptr);
    }
    // The fault has ended with its scope and the pointer is still null, so this call makes the
    // pools and finds them empty.
    EXPECT_EQ(clue_collect(), 0);
    EXPECT_NE(clue_new(), nullptr);  // made on the next use
  });
  fresh.join();
}

}  // namespace
