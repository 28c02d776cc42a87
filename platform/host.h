// The computer's own host name.
#pragma once

#include <cstddef>

namespace platform {

// Writes the host name, cut to cap - 1 characters and NUL-terminated, into
// out. Returns false (out empty) when the system does not give one.
// REQUIRES: cap >= 1.
bool host_name(char* out, std::size_t cap) noexcept;

}  // namespace platform
