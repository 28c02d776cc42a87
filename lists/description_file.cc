/*
 * Moves description text between disk and memory. ReadDescription reads the text, writes the
 * optional copy and only then parses into lists().file_desc, so a failed read or copy leaves that
 * description as it was.
 */
#include "lists/description_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/log.h"
#include "lists/description_parser.h"
#include "lists/imp_def.h"
#include "lists/list_context.h"
#include "platform/file.h"

int WriteDescription(const char* path, const char* text) {
  std::FILE* out = platform::open_file(path, "wb");
  if (out == nullptr) {
    // errno is saved at once, since later library calls may change it.
    const int err = errno;
    NUVLogErr(err, "WriteDescription()", path, std::strerror(err));
    return -1;
  }
  const std::size_t size = text != nullptr ? std::strlen(text) : 0;
  const std::size_t wrote = size > 0 ? std::fwrite(text, 1, size, out) : 0;
  // fclose writes out what is still buffered, so a full disk may show only here. Its result
  // therefore counts as much as the number of bytes written.
  const bool closed = std::fclose(out) == 0;
  if (wrote != size || !closed) {
    NUVLogErr(-2, "WriteDescription()", path, std::strerror(errno));
    return -2;
  }
  return 0;
}

int read_description_text(const char* path, std::string& text, const char* routine) {
  std::FILE* in = platform::open_file(path, "rb");
  if (in == nullptr) {
    const int err = errno;
    NUVLogErr(err, routine, path, std::strerror(err));
    return -1;
  }
  text.assign(kDescTextSize, '\0');
  const std::size_t got = std::fread(text.data(), 1, text.size(), in);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    NUVLogErr(-2, routine, path, "fread()");
    return -2;
  }
  text.resize(got);
  text.resize(std::strlen(text.c_str()));  // a NUL ends the text
  return 0;
}

int ReadDescription(const char* path, const char* copy_path) {
  std::string text;
  if (int code = read_description_text(path, text, "ReadDescription()"); code != 0) return code;
  if (copy_path != nullptr && copy_path[0] != '\0') {
    if (int code = WriteDescription(copy_path, text.c_str()); code != 0) return code;
  }
  imp_def& def = lists().file_desc;
  int bad_line = 0;
  // Verbose parsing goes through the whole text even when it is unchanged, and sends its notes to
  // the shared note buffer.
  const int code = parse_description(def, text.c_str(), &bad_line, true);
  return code < 0 ? code : def.type;
}
