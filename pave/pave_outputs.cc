// NUVTags and NUVPwizSlides of the list management library: the front
// end's TAB texts of a tag label file and of the wizard data, written under
// $NUV_ROOT/tmp.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/log.h"
#include "common/paths.h"
#include "pave/pave_exports.h"
#include "platform/file.h"
#include "presort/core/colon_tab_files.h"

namespace {

constexpr const char* kTagsFile = "C:\\NUV\\tmp\\mlabel.txt";

int32_t tags_failure(int32_t result, const char* what, const std::string& path, int error) {
  const std::string text = std::string("FATAL: ") + what + " " + path;
  NUVLogErr(error, "NUVTags()", text.c_str(), std::strerror(error));
  return result;
}

// "C:\NUV\tmp\mlslidex.txt" with x the slide number.
std::string slide_path(int32_t n) { return nuv_map_path("C:\\NUV\\tmp\\mlslide" + std::to_string(n) + ".txt"); }

}  // namespace

int32_t NUVTags(const char* path) {
  const std::string in_path = nuv_map_path(path != nullptr ? path : "");
  std::FILE* in = platform::open_file(in_path.c_str(), "rb");
  if (in == nullptr) return tags_failure(-1, "fopen()", in_path, errno);
  const std::string out_path = nuv_map_path(kTagsFile);
  std::FILE* out = platform::open_file(out_path.c_str(), "wb");
  if (out == nullptr) {
    const int error = errno;
    std::fclose(in);
    return tags_failure(-7, "fopen()", out_path, error);
  }
  colon_copy_result copy = copy_colons_to_tabs(in, out);
  std::fclose(in);
  if (!platform::close_stream(out) && copy.failure == colon_copy_failure::none) {
    copy = {colon_copy_failure::write, errno};
  }
  if (copy.failure == colon_copy_failure::none) return 0;
  ::unlink(out_path.c_str());  // no half-written label text is left to print from
  if (copy.failure == colon_copy_failure::read) return tags_failure(-6, "fread()", in_path, copy.error);
  return tags_failure(-8, "fwrite()", out_path, copy.error);
}
NUV_EXPORT_UNDERSCORE(NUVTags)

int32_t NUVPwizSlides(const char* wizard_file, char* first_line) {
  std::FILE* in = platform::open_file(nuv_map_path(wizard_file != nullptr ? wizard_file : "").c_str(), "r");
  if (in == nullptr) return 0;
  const int32_t slides = split_wizard_slides(in, first_line, kWizardFirstLineSize, true, slide_path, "NUVPwizSlides()");
  std::fclose(in);
  return slides;
}
NUV_EXPORT_UNDERSCORE(NUVPwizSlides)
