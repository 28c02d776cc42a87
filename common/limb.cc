#include "common/limb.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "common/log.h"
#include "common/thread_context.h"
#include "platform/fault.h"

namespace {

// A tree of height 64 would hold at least 2^64 - 1 items, so the search path
// of any real tree fits.
constexpr int kMaxHeight = 64;

enum class way : unsigned char { left, middle, right };

struct path_step {
  LIMB* limb;
  way to;  // the child the item goes into, or its place in a leaf
};

std::atomic<limb_alloc_failure_handler> failure_handler{&limb_log_alloc_failure};

// Equal items go to the right of those present.
way choose_way(const LIMB* limb, const void* item, limb_compare cmp) {
  if (cmp(item, limb->item1) < 0) return way::left;
  if (limb->item2 == nullptr) return way::middle;
  return cmp(item, limb->item2) < 0 ? way::middle : way::right;
}

LIMB* child(const LIMB* limb, way to) {
  switch (to) {
    case way::left:
      return limb->left;
    case way::middle:
      return limb->middle;
    case way::right:
      return limb->right;
  }
  return nullptr;
}

bool is_full(const LIMB* limb) { return limb->item2 != nullptr; }

// Limbs taken before an insert changes anything, so a refused limb leaves
// the tree as it was. Unused limbs go back to their source.
class spare_limbs {
 public:
  explicit spare_limbs(const limb_source& source) : source_(source) {}
  spare_limbs(const spare_limbs&) = delete;
  spare_limbs& operator=(const spare_limbs&) = delete;
  ~spare_limbs() {
    while (count_ > 0) source_.give_back(source_.pool, limbs_[--count_]);
  }
  // False when the source refuses one; those already taken go back in the
  // destructor.
  bool reserve(int n) {
    for (; n > 0; --n) {
      LIMB* limb = source_.take(source_.pool);
      if (limb == nullptr) return false;
      limbs_[count_++] = limb;
    }
    return true;
  }
  LIMB* take() { return limbs_[--count_]; }
  // Hands a limb the tree no longer uses (an absorbed carrier) to its source.
  void release(LIMB* limb) { source_.give_back(source_.pool, limb); }

 private:
  const limb_source& source_;
  LIMB* limbs_[kMaxHeight + 1] = {};
  int count_ = 0;
};

LIMB* take_from_heap(void*) { return newlimb(); }
void give_back_to_heap(void*, LIMB* limb) { std::free(limb); }
constexpr limb_source kHeap{&take_from_heap, &give_back_to_heap, nullptr};

// New limbs the insert along `path` (root first, leaf last) will take: none
// when the leaf has room; else two for the leaf's split (its upper half and
// the carrier) and one more for each full limb above it that splits in turn.
int limbs_needed(const path_step* path, int depth) {
  if (!is_full(path[depth - 1].limb)) return 0;
  int needed = 2;
  for (int i = depth - 2; i >= 0 && is_full(path[i].limb); --i) ++needed;
  return needed;
}

// Puts `item` into the leaf. Returns nullptr when it fits, else the carrier
// of the split: the middle of the three items, with the leaf (keeping the
// lowest) as left and a new limb (the highest) as middle child.
LIMB* place_in_leaf(const path_step& at, void* item, spare_limbs& spares) {
  LIMB* leaf = at.limb;
  if (!is_full(leaf)) {
    if (at.to == way::left) {
      leaf->item2 = leaf->item1;
      leaf->item1 = item;
    } else {
      leaf->item2 = item;
    }
    return nullptr;
  }
  void* low = leaf->item1;
  void* mid = leaf->item2;
  void* high = item;
  if (at.to == way::left) {
    low = item;
    mid = leaf->item1;
    high = leaf->item2;
  } else if (at.to == way::middle) {
    mid = item;
    high = leaf->item2;
  }
  LIMB* upper = spares.take();
  upper->item1 = high;
  leaf->item1 = low;
  leaf->item2 = nullptr;
  LIMB* carrier = spares.take();
  carrier->item1 = mid;
  carrier->left = leaf;
  carrier->middle = upper;
  return carrier;
}

// Takes the carrier {k, A, B} that rose from the child `at.to` of an inner
// limb. Returns nullptr when the limb absorbs it, else the carrier of the
// limb's split. Which limb is reused in each case decides the shape of the
// tree, and with it which equal item a search meets first.
LIMB* take_carrier(const path_step& at, LIMB* carrier, spare_limbs& spares) {
  LIMB* limb = at.limb;
  void* k = carrier->item1;
  LIMB* a = carrier->left;
  LIMB* b = carrier->middle;
  if (!is_full(limb)) {
    if (at.to == way::left) {
      limb->item2 = limb->item1;
      limb->item1 = k;
      limb->right = limb->middle;
      limb->left = a;
      limb->middle = b;
    } else {
      limb->item2 = k;
      limb->middle = a;
      limb->right = b;
    }
    spares.release(carrier);
    return nullptr;
  }
  switch (at.to) {
    case way::left: {
      // {a} rises; this limb keeps {b} with its middle and right children.
      LIMB* up = spares.take();
      up->item1 = limb->item1;
      up->left = carrier;
      up->middle = limb;
      limb->item1 = limb->item2;
      limb->item2 = nullptr;
      limb->left = limb->middle;
      limb->middle = limb->right;
      limb->right = nullptr;
      return up;
    }
    case way::middle: {
      // k rises in the carrier itself; this limb keeps {a}, a new limb takes {b}.
      LIMB* upper = spares.take();
      upper->item1 = limb->item2;
      upper->left = b;
      upper->middle = limb->right;
      limb->item2 = nullptr;
      limb->middle = a;
      limb->right = nullptr;
      carrier->left = limb;
      carrier->middle = upper;
      return carrier;
    }
    case way::right: {
      // {b} rises; this limb keeps {a} with its left and middle children.
      LIMB* up = spares.take();
      up->item1 = limb->item2;
      up->left = limb;
      up->middle = carrier;
      limb->item2 = nullptr;
      limb->right = nullptr;
      return up;
    }
  }
  return nullptr;
}

}  // namespace

LIMB* newlimb() {
  LIMB* limb = nullptr;
  if (!platform::fault_fires(platform::sys_op::alloc)) {
    limb = static_cast<LIMB*>(std::calloc(1, sizeof(LIMB)));
  }
  if (limb == nullptr) {
    const limb_alloc_failure_handler handler = failure_handler.load(std::memory_order_relaxed);
    if (handler != nullptr) handler(sizeof(LIMB));
  }
  return limb;
}

int limb_insert_from(LIMB** root, void* item, limb_compare cmp, const limb_source& source) {
  if (*root == nullptr) {
    LIMB* limb = source.take(source.pool);
    if (limb == nullptr) return -1;
    limb->item1 = item;
    *root = limb;
    return 0;
  }
  path_step path[kMaxHeight];
  int depth = 0;
  for (LIMB* limb = *root; limb != nullptr; limb = child(limb, path[depth - 1].to)) {
    if (depth == kMaxHeight) return -1;  // only a damaged tree is this deep
    path[depth++] = {limb, choose_way(limb, item, cmp)};
  }
  spare_limbs spares(source);
  if (!spares.reserve(limbs_needed(path, depth))) return -1;
  LIMB* carrier = place_in_leaf(path[depth - 1], item, spares);
  for (int i = depth - 2; i >= 0 && carrier != nullptr; --i) {
    carrier = take_carrier(path[i], carrier, spares);
  }
  if (carrier != nullptr) *root = carrier;
  return 0;
}

int limb_insert(LIMB** root, void* item, limb_compare cmp) { return limb_insert_from(root, item, cmp, kHeap); }

LIMB* growlimb(void* item, LIMB* root, limb_compare cmp) {
  LIMB* tree = root;
  if (limb_insert(&tree, item, cmp) != 0) return nullptr;
  return tree != root ? tree : nullptr;
}

void* findleaf(const void* key, const LIMB* root, limb_compare cmp) {
  for (const LIMB* limb = root; limb != nullptr;) {
    const int first = cmp(key, limb->item1);
    if (first == 0) return limb->item1;
    if (first < 0) {
      limb = limb->left;
    } else if (limb->item2 == nullptr) {
      limb = limb->middle;
    } else {
      const int second = cmp(key, limb->item2);
      if (second == 0) return limb->item2;
      limb = second < 0 ? limb->middle : limb->right;
    }
  }
  return nullptr;
}

void freelimb(LIMB* root, int free_items) {
  if (root == nullptr) return;
  freelimb(root->right, free_items);
  freelimb(root->middle, free_items);
  freelimb(root->left, free_items);
  if (free_items != 0) {
    std::free(root->item1);
    std::free(root->item2);
  }
  std::free(root);
}

void walklimb(const LIMB* root, limb_visit visit, void* user, int depth) {
  if (root == nullptr) return;
  walklimb(root->left, visit, user, depth + 1);
  visit(root->item1, user);
  walklimb(root->middle, visit, user, depth + 1);
  if (root->item2 != nullptr) visit(root->item2, user);
  walklimb(root->right, visit, user, depth + 1);
}

void set_limb_alloc_failure_handler(limb_alloc_failure_handler handler) {
  failure_handler.store(handler, std::memory_order_relaxed);
}

void limb_log_alloc_failure(std::size_t requested) {
  char* text = thread_common_context().message;
  std::snprintf(text, common_thread_context::kMessageSize, "mem_request=%ld",
                static_cast<long>(requested));
  NUVLogErr(-1, "SIMALAR_MALLOC(Limb)", text, nullptr);
}
