/*
 * Tests the limb tree by building trees through limb_insert and growlimb, then comparing what a
 * walk visits with a result computed separately, such as a standard sort. A recursive checker
 * tests the structure first and the walk order second, and the fixtures keep the items and the
 * current root so that both outlive the assertions. The split tests go further and name each limb
 * by its address, which shows which limbs an insert reuses. The failure tests swap the
 * process-wide allocation handler for a counter and make a chosen allocation fail, so their
 * fixture has to put the default handler back.
 */
#include "common/limb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/thread_context.h"
#include "platform/fault.h"
#include "tests/support/test_support.h"

namespace {

// An item: ordered by key only; seq tells equal keys apart.
struct entry {
  int key;
  // Position in the fixture's items_ when made; the search probes carry -1, which no made item
  // has.
  int seq;
};

// Gives -1, 0 or 1 from two comparisons. Subtracting the keys instead could overflow for values
// far apart and report the wrong order.
int by_key(const void* a, const void* b) {
  const int x = static_cast<const entry*>(a)->key, y = static_cast<const entry*>(b)->key;
  return (x > y) - (x < y);
}

// For trees whose items are plain ints rather than entries, as in the million-item test.
int by_int(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return (x > y) - (x < y);
}

// Never reads its arguments, so the items may point at uninitialised memory. Each new item counts
// as equal to those present and goes after them.
int all_equal(const void*, const void*) { return 0; }

// Returns the item pointers themselves, so comparing two walks compares identity and not just
// keys. A walk callback is a plain function pointer, so the lambda captures nothing and reaches
// the vector through the user pointer.
std::vector<entry*> walk(const LIMB* root) {
  std::vector<entry*> out;
  walklimb(
      root,
      [](void* item, void* user) {
        static_cast<std::vector<entry*>*>(user)->push_back(static_cast<entry*>(item));
      },
      &out, 0);
  return out;
}

// Checks every invariant of a limb tree: items set, children counts, all
// leaves at one depth, and the walk in order. Returns the first violation.
class tree_checker {
 public:
  // Checks the structure before walking, because the walk follows the same child links and relies
  // on them. The counters are reset here so one checker can serve several trees.
  testing::AssertionResult check(const LIMB* root) {
    leaf_depth_ = -1;
    limbs_ = 0;
    if (!check_limb(root, 0)) return testing::AssertionFailure() << problem_;
    const std::vector<entry*> items = walk(root);
    for (size_t i = 1; i < items.size(); ++i) {
      // Only a strictly greater predecessor is a violation; equal neighbours pass. The order among
      // equal items is tested elsewhere by comparing pointers.
      if (by_key(items[i - 1], items[i]) > 0) {
        return testing::AssertionFailure()
               << "walk out of order at " << i << ": " << items[i - 1]->key << " then " << items[i]->key;
      }
    }
    return testing::AssertionSuccess();
  }

 private:
  // Returns false so that a check can record its message and stop in one return statement.
  bool fail(const std::string& what) {
    problem_ = what;
    return false;
  }
  bool check_limb(const LIMB* limb, int depth) {
    // Covers an empty tree and the absent right child of a one-item limb.
    if (limb == nullptr) return true;
    // Counts over the whole check, not per path. The largest tree checked here holds 100,000
    // items, hence at most that many limbs, well below the limit.
    if (++limbs_ > 10'000'000) return fail("more limbs than any test builds (a cycle?)");
    if (limb->item1 == nullptr)
      return fail("limb without a first item at depth " + std::to_string(depth));
    const bool two = limb->item2 != nullptr;
    if (limb->left == nullptr) {
      if (limb->middle != nullptr || limb->right != nullptr) return fail("leaf with children");
      // The first leaf reached, the leftmost, sets the depth that the other leaves must match; -1
      // means no leaf has been seen yet.
      if (leaf_depth_ < 0) leaf_depth_ = depth;
      if (depth != leaf_depth_) {
        return fail("leaves at depths " + std::to_string(leaf_depth_) + " and " + std::to_string(depth));
      }
      return true;
    }
    if (limb->middle == nullptr) return fail("inner limb without a middle child");
    // Two items need a right child and one item must have none, so {20} with three children fails
    // just as {20,40} with two does.
    if (two != (limb->right != nullptr)) return fail("right child does not match the item count");
    // The && stops at the first failing subtree, so problem_ keeps the first violation found.
    return check_limb(limb->left, depth + 1) && check_limb(limb->middle, depth + 1) &&
           check_limb(limb->right, depth + 1);
  }
  int leaf_depth_ = -1;
  long limbs_ = 0;
  std::string problem_;
};

testing::AssertionResult valid_tree(const LIMB* root) { return tree_checker().check(root); }

std::vector<int> keys_of(const std::vector<entry*>& items) {
  std::vector<int> keys;
  for (const entry* e : items) keys.push_back(e->key);
  return keys;
}

// Owns the items and the tree of one test; inserts through limb_insert.
class LimbTree : public testing::Test {
 protected:
  // Frees limbs only. The entries belong to items_, which is destroyed after this body runs, so a
  // test using growlimb has to store each new root in root_.
  ~LimbTree() override { freelimb(root_, 0); }
  // Each entry has its own heap allocation, so the pointers held by the tree stay valid when
  // items_ grows.
  entry* make(int key) {
    items_.push_back(std::make_unique<entry>(entry{key, int(items_.size())}));
    return items_.back().get();
  }
  // A failed ASSERT leaves only this helper, and the calling test goes on. With check_each the
  // whole tree is checked after every insert, which makes the cost quadratic in the number of
  // keys.
  void insert_keys(const std::vector<int>& keys, bool check_each = false) {
    for (int k : keys) {
      ASSERT_EQ(limb_insert(&root_, make(k), by_key), 0);
      if (check_each) {
        ASSERT_TRUE(valid_tree(root_)) << "after inserting " << k;
      }
    }
  }
  std::vector<std::unique_ptr<entry>> items_;
  LIMB* root_ = nullptr;
};

TEST_F(LimbTree, FirstInsertReturnsAOneItemRootAndTheSecondNone) {
  LIMB* root = growlimb(make(5), nullptr, by_key);
  ASSERT_NE(root, nullptr);
  root_ = root;
  EXPECT_EQ(static_cast<entry*>(root->item1)->key, 5);
  EXPECT_EQ(root->item2, nullptr);
  // Here nullptr means that the root did not change: 3 fits into the same limb, before 5.
  EXPECT_EQ(growlimb(make(3), root, by_key), nullptr);
  EXPECT_EQ(keys_of({static_cast<entry*>(root->item1), static_cast<entry*>(root->item2)}),
            (std::vector<int>{3, 5}));
  EXPECT_TRUE(valid_tree(root));
}

TEST_F(LimbTree, GrowlimbReturnsTheNewRootWhenTheRootSplits) {
  LIMB* first = growlimb(make(1), nullptr, by_key);
  root_ = first;
  EXPECT_EQ(growlimb(make(2), root_, by_key), nullptr);
  // The leaf {1,2} is full, so adding 3 splits it: 1 stays, 2 moves up into a new root and 3 goes
  // into a new leaf.
  LIMB* split = growlimb(make(3), root_, by_key);
  ASSERT_NE(split, nullptr);
  // Without this the fixture would free just the old leaf and leak the other two limbs.
  root_ = split;
  EXPECT_EQ(static_cast<entry*>(split->item1)->key, 2);
  EXPECT_EQ(split->left, first);  // the old leaf keeps the lowest item
  EXPECT_EQ(keys_of(walk(root_)), (std::vector<int>{1, 2, 3}));
}

struct OrderCase {
  const char* name;
  std::vector<int> keys;
};

// Names the case in test listings.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

// Gives 1 to n in an order fixed by the seed, so a failure repeats with the same standard library.
std::vector<int> shuffled(int n, unsigned seed) {
  std::vector<int> v(n);
  std::iota(v.begin(), v.end(), 1);
  std::shuffle(v.begin(), v.end(), std::mt19937(seed));
  return v;
}

std::vector<int> ascending(int n) {
  std::vector<int> v(n);
  std::iota(v.begin(), v.end(), 1);
  return v;
}

std::vector<int> descending(int n) {
  std::vector<int> v = ascending(n);
  std::reverse(v.begin(), v.end());
  return v;
}

class LimbInsertOrder : public LimbTree, public testing::WithParamInterface<OrderCase> {};

TEST_P(LimbInsertOrder, WalksInOrderWithEveryInvariantAfterEachInsert) {
  const std::vector<int>& keys = GetParam().keys;
  insert_keys(keys, /*check_each=*/true);
  std::vector<int> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(keys_of(walk(root_)), sorted);
}

// Seven keys are enough to split the root twice. Ascending, the first five give {2,4} over 1, 3
// and 5; then 7 splits the leaf {5,6}, and the 6 moving up splits the root, leaving 4 over {2} and
// {6}.
INSTANTIATE_TEST_SUITE_P(Orders, LimbInsertOrder,
                         testing::Values(OrderCase{"Ascending7", ascending(7)},
                                         OrderCase{"Descending7", descending(7)},
                                         OrderCase{"Random7", shuffled(7, 1)},
                                         OrderCase{"Random7b", shuffled(7, 2)},
                                         OrderCase{"Ascending2000", ascending(2000)},
                                         OrderCase{"Descending2000", descending(2000)},
                                         OrderCase{"Random2000", shuffled(2000, 3)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LimbTree, WalkOf100000ItemsWithDuplicatesEqualsAStableSort) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> key(0, 999);  // about 100 copies of each key
  std::vector<entry*> inserted;
  for (int i = 0; i < 100000; ++i) {
    entry* e = make(key(rng));
    ASSERT_EQ(limb_insert(&root_, e, by_key), 0);
    inserted.push_back(e);
  }
  // A stable sort keeps equal keys in insertion order, as the tree must. The comparison below is
  // of pointers, so two swapped items with the same key would fail it.
  std::stable_sort(inserted.begin(), inserted.end(),
                   [](const entry* a, const entry* b) { return a->key < b->key; });
  EXPECT_EQ(walk(root_), inserted);
  EXPECT_TRUE(valid_tree(root_));
}

TEST_F(LimbTree, EqualItemsWalkInInsertionOrderAndFindMeetsTheRootsFirst) {
  std::vector<entry*> inserted;
  for (int i = 0; i < 1000; ++i) {
    inserted.push_back(make(7));
    ASSERT_EQ(limb_insert(&root_, inserted.back(), by_key), 0);
  }
  EXPECT_EQ(walk(root_), inserted);
  EXPECT_TRUE(valid_tree(root_));
  const entry key{7, -1};
  // The search compares the root's first item before going down, so with equal items it need not
  // return the earliest inserted. After three inserts, for example, the root holds the second.
  EXPECT_EQ(findleaf(&key, root_, by_key), root_->item1);
}

TEST_F(LimbTree, FindleafFindsPresentKeysOnlyAndNothingInAnEmptyTree) {
  const entry probe{4, -1};
  EXPECT_EQ(findleaf(&probe, nullptr, by_key), nullptr);
  std::vector<int> evens;
  for (int k = 0; k < 500; k += 2) evens.push_back(k);
  std::shuffle(evens.begin(), evens.end(), std::mt19937(9));
  insert_keys(evens);
  // The probes cover a key below the smallest, every gap between the even keys, and 499 and 500
  // above the largest, 498.
  for (int k = -1; k <= 500; ++k) {
    const entry key{k, -1};
    const void* found = findleaf(&key, root_, by_key);
    SCOPED_TRACE(k);
    if (k >= 0 && k < 500 && k % 2 == 0) {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(static_cast<const entry*>(found)->key, k);
    } else {
      EXPECT_EQ(found, nullptr);
    }
  }
}

TEST(LimbWalk, EmptyTreeNeverCallsTheVisitor) {
  int calls = 0;
  walklimb(
      nullptr, [](void*, void* user) { ++*static_cast<int*>(user); }, &calls, 0);
  EXPECT_EQ(calls, 0);
}

TEST(LimbWalk, AMillionItems) {
  std::vector<int> keys(1000000);
  std::iota(keys.begin(), keys.end(), 0);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
  LIMB* root = nullptr;
  // The tree points into keys, so the vector must not be resized while the tree is in use.
  for (int& k : keys) ASSERT_EQ(limb_insert(&root, &k, by_int), 0);
  struct tally {
    long count = 0;
    // Starts one below the smallest key, so the first item, 0, passes the same test as the rest.
    // Together with the count, this shows that each number from 0 to 999999 came exactly once.
    int last = -1;
    bool ordered = true;
  } t;
  walklimb(
      root,
      [](void* item, void* user) {
        tally& s = *static_cast<tally*>(user);
        const int k = *static_cast<int*>(item);
        s.ordered = s.ordered && k == s.last + 1;
        s.last = k;
        ++s.count;
      },
      &t, 0);
  EXPECT_EQ(t.count, 1000000);
  EXPECT_TRUE(t.ordered);
  freelimb(root, 0);
}

TEST(LimbFree, FreesItemsOnlyWhenAsked) {
  // Items on the stack: freeing them would be an invalid free that the
  // address sanitizer reports.
  int stack_items[50];
  LIMB* root = nullptr;
  // The ints are never set; only their addresses matter, since all_equal does not read them.
  for (int& i : stack_items) ASSERT_EQ(limb_insert(&root, &i, all_equal), 0);
  freelimb(root, 0);
  // Heap items: left unfreed, the leak checker reports them.
  root = nullptr;
  for (int i = 0; i < 50; ++i) {
    // The items come from malloc because freelimb releases them with std::free.
    ASSERT_EQ(limb_insert(&root, std::malloc(8), all_equal), 0);
  }
  freelimb(root, 1);
  freelimb(nullptr, 1);
}

// Which limb each split reuses. The tree {20,40} over three full leaves
// {10,15} {30,35} {50,55}; the new item splits one leaf and then the root.
// Limbs are named by the role they had before the insert: P the root, L M R
// its leaves; "+" is a limb made by the insert.
struct SplitCase {
  const char* name;
  int key;
  // Expected text from shape(): the limb's name, its keys in brackets, then its children in
  // parentheses from left to right.
  const char* shape;
};

// Names the case in test listings.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// In each case three limbs are new: a leaf, half of the old root, and the root. For key 5, L keeps
// 5, 15 gets a new leaf and 10 moves up; the root would then hold 10, 20 and 40, so 20 moves up
// again. P keeps the upper half, 40, when the split comes from the left, and the lower half, 20,
// in the other two cases.
const SplitCase kSplits[] = {
    {"FromLeft", 5, "+[20](+[10](L[5] +[15]) P[40](M[30 35] R[50 55]))"},
    {"FromMiddle", 33, "+[33](P[20](L[10 15] M[30]) +[40](+[35] R[50 55]))"},
    {"FromRight", 57, "+[40](P[20](L[10 15] M[30 35]) +[55](R[50] +[57]))"},
};

class LimbSplit : public LimbTree, public testing::WithParamInterface<SplitCase> {
 protected:
  // Recognises old limbs by address, so names_ must be filled before the insert under test; a limb
  // not found there is shown as "+".
  std::string shape(const LIMB* limb) {
    if (limb == nullptr) return "";
    auto name = names_.find(limb);
    std::string out = name != names_.end() ? name->second : "+";
    out += "[" + std::to_string(static_cast<entry*>(limb->item1)->key);
    if (limb->item2 != nullptr) out += " " + std::to_string(static_cast<entry*>(limb->item2)->key);
    out += "]";
    if (limb->left != nullptr) {
      out += "(" + shape(limb->left) + " " + shape(limb->middle);
      if (limb->right != nullptr) out += " " + shape(limb->right);
      out += ")";
    }
    return out;
  }
  std::map<const LIMB*, std::string> names_;
};

TEST_P(LimbSplit, ReusesTheLimbsOfTheSplitRule) {
  // The first five keys build {20,40} over 10, 30 and 50; the last three fill the leaves, so that
  // any further key must split a leaf and the root.
  insert_keys({10, 20, 30, 40, 50, 15, 35, 55});
  names_ = {{root_, "P"}, {root_->left, "L"}, {root_->middle, "M"}, {root_->right, "R"}};
  ASSERT_EQ(shape(root_), "P[20 40](L[10 15] M[30 35] R[50 55])");
  insert_keys({GetParam().key});
  EXPECT_EQ(shape(root_), GetParam().shape);
  EXPECT_TRUE(valid_tree(root_));
}

INSTANTIATE_TEST_SUITE_P(Splits, LimbSplit, testing::ValuesIn(kSplits),
                         [](const auto& info) { return std::string(info.param.name); });

// Allocation failures: the handler is replaced by a counter so the log stays
// quiet, and put back afterwards.
class LimbAllocFailure : public LimbTree {
 protected:
  LimbAllocFailure() { set_limb_alloc_failure_handler(&count_failure); }
  // Runs even when an ASSERT ends a test early, so neither a pending fault nor the counting
  // handler reaches later tests.
  ~LimbAllocFailure() override {
    platform::fault_clear_all();
    set_limb_alloc_failure_handler(&limb_log_alloc_failure);
  }
  static void count_failure(std::size_t requested) {
    ++failures;
    last_request = requested;
  }
  // Static because the handler receives no user pointer. The value outlasts a single test, so
  // loops set it back to 0 before each new fault.
  static inline int failures = 0;
  static inline std::size_t last_request = 0;
};

// Every run inserts the same 150 keys, so allocation N falls at the same point each time. With
// only 41 possible keys many are duplicates, which tests the order of equal items after a failure
// too.
TEST_F(LimbAllocFailure, EveryNthAllocationLeavesAValidTreeOfTheItemsInserted) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> key(0, 40);
  std::vector<int> keys(150);
  for (int& k : keys) k = key(rng);
  // Fail the 1st allocation of the run, then the 2nd, and so on until a run
  // makes fewer allocations than N and so meets no failure.
  for (int nth = 1;; ++nth) {
    ASSERT_LT(nth, 10000) << "the runs never ended without a failure";
    SCOPED_TRACE("failing allocation " + std::to_string(nth));
    freelimb(root_, 0);
    root_ = nullptr;
    failures = 0;
    std::vector<entry*> kept;
    // Lives for one pass of the outer loop, so the next pass arms a fresh fault with its own
    // count.
    platform::scoped_fault fault(platform::sys_op::alloc, nth);
    for (int k : keys) {
      entry* e = make(k);
      const std::vector<entry*> before = walk(root_);
      LIMB* const root_before = root_;
      if (limb_insert(&root_, e, by_key) == 0) {
        kept.push_back(e);
      } else {
        // A failed insert must leave the same root limb as well as the same items. The run then
        // goes on, which shows that the tree still accepts inserts.
        EXPECT_EQ(root_, root_before);
        EXPECT_EQ(walk(root_), before);
      }
      ASSERT_TRUE(valid_tree(root_));
    }
    // Each rejected item must match one handler call: 149 kept out of 150 means one failure.
    EXPECT_EQ(int(keys.size() - kept.size()), failures);
    EXPECT_LE(failures, 1);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const entry* a, const entry* b) { return a->key < b->key; });
    EXPECT_EQ(walk(root_), kept);
    if (failures == 0) break;
  }
}

TEST_F(LimbAllocFailure, GrowlimbDropsTheItemAndKeepsTheTree) {
  insert_keys({10, 20, 30, 40, 50, 15, 35, 55});  // a split of a leaf and the root needs 3 limbs
  const std::vector<entry*> before = walk(root_);
  for (int nth = 1; nth <= 3; ++nth) {
    SCOPED_TRACE(nth);
    failures = 0;
    platform::scoped_fault fault(platform::sys_op::alloc, nth);
    // growlimb also returns nullptr when an insert succeeds without a root split, so the failure
    // count is what proves the allocation failed.
    EXPECT_EQ(growlimb(make(33), root_, by_key), nullptr);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(last_request, sizeof(LIMB));
    EXPECT_EQ(walk(root_), before);
  }
  failures = 0;
  // The last fault ended with the loop, so the same insert now gets its three limbs. The single 33
  // in the walk below shows that the failed attempts left nothing behind.
  LIMB* grown = growlimb(make(33), root_, by_key);
  ASSERT_NE(grown, nullptr);
  root_ = grown;
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(keys_of(walk(root_)), (std::vector<int>{10, 15, 20, 30, 33, 35, 40, 50, 55}));
}

TEST_F(LimbAllocFailure, FirstLimbOfAnEmptyTree) {
  platform::scoped_fault fault(platform::sys_op::alloc, 1);
  EXPECT_EQ(limb_insert(&root_, make(1), by_key), -1);
  EXPECT_EQ(root_, nullptr);
  EXPECT_EQ(failures, 1);
}

TEST_F(LimbAllocFailure, DefaultHandlerLogsTheRequestFromTheThreadsMessageBuffer) {
  nuvtest::temp_dir dir;
  const std::string log = dir.file("limb.log");
  NUVLogInit(log.c_str(), "", 0);
  // Replaces the counter that the fixture's constructor installed.
  set_limb_alloc_failure_handler(&limb_log_alloc_failure);
  {
    platform::scoped_fault fault(platform::sys_op::alloc, 1);
    EXPECT_EQ(newlimb(), nullptr);
  }
  // The 40 is the size of a limb, five pointers of 8 bytes, so this text assumes a 64-bit build.
  // The null detail adds no line.
  EXPECT_EQ(nuvtest::read_file(log), "*** ERROR -1 *** SIMALAR_MALLOC(Limb) ***\nmem_request=40\n");
  EXPECT_STREQ(thread_common_context().message, "mem_request=40");
  NUVLogInit("", "", 0);
}

TEST_F(LimbAllocFailure, NoHandlerFailsSilently) {
  nuvtest::temp_dir dir;
  const std::string log = dir.file("quiet.log");
  NUVLogInit(log.c_str(), "", 0);
  // newlimb must still return nullptr when there is no handler to call; the fixture's destructor
  // puts the default one back.
  set_limb_alloc_failure_handler(nullptr);
  {
    platform::scoped_fault fault(platform::sys_op::alloc, 1);
    EXPECT_EQ(newlimb(), nullptr);
  }
  EXPECT_EQ(nuvtest::read_file(log), "");
  NUVLogInit("", "", 0);
}

TEST(Limb, NewLimbIsEmpty) {
  LIMB* limb = newlimb();
  ASSERT_NE(limb, nullptr);
  EXPECT_EQ(limb->item1, nullptr);
  EXPECT_EQ(limb->item2, nullptr);
  EXPECT_EQ(limb->left, nullptr);
  EXPECT_EQ(limb->middle, nullptr);
  EXPECT_EQ(limb->right, nullptr);
  // A lone limb comes straight from the heap, so std::free releases it without freelimb.
  std::free(limb);
}

}  // namespace
