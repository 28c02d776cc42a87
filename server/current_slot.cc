/*
 * Keeps each thread's slot pointer and the engine's match_slot binding in step through one setter.
 */
#include "matching/thread_record.h"
#include "server/conn_slot.h"

namespace {
thread_local conn_slot* current = nullptr;
}  // namespace

conn_slot* current_slot() { return current; }

void set_current_slot(conn_slot* slot) {
  current = slot;
  (void)bind_match_slot(slot != nullptr ? slot->match.get() : nullptr);
}
