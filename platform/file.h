// Files through the platform layer, so that tests can fail an open, a
// write or a removal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform {

// fopen() with fault injection (sys_op::open). Returns nullptr with errno
// set on failure. The caller owns the stream and closes it with fclose()
// or close_stream().
std::FILE* open_file(const char* path, const char* mode) noexcept;

// A new file (or one emptied) for writing that only its owner may read or
// write (mode 0600 whatever the umask), as a stream; fault injection as
// open_file. Returns nullptr with errno set on failure.
std::FILE* create_private_file(const char* path) noexcept;

// Writes all n bytes (fault injection: sys_op::write). Returns true, or
// false with errno (a full disk, a failed device).
[[nodiscard]] bool write_stream(std::FILE* f, const void* data, std::size_t n) noexcept;

// Flushes and closes f (fault injection of the flush: sys_op::write). The
// stream is closed either way. Returns true, or false with errno when
// buffered bytes could not be written or the close failed.
[[nodiscard]] bool close_stream(std::FILE* f) noexcept;

// remove() with fault injection (sys_op::remove). Returns true when the
// file is gone, or false with errno (ENOENT when there was none).
[[nodiscard]] bool remove_file(const char* path) noexcept;

// rename() with fault injection (sys_op::rename): puts `from` in place as
// `to` in one step, replacing a file of that name. Returns true, or false
// with errno.
[[nodiscard]] bool rename_file(const char* from, const char* to) noexcept;

// The bytes that an unprivileged writer may still use on the file system
// holding `path` (statvfs). Returns true, or false with errno.
[[nodiscard]] bool free_space(const char* path, std::uint64_t* bytes) noexcept;

}  // namespace platform
