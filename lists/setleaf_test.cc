/*
 * Tests the find-or-insert on a tree of ints: copied items, items stored by pointer, and a refused
 * allocation. Each test frees its tree with the flag that matches how its items were stored.
 */
#include "lists/setleaf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/fault.h"

namespace {

// Gives 1, 0 or -1 by comparison, since a - b could overflow.
int compare_ints(const void* key, const void* item) {
  const int a = *static_cast<const int*>(key), b = *static_cast<const int*>(item);
  return (a > b) - (a < b);
}

// Counts by passing n through walklimb's user pointer, because the lambda captures nothing.
int count_items(const LIMB* root) {
  int n = 0;
  walklimb(
      root, [](void*, void* user) { ++*static_cast<int*>(user); }, &n, 0);
  return n;
}

TEST(Setleaf, FindsOrInsertsCopies) {
  LIMB* root = nullptr;
  const int keys[] = {3, 1, 2, 2};
  void* got[4] = {};
  for (int i = 0; i < 4; ++i) {
    got[i] = setleaf(&keys[i], sizeof(int), &root, compare_ints);
    ASSERT_NE(got[i], nullptr);
    EXPECT_NE(got[i], &keys[i]);
    EXPECT_EQ(*static_cast<int*>(got[i]), keys[i]);
  }
  EXPECT_EQ(got[3], got[2]);  // the fourth call finds the third's item
  EXPECT_EQ(count_items(root), 3);
  freelimb(root, 1);
}

TEST(Setleaf, SizeZeroStoresTheCallersPointer) {
  LIMB* root = nullptr;
  int key = 7;
  EXPECT_EQ(setleaf(&key, 0, &root, compare_ints), &key);
  EXPECT_NE(root, nullptr);  // the first insertion sets the root
  // The item is the local key, so only the limbs may be freed.
  freelimb(root, 0);
}

TEST(Setleaf, FailedLimbLeavesTheTreeUnchanged) {
  LIMB* root = nullptr;
  const int keys[] = {1, 2, 3};
  ASSERT_NE(setleaf(&keys[0], sizeof(int), &root, compare_ints), nullptr);
  ASSERT_NE(setleaf(&keys[1], sizeof(int), &root, compare_ints), nullptr);
  LIMB* const before = root;
  {
    // The third item splits the full root: its new limbs are refused.
    platform::scoped_fault refuse(platform::sys_op::alloc, 1, ENOMEM, 8);
    // The failure handler is taken out while the allocation is refused, then
    // limb_log_alloc_failure is set again.
    set_limb_alloc_failure_handler(nullptr);
    EXPECT_EQ(setleaf(&keys[2], sizeof(int), &root, compare_ints), nullptr);
    set_limb_alloc_failure_handler(limb_log_alloc_failure);
  }
  EXPECT_EQ(root, before);
  EXPECT_EQ(count_items(root), 2);
  freelimb(root, 1);
}

}  // namespace
