/*
 * Reads the host name into a local buffer and copies out what fits.
 */
#include "platform/host.h"

#include <unistd.h>

#include <climits>
#include <cstring>

namespace platform {

bool host_name(char* out, std::size_t cap) noexcept {
  char name[HOST_NAME_MAX + 1];
  out[0] = '\0';
  if (gethostname(name, sizeof name) != 0) return false;
  // A name that was cut may come without its NUL, which strlen() needs.
  name[sizeof name - 1] = '\0';
  std::size_t n = std::strlen(name);
  if (n >= cap) n = cap - 1;
  std::memcpy(out, name, n);
  out[n] = '\0';
  return true;
}

}  // namespace platform
