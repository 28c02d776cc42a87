// The message and note buffers: caller-owned text buffers that the library
// writes results, notes and errors into, never past their capacity.
//
// A buffer is registered with a size and a pointer; size 0 unregisters it,
// and an unregistered buffer takes nothing.
#pragma once

struct nuv_buffer {
  char* start = nullptr;
  char* pos = nullptr;
  int capacity = 0;  // 0 = not registered
  int used = 0;
};

// Registers `buffer` of `size` bytes (emptying it), or unregisters with size
// 0 (or a null buffer).
void set_nuv_buffer(nuv_buffer& target, int size, char* buffer);

// Bounded formatted append. Does nothing when the buffer is not registered
// (returns nullptr). A prefix of exactly "^" empties the buffer first; any
// other non-empty prefix is appended first. The format knows %s (null
// appends nothing), %d, %ld and %c (a zero character appends nothing); any
// other % sequence is copied as text and logged as "POSSIBLE NEW FORMAT".
// Returns the buffer's start, or nullptr when the text had to be cut at the
// capacity. The buffer is always NUL-terminated.
char* nuv_print(nuv_buffer& target, const char* prefix, const char* format, ...);
