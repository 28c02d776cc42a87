// nuvdiag sha256 FILE, nuvdiag sha20 FILE: the SHA-256 digest of a file, or
// its first 20 bytes (the key of the hashed data tables), in lower-case hex.
// The file is read in fixed chunks, so memory stays bounded at any size.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/sha256.h"
#include "platform/file.h"
#include "tools/nuvdiag/command.h"

namespace {

// Prints the first `bytes` bytes of the digest of the file named by the one
// argument ("-" for standard input). Exit status: 0, 1 on a read error, 2
// for a wrong argument count or a file that cannot be opened.
int print_digest(std::string_view command, const std::vector<std::string_view>& args, size_t bytes) {
  if (args.size() != 1) return diag_usage_error(command, "expects one FILE (- for standard input)");
  const std::string path(args[0]);
  const bool from_stdin = path == "-";
  std::FILE* in = from_stdin ? stdin : platform::open_file(path.c_str(), "rb");
  if (in == nullptr) {
    return diag_usage_error(command, "cannot open " + path + ": " + std::strerror(errno));
  }
  uint8_t digest[kSha256DigestSize];
  const bool read_whole = sha256_stream(in, digest);
  const int read_errno = errno;
  if (!from_stdin) std::fclose(in);
  if (!read_whole) {
    std::fprintf(stderr, "nuvdiag %.*s: cannot read %s: %s\n", int(command.size()), command.data(),
                 path.c_str(), std::strerror(read_errno));
    return 1;
  }
  for (size_t i = 0; i < bytes; ++i) std::printf("%02x", digest[i]);
  std::printf("\n");
  return 0;
}

int run_sha256(const std::vector<std::string_view>& args) {
  return print_digest("sha256", args, kSha256DigestSize);
}
int run_sha20(const std::vector<std::string_view>& args) {
  return print_digest("sha20", args, kSha20Size);
}

}  // namespace

NUVDIAG_COMMAND("sha256", "FILE|-", "SHA-256 of a file (- standard input) as 64 hex digits",
                &run_sha256);
NUVDIAG_COMMAND("sha20", "FILE|-", "first 20 bytes of a file's SHA-256 as 40 hex digits", &run_sha20);
