/*
 * Reads a range of a file by looping over pread, which leaves the file position alone, and takes a
 * file's size from fstat.
 */
#include "platform/pread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault.h"

namespace platform {

int64_t pread_full(int fd, void* buf, std::size_t n, int64_t offset) noexcept {
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  if (fault_fires(sys_op::read)) return -1;
  auto* out = static_cast<unsigned char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    // Each pass asks for what is still missing: 8 bytes wanted at offset 7 of a 10-byte file get
    // 3, then 0 at offset 10, and 3 is returned.
    const ssize_t got = ::pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;  // end of file
    done += static_cast<std::size_t>(got);
  }
  return static_cast<int64_t>(done);
}

int64_t file_size(int fd) noexcept {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

}  // namespace platform
