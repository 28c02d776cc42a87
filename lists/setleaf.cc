/*
 * Searches first and inserts only on a miss, as the caller's own pointer or a malloc copy; a copy
 * the tree refuses is freed.
 */
#include "lists/setleaf.h"

#include <cstdlib>
#include <cstring>

void* setleaf(const void* key, std::size_t size, LIMB** root, limb_compare cmp) {
  if (void* found = findleaf(key, *root, cmp)) return found;
  void* item = const_cast<void*>(key);
  if (size > 0) {
    item = std::malloc(size);
    if (item == nullptr) return nullptr;
    std::memcpy(item, key, size);
  }
  if (limb_insert(root, item, cmp) != 0) {
    if (size > 0) std::free(item);
    return nullptr;
  }
  return item;
}
