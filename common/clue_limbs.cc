// The clue set's ranking tree takes its limbs from the thread's fixed limb
// pool, never freed one by one (an absorbed carrier's limb stays taken until
// clue_reset).
#include "common/clue_set.h"

namespace {

LIMB* take_from_pool(void*) { return clue_newlimb(); }

// Unused spares come back in the reverse order of taking, so the last one
// taken returns to the pool; any other (an absorbed carrier) stays taken
// until clue_reset.
void give_back_to_pool(void*, LIMB* limb) {
  clue_pools* pools = clue_thread_pools();
  if (pools != nullptr && pools->limbs_taken > 0 && limb == &pools->limbs[pools->limbs_taken - 1]) {
    --pools->limbs_taken;
  }
}

constexpr limb_source kCluePool{&take_from_pool, &give_back_to_pool, nullptr};

}  // namespace

LIMB* clue_newlimb() {
  clue_pools* pools = clue_thread_pools();
  if (pools == nullptr || pools->limbs_taken >= CLUE_LIMB_POOL_SIZE) return nullptr;
  LIMB* limb = &pools->limbs[pools->limbs_taken++];
  *limb = LIMB{};
  return limb;
}

int clue_limb_insert(LIMB** root, void* item, limb_compare cmp) {
  return limb_insert_from(root, item, cmp, kCluePool);
}

LIMB* clue_growlimb(void* item, LIMB* root, limb_compare cmp) {
  LIMB* tree = root;
  if (clue_limb_insert(&tree, item, cmp) != 0) return nullptr;
  return tree != root ? tree : nullptr;
}
