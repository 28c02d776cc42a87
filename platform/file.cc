/*
 * Wraps stdio and POSIX file calls so that most of them first ask fault_fires, which sets errno
 * itself when it makes a call fail. Failures are reported through the return value, with the cause
 * in errno, so cleanup calls must not overwrite it.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "platform/fault.h"

namespace platform {

std::FILE* open_file(const char* path, const char* mode) noexcept {
  if (fault_fires(sys_op::open)) return nullptr;
  return std::fopen(path, mode);
}

std::FILE* create_private_file(const char* path) noexcept {
  if (fault_fires(sys_op::open)) return nullptr;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  // An existing file keeps its mode through O_CREAT: set it.
  if (::fchmod(fd, 0600) != 0) {
    // close may change errno, so the cause of the failed fchmod is kept across it.
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return f;
}

bool write_stream(std::FILE* f, const void* data, std::size_t n) noexcept {
  if (fault_fires(sys_op::write)) return false;
  return std::fwrite(data, 1, n, f) == n;
}

bool close_stream(std::FILE* f) noexcept {
  bool ok = true;
  int error = 0;
  // An injected failure skips only the explicit flush; fclose below still runs and releases the
  // stream.
  if (fault_fires(sys_op::write)) {
    ok = false;
    error = errno;
  } else if (std::fflush(f) != 0) {
    ok = false;
    error = errno;
  }
  // A failed flush came first, so its error is kept over that of fclose.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) errno = error;
  return ok;
}

bool remove_file(const char* path) noexcept {
  if (fault_fires(sys_op::remove)) return false;
  return std::remove(path) == 0;
}

bool rename_file(const char* from, const char* to) noexcept {
  if (fault_fires(sys_op::rename)) return false;
  return std::rename(from, to) == 0;
}

// On failure bytes is left untouched. 1000 available blocks of 4096 bytes give 4096000.
bool free_space(const char* path, std::uint64_t* bytes) noexcept {
  struct statvfs st {};
  if (::statvfs(path, &st) != 0) return false;
  *bytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
  return true;
}

}  // namespace platform
