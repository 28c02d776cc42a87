/*
 * Turns an archive member's raw name into a relative path or a refusal. Checks on the whole name
 * run first, then one pass cuts it at either separator and joins the kept parts with '/'.
 */
#include "installer/member_name.h"

namespace {

// Takes an unsigned char: where char is signed, a byte from 0x80 up would be negative and count as
// below 0x20.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool has_drive_letter(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return false;
  const char c = name[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool normalise_member_name(std::string_view raw, std::string* out, std::string* why) {
  for (const char c : raw) {
    if (is_control(static_cast<unsigned char>(c))) {
      *why = "control character in name";
      return false;
    }
  }
  if (has_drive_letter(raw)) {
    *why = "drive letter in name";
    return false;
  }
  if (!raw.empty() && (raw[0] == '/' || raw[0] == '\\')) {
    *why = "absolute name";
    return false;
  }
  std::string result;
  size_t start = 0;
  // The bound is inclusive so that the last part is handled too: "usa/" gives "usa", then an empty
  // part that is dropped.
  while (start <= raw.size()) {
    size_t end = start;
    while (end < raw.size() && raw[end] != '/' && raw[end] != '\\') ++end;
    const std::string_view part = raw.substr(start, end - start);
    if (part == "..") {
      *why = "'..' in name";
      return false;
    }
    if (!part.empty() && part != ".") {
      if (!result.empty()) result += '/';
      result += part;
    }
    start = end + 1;
  }
  if (result.empty()) {
    *why = "empty name";
    return false;
  }
  *out = std::move(result);
  return true;
}
