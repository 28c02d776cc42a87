#include "platform/file.h"

#include "platform/fault.h"

namespace platform {

std::FILE* open_file(const char* path, const char* mode) noexcept {
  if (fault_fires(sys_op::open)) return nullptr;
  return std::fopen(path, mode);
}

}  // namespace platform
