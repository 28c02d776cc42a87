// The presort run's postage statement pages and tag label text, made from
// the files the presort program leaves in the job's presort folder.
#include <unistd.h>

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
#include "presort/core/colon_tab_files.h"

namespace {

struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// A file of the job's presort folder, written as the job's paths are.
std::string presort_file(const char* job_dir, const char* name) {
  return nuv_map_path(caller_text(job_dir) + "\\presort\\" + name);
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
  const auto slide_path = [job_dir](int32_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "pwiz_slide_%02d.txt", int(n));
    return presort_file(job_dir, name);
  };
  return split_wizard_slides(in.get(), first_line, kPwizFirstLineSize, false, slide_path, "NUVPwizSlides(");
}

int32_t NUVTags(const char* job_dir) {
  file_ptr in(platform::open_file(presort_file(job_dir, "labels.dat").c_str(), "rb"));
  if (in == nullptr) return tags_failure(-1, "fopen", job_dir, errno);
  const std::string out_path = presort_file(job_dir, "labels.txt");
  std::FILE* out = platform::open_file(out_path.c_str(), "wb");
  if (out == nullptr) return tags_failure(-1, "fopen", job_dir, errno);
  colon_copy_result copy = copy_colons_to_tabs(in.get(), out);
  if (!platform::close_stream(out) && copy.failure == colon_copy_failure::none) {
    copy = {colon_copy_failure::write, errno};
  }
  if (copy.failure == colon_copy_failure::none) return 0;
  ::unlink(out_path.c_str());  // no half-written label text is left to print from
  return tags_failure(-6, copy.failure == colon_copy_failure::read ? "fread" : "fwrite", job_dir, copy.error);
}
