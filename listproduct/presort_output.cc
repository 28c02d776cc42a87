// The presort run's postage statement pages and tag label text, made from
// the files the presort program leaves in the job's presort folder.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "common/log.h"
#include "common/paths.h"
#include "listproduct/caller_text.h"
#include "listproduct/utility_exports.h"
#include "platform/file.h"

namespace {

constexpr size_t kCopyChunk = 64 * 1024;

struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// A file of the job's presort folder, written as the job's paths are.
std::string presort_file(const char* job_dir, const char* name) {
  return nuv_map_path(caller_text(job_dir) + "\\presort\\" + name);
}

void colons_to_tabs(char* data, size_t n) { std::replace(data, data + n, ':', '\t'); }

// One line of f with its line end, however long; false at the end of the
// file (or on a read error) with no line.
bool read_line(std::FILE* f, std::string* line) {
  char* buffer = nullptr;
  size_t capacity = 0;
  const ssize_t n = ::getline(&buffer, &capacity, f);
  if (n >= 0) line->assign(buffer, size_t(n));
  std::free(buffer);
  return n >= 0;
}

std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

int32_t tags_failure(int32_t result, const char* what, const char* job_dir, int error) {
  char text[600];
  std::snprintf(text, sizeof text, "FATAL: %s() %.500s", what, caller_text(job_dir).c_str());
  NUVLogErr(error, "NUVTags(", text, std::strerror(error));
  return result;
}

}  // namespace

int32_t NUVPwizSlides(const char* job_dir, char* first_line) {
  file_ptr in(platform::open_file(presort_file(job_dir, "pwiz.dat").c_str(), "rb"));
  if (in == nullptr) return 0;
  std::string line;
  const bool has_first = read_line(in.get(), &line);
  if (first_line != nullptr) {
    copy_bounded(first_line, has_first ? without_line_end(line) : std::string_view(""), kPwizFirstLineSize - 1);
  }
  int32_t slides = 0;
  while (has_first && read_line(in.get(), &line)) {
    colons_to_tabs(line.data(), line.size());
    char name[32];
    std::snprintf(name, sizeof name, "pwiz_slide_%02d.txt", slides + 1);
    const std::string path = presort_file(job_dir, name);
    std::FILE* out = platform::open_file(path.c_str(), "wb");
    const bool whole = out != nullptr && platform::write_stream(out, line.data(), line.size());
    if (out == nullptr || !platform::close_stream(out) || !whole) {
      const int error = errno;
      char text[600];
      std::snprintf(text, sizeof text, "ERROR: slide not written %.500s", path.c_str());
      NUVLogErr(error, "NUVPwizSlides(", text, std::strerror(error));
      break;
    }
    ++slides;
  }
  return slides;
}

int32_t NUVTags(const char* job_dir) {
  file_ptr in(platform::open_file(presort_file(job_dir, "labels.dat").c_str(), "rb"));
  if (in == nullptr) return tags_failure(-1, "fopen", job_dir, errno);
  const std::string out_path = presort_file(job_dir, "labels.txt");
  std::FILE* out = platform::open_file(out_path.c_str(), "wb");
  if (out == nullptr) return tags_failure(-1, "fopen", job_dir, errno);
  std::unique_ptr<char[]> chunk(new char[kCopyChunk]);
  const char* failed = nullptr;
  int error = 0;
  for (;;) {
    const size_t n = std::fread(chunk.get(), 1, kCopyChunk, in.get());
    if (n < kCopyChunk && std::ferror(in.get())) {
      failed = "fread";
      error = errno != 0 ? errno : EIO;
      break;
    }
    colons_to_tabs(chunk.get(), n);
    if (!platform::write_stream(out, chunk.get(), n)) {
      failed = "fwrite";
      error = errno;
      break;
    }
    if (n < kCopyChunk) break;
  }
  if (!platform::close_stream(out) && failed == nullptr) {
    failed = "fwrite";
    error = errno;
  }
  if (failed == nullptr) return 0;
  ::unlink(out_path.c_str());  // no half-written label text is left to print from
  return tags_failure(-6, failed, job_dir, error);
}
