/*
 * Takes a file's length by seeking to its end, rewinds, and feeds exactly that many bytes through
 * SHA-256, reporting progress after each chunk. The first 20 bytes of the sum then become text.
 * The text is written last, after the final failure exit.
 */
#include "installer/file_digest.h"

#include <cstdio>
#include <memory>
#include <new>

#include "common/sha256.h"
#include "installer/progress.h"
#include "platform/fault.h"
#include "platform/file.h"

namespace {

constexpr std::size_t kChunkSize = 1 << 20;

struct file_closer {
  // unique_ptr calls this for a non-null handle only, so a failed open never reaches fclose.
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void hex_digest(const uint8_t bytes[20], char out[kDigestTextSize]) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < 20; ++i) {
    // High half first: byte 0x3A gives digits 3 and 10, the text "3A".
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 0x0f];
  }
  out[40] = '\0';
}

int64_t file_sha(const char* path, char digest[kDigestTextSize]) {
  std::unique_ptr<std::FILE, file_closer> in(platform::open_file(path, "rbe"));
  if (!in) return FILE_SHA_OPEN;
  if (fseeko(in.get(), 0, SEEK_END) != 0) return FILE_SHA_SEEK_END;
  const off_t length = ftello(in.get());
  if (length < 0) return FILE_SHA_LENGTH;
  if (platform::fault_fires(platform::sys_op::alloc)) return FILE_SHA_MEMORY;
  std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kChunkSize]);
  if (!chunk) return FILE_SHA_MEMORY;
  if (fseeko(in.get(), 0, SEEK_SET) != 0) return FILE_SHA_SEEK_SET;

  SHA256_CTX ctx;
  sha256_init(&ctx);
  uint64_t done = 0;
  const auto total = static_cast<uint64_t>(length);
  installer_report_progress(0, total, path);
  while (done < total) {
    if (platform::fault_fires(platform::sys_op::read)) return FILE_SHA_READ;
    // The last chunk may be short: a file of 1 MiB and 5 bytes is read as 1048576 bytes, then 5.
    // An empty file skips the loop and returns 0, so callers must test for a result below 0.
    const std::size_t want = total - done < kChunkSize ? static_cast<std::size_t>(total - done) : kChunkSize;
    const std::size_t got = std::fread(chunk.get(), 1, want, in.get());
    if (got != want) return FILE_SHA_READ;  // a read error, or the file shrank
    sha256_update(&ctx, chunk.get(), static_cast<uint32_t>(got));
    done += got;
    installer_report_progress(done, total, path);
  }
  uint8_t sum[kSha256DigestSize];
  sha256_final(&ctx, sum);
  hex_digest(sum, digest);
  return length;
}
