// Positioned reads of an open file.
//
// A positioned read names its own offset and never moves the descriptor's
// file position, so several threads may read one descriptor at once
// without sharing a position.
//
// Thread-safety: every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Reads up to n bytes at offset into buf, retrying after interrupts and
// after partial reads until n bytes are read or the file ends. Returns the
// number of bytes read (fewer than n only at the end of the file, 0 at or
// past it), or -1 with errno set (EINVAL for a negative offset). Fault
// injection: sys_op::read fails the call before any byte is read.
int64_t pread_full(int fd, void* buf, std::size_t n, int64_t offset) noexcept;

// The size in bytes of the open file, or -1 with errno set.
int64_t file_size(int fd) noexcept;

}  // namespace platform
