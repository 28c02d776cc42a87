/*
 * Copies a stream in fixed chunks, or splits one line by line into files, changing colons to tabs
 * in memory before writing. The copy reports a failure to its caller, while the split logs it and
 * returns the count reached so far.
 */
#include "presort/core/colon_tab_files.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/log.h"
#include "platform/file.h"

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

void colons_to_tabs(char* data, std::size_t n) { std::replace(data, data + n, ':', '\t'); }

std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

colon_copy_result copy_colons_to_tabs(std::FILE* in, std::FILE* out) {
  std::unique_ptr<char[]> chunk(new char[kCopyChunk]);
  for (;;) {
    const std::size_t n = std::fread(chunk.get(), 1, kCopyChunk, in);
    // A short read means either the end or an error, and only ferror tells them apart. EIO stands
    // in when errno is 0, so a reported failure never carries 0.
    if (n < kCopyChunk && std::ferror(in)) return {colon_copy_failure::read, errno != 0 ? errno : EIO};
    colons_to_tabs(chunk.get(), n);
    if (n > 0 && !platform::write_stream(out, chunk.get(), n)) return {colon_copy_failure::write, errno};
    // An input of exactly 65536 bytes fills the first chunk, so a second read returning 0 ends the
    // loop.
    if (n < kCopyChunk) return {};
  }
}

bool read_whole_line(std::FILE* f, std::string* line) {
  char* buffer = nullptr;
  std::size_t capacity = 0;
  const ssize_t n = ::getline(&buffer, &capacity, f);
  if (n >= 0) line->assign(buffer, std::size_t(n));
  // getline may allocate the buffer even when it fails, so it is freed on both paths.
  std::free(buffer);
  return n >= 0;
}

int32_t split_wizard_slides(std::FILE* in, char* first_line, std::size_t first_size, bool keep_line_end,
                            const std::function<std::string(int32_t)>& slide_path, const char* location) {
  std::string line;
  const bool has_first = read_whole_line(in, &line);
  if (first_line != nullptr && first_size > 0) {
    std::string_view first = has_first ? std::string_view(line) : std::string_view();
    if (!keep_line_end) first = without_line_end(first);
    // One byte is reserved for the NUL: with first_size 5, "abcdefg" is stored as "abcd".
    const std::size_t n = std::min(first.size(), first_size - 1);
    if (n > 0) std::memcpy(first_line, first.data(), n);
    first_line[n] = '\0';
  }
  int32_t slides = 0;
  while (has_first && read_whole_line(in, &line)) {
    colons_to_tabs(line.data(), line.size());
    const std::string path = slide_path(slides + 1);
    std::FILE* out = platform::open_file(path.c_str(), "wb");
    const bool whole = out != nullptr && platform::write_stream(out, line.data(), line.size());
    // The stream is closed even after a failed write, and a failed close also counts, since
    // buffered data may only be written then.
    if (out == nullptr || !platform::close_stream(out) || !whole) {
      const int error = errno;
      const std::string text = "ERROR: slide not written " + path;
      NUVLogErr(error, location, text.c_str(), std::strerror(error));
      break;
    }
    ++slides;
  }
  return slides;
}
