// The limb tree: the system's ordered container, a 2-3 tree of pointers to
// items that the caller owns, ordered by a comparison that the caller
// supplies.
//
// A tree is a pointer to its root limb; an empty tree is nullptr. In every
// limb of a tree:
//   - item1 is set; item2 is set when the limb holds two items.
//   - A leaf has no children. An inner limb with one item has exactly left
//     and middle; with two items left, middle and right. All leaves are at
//     the same depth.
//   - The left subtree goes before item1, the middle subtree between item1
//     and item2, the right subtree after item2, in the caller's order. An
//     item equal to items already present goes after them, so a walk gives
//     equal items in the order they were inserted.
//
// The tree never copies, compares or frees an item except through the
// caller's functions or freelimb(root, 1).
//
// Thread-safety: a tree belongs to the code that built it and has no lock;
// different trees may be used on different threads at once. The
// allocation-failure handler is set once, before threads start.
#pragma once

#include <cstddef>

// One node of a limb tree.
struct LIMB {
  void* item1;   // first item, always set in a tree
  void* item2;   // second item, null when the limb holds one
  LIMB* left;    // child before item1
  LIMB* middle;  // child between item1 and item2 (after item1 when alone)
  LIMB* right;   // child after item2, null when the limb holds one item
};

// The caller's order: negative when `key` goes before `item`, 0 when equal,
// positive when after. `key` is the new item or the search key; `item` an
// item of the tree.
using limb_compare = int (*)(const void* key, const void* item);

// Called by a walk with each item and the walk's user pointer.
using limb_visit = void (*)(void* item, void* user);

// Called when the heap refuses a limb, with the size requested. The calling
// deliverable decides what a failure does (see set_limb_alloc_failure_handler).
using limb_alloc_failure_handler = void (*)(std::size_t requested);

// A new limb with all five fields null, or nullptr when the heap refuses it
// (after calling the allocation-failure handler). Freed with std::free or by
// freelimb. Fails on demand through platform fault injection (sys_op::alloc).
LIMB* newlimb();

// Where the new limbs of an insert come from. The heap by default; the
// engine's per-address trees take theirs from fixed pools of the thread.
// take(pool) gives a limb with all fields null, or nullptr when there is
// none; give_back(pool, limb) returns a limb the tree does not use: a spare
// the insert took and did not need (in the reverse order of taking), or a
// carrier limb that an insert absorbed.
struct limb_source {
  LIMB* (*take)(void* pool);
  void (*give_back)(void* pool, LIMB* limb);
  void* pool;
};

// As limb_insert, with the limbs taken from `source`.
[[nodiscard]] int limb_insert_from(LIMB** root, void* item, limb_compare cmp, const limb_source& source);

// Inserts `item` into the tree at *root, after any equal items. Returns 0
// with *root updated when the root changed, or -1 when a limb could not be
// allocated (or the tree is deeper than any sound tree can be): the tree and
// *root are then exactly as before and the item is not in it. Every limb the
// insert needs is allocated before the tree is touched.
[[nodiscard]] int limb_insert(LIMB** root, void* item, limb_compare cmp);

// The classic form of limb_insert: returns the new root when the tree was
// empty or its root split, else nullptr; the caller replaces its root with a
// non-null result. When a limb cannot be allocated the item is not inserted,
// the tree stays valid and unchanged, and nullptr is returned (the failure
// is visible only through the allocation-failure handler).
LIMB* growlimb(void* item, LIMB* root, limb_compare cmp);

// The first item on the search path that compares equal to `key`, or nullptr
// (also for an empty tree).
void* findleaf(const void* key, const LIMB* root, limb_compare cmp);

// Frees every limb of the tree, children before their limb in the order
// right, middle, left. When free_items is non-zero it also frees both items
// of every limb with std::free. root may be nullptr.
void freelimb(LIMB* root, int free_items);

// Calls visit(item, user) for every item in order: left subtree, item1,
// middle subtree, item2, right subtree. Callers pass depth 0; the walk
// raises it by one per level and no visitor sees it. Recursion depth is the
// tree's height (about 20 for a million items).
void walklimb(const LIMB* root, limb_visit visit, void* user, int depth);

// Sets what a failed limb allocation does, for the whole process; nullptr
// fails silently. The default, limb_log_alloc_failure, is the engine's.
// Programs that must stop on the failure install a handler of their own that
// reports and exits through the program's exit path.
void set_limb_alloc_failure_handler(limb_alloc_failure_handler handler);

// The default handler: writes "mem_request=%ld" with the size into the
// calling thread's message buffer and logs it with
// NUVLogErr(-1, "SIMALAR_MALLOC(Limb)", text, nullptr).
void limb_log_alloc_failure(std::size_t requested);
