// The three note pools of a thread: rotating space for per-candidate texts.
//
// In diagnostic mode the engine keeps one text per candidate (its scoring
// notes) in a pool of the thread; the pools restart at each address. A slot
// is handed out with its capacity: the space left in its pool, so a text
// written within the capacity never overruns the pool or a later slot.
//
//   pool  area bytes  overflow bytes
//   1     65,536      2,048
//   2     65,536      2,048
//   3     32,768      768
//
// When more than 50 slots were handed out and fewer than 2,048 bytes of
// the area remain (or the area is full), the next slot is the overflow
// buffer. It is handed out once per restart, so no two candidates share a
// slot that holds text; every slot after it is a one-byte slot that holds
// only the empty text.
//
// The pools live in the calling thread's context (common/thread_context.h);
// the functions below work on the calling thread's pools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A writable text of at most capacity - 1 characters and its NUL. The slot
// stays the caller's until its pool restarts.
struct note_slot {
  char* text;
  std::size_t capacity;  // at least 1
};

struct note_pool_state {
  std::uint32_t cursor;  // offset of the current slot in the area
  std::uint16_t count;   // slots handed out since the restart (saturates)
  bool overflow;         // the overflow buffer was handed out
};

template <std::size_t AreaSize, std::size_t OverflowSize>
struct note_pool {
  static_assert(AreaSize > 2048 && OverflowSize > 0);
  note_pool_state state;
  char area[AreaSize];
  char overflow[OverflowSize];
  char spent[1];  // the slot handed out after the overflow buffer
};

struct note_pools {
  note_pool<65536, 2048> pool1;
  note_pool<65536, 2048> pool2;
  note_pool<32768, 768> pool3;
};

// A slot of pool 1, 2 or 3 of the calling thread. With reset the pool
// restarts and its first slot is returned. Never fails; the slot is empty.
note_slot note_pool1(bool reset) noexcept;
note_slot note_pool2(bool reset) noexcept;
note_slot note_pool3(bool reset) noexcept;

// Copies text into the slot, cut to its capacity. Returns the slot's text.
char* note_slot_set(note_slot slot, std::string_view text) noexcept;
