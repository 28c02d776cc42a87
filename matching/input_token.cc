/*
 * Bounded lists of token indices: appending, membership, order-keeping removal, and cutting the
 * lists back to a last delivery token.
 */
#include "matching/input_token.h"

bool delivery_token_lists::add(token_list& list, int token) {
  if (list.count >= TOKEN_LIST_SIZE) {
    ++dropped;
    return false;
  }
  list.tokens[list.count++] = static_cast<std::int8_t>(token);
  return true;
}

bool token_list_has(const token_list& list, int token) {
  for (int i = 0; i < list.count; ++i) {
    if (list.tokens[i] == token) return true;
  }
  return false;
}

void token_list_remove(token_list& list, int token) {
  int kept = 0;
  for (int i = 0; i < list.count; ++i) {
    // Compacts in place: kept never passes i, so no unread entry is overwritten, and duplicates of
    // token go too.
    if (list.tokens[i] != token) list.tokens[kept++] = list.tokens[i];
  }
  list.count = static_cast<std::uint8_t>(kept);
}

namespace {
// Looks at the end only, so the indices must ascend: {1, 4, 7} with delivery_last 4 becomes {1,
// 4}.
void trim(token_list& list, int delivery_last) {
  while (list.count > 0 && list.tokens[list.count - 1] > delivery_last) --list.count;
}
}  // namespace

void trim_token_lists(delivery_token_lists& lists, int delivery_last) {
  trim(lists.number_marker, delivery_last);
  trim(lists.hash, delivery_last);
  trim(lists.street_word, delivery_last);
  trim(lists.unit, delivery_last);
  trim(lists.name_word, delivery_last);
  trim(lists.number, delivery_last);
}
