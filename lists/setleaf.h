// Find-or-insert on a limb tree (common/limb.h).
#pragma once

#include <cstddef>

#include "common/limb.h"

// The item of the tree at *root that compares equal to key; when there is
// none, inserts key itself (size 0: the caller keeps it alive) or a new
// heap copy of its first `size` bytes (freed with the tree, freelimb(root, 1))
// and returns that. *root is updated when the tree gets a new root. Returns
// nullptr when the copy or a limb cannot be allocated; the tree is then
// unchanged and nothing is leaked.
void* setleaf(const void* key, std::size_t size, LIMB** root, limb_compare cmp);
