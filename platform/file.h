// Files through the platform layer, so that tests can fail an open.
#pragma once

#include <cstdio>

namespace platform {

// fopen() with fault injection (sys_op::open). Returns nullptr with errno
// set on failure. The caller owns the stream and closes it with fclose().
std::FILE* open_file(const char* path, const char* mode) noexcept;

}  // namespace platform
