// File digests of the download file set: the first 20 bytes of the SHA-256
// of the whole file, as 40 upper-case hexadecimal digits.
//
// The file is streamed through the digest in fixed chunks, so memory stays
// bounded whatever its size, and lengths are 64-bit: files over 2 GiB and
// 4 GiB are digested and reported whole.
//
// Thread-safety: any thread; progress goes to the installer's callback
// (progress.h), which the caller sets while no installer call runs.
#pragma once

#include <cstddef>
#include <cstdint>

// Size of a digest text with its NUL.
inline constexpr std::size_t kDigestTextSize = 41;

// Return codes of file_sha below 0.
enum file_sha_result : int64_t {
  FILE_SHA_OPEN = -1,    // the file cannot be opened
  FILE_SHA_SEEK_END = -2,
  FILE_SHA_LENGTH = -3,  // its length cannot be taken
  FILE_SHA_MEMORY = -4,  // no memory for the read buffer
  FILE_SHA_SEEK_SET = -5,
  FILE_SHA_READ = -6,    // a read failed, or the file ended before its length
};

// Digests the file at `path` (opened as given) and writes the digest text
// into `digest` (kDigestTextSize bytes). Returns the file's length, or a
// file_sha_result; on failure `digest` is left unchanged. Reports
// (bytes done, length, path) to the progress callback as it reads.
int64_t file_sha(const char* path, char digest[kDigestTextSize]);

// The 40-digit text of a 20-byte digest, NUL-terminated.
void hex_digest(const uint8_t bytes[20], char out[kDigestTextSize]);
