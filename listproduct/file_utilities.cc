// The file digest, the last-write day and the directory test.
#include <glob.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/log.h"
#include "common/sha256.h"
#include "listproduct/utility_exports.h"
#include "platform/file.h"

// Reduces a path to its SHA-256 digest as hex text, its last modification day, or a directory
// test. The functions share no state; orvxSha and orvxCreateDate empty the output before touching
// the path, so a failure leaves an empty string.
int32_t orvxSha(const char* path, char* out) {
  if (out == nullptr) return -1;
  out[0] = '\0';
  std::FILE* in = path != nullptr ? platform::open_file(path, "rb") : nullptr;
  if (in == nullptr) {
    char text[320];
    std::snprintf(text, sizeof text, "ERROR: fopen() %s", path != nullptr ? path : "");
    NUVLogErr(errno, "sha()", text, std::strerror(errno));
    return -1;
  }
  uint8_t digest[kSha256DigestSize];
  const bool whole = sha256_stream(in, digest);
  // fclose may change errno, so the read's code is kept for the log.
  const int read_errno = errno;
  std::fclose(in);
  if (!whole) {
    char text[320];
    std::snprintf(text, sizeof text, "FATAL: fread() %s", path);
    NUVLogErr(read_errno, "sha()", text, std::strerror(read_errno));
    return -6;
  }
  char* p = out;
  for (size_t i = 0; i < kSha20Size; ++i) {
    p += std::sprintf(p, "%02x", digest[i]);
    if (i % 4 == 3 && i + 1 < kSha20Size) *p++ = ' ';
  }
  return 0;
}

int32_t orvxCreateDate(const char* path, char* out) {
  if (out == nullptr) return -1;
  out[0] = '\0';
  glob_t matches{};
  struct stat st {};
  // The path is a glob pattern, and the first match gives the date.
  const bool found = path != nullptr && glob(path, 0, nullptr, &matches) == 0 && matches.gl_pathc > 0 &&
                     stat(matches.gl_pathv[0], &st) == 0;
  globfree(&matches);
  if (!found) return -1;
  std::tm day{};
  gmtime_r(&st.st_mtime, &day);
  char text[40];
  // The remainder holds the year to four digits: 12024 prints as 2024, and eight digits plus the
  // terminator fill the 9 bytes copied.
  std::snprintf(text, sizeof text, "%04d%02d%02d", (day.tm_year + 1900) % 10000, day.tm_mon + 1, day.tm_mday);
  std::memcpy(out, text, 9);
  return 0;
}

// Gives 1 for a directory and 0 for another existing object, but also 0 for stat errors other than
// ENOENT and ENOTDIR, such as EACCES. A null path counts as ENOENT.
int32_t fcmn_directory(const char* path) {
  struct stat st {};
  if (path != nullptr && stat(path, &st) == 0) return S_ISDIR(st.st_mode) ? 1 : 0;
  const int e = path != nullptr ? errno : ENOENT;
  char title[320];
  std::snprintf(title, sizeof title, "fcmn_directory test: %s, %s", std::strerror(e), path != nullptr ? path : "");
  NUVLog(title, nullptr, nullptr);
  if (e == ENOENT) return -1;
  if (e == ENOTDIR) return -2;
  return 0;
}
