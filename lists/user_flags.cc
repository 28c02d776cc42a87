/*
 * Appends flags to a record's USER Flags text and looks single values up in such a text. A refused
 * flag leaves the field as it was, so it never holds half an item. Lookup tries the name as
 * written first and falls back to comparing in upper case.
 */
#include "lists/user_flags.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/log.h"
#include "lists/field_ids.h"

int join_user_flag(address_record& record, const char* name, const char* value) {
  char* flags = record.field[kIdUserFlags - 1];
  const std::size_t used = std::strlen(flags);
  // The 3 counts '<', '=' and '>': name A with value B adds five characters, "<A=B>".
  const std::size_t reach = used + std::strlen(name) + std::strlen(value) + 3;
  char text[160];
  if (std::strchr(value, '>') != nullptr) {
    std::snprintf(text, sizeof text, "ERROR: User Flag (%s) value holds '>' rec=%u", name, record.record_number + 1);
    NUVLogErr(int(record.record_number) + 1, "join_user_flag()", text, value);
    return -1;
  }
  if (reach > std::size_t(kFieldValueSize - 1)) {
    std::snprintf(text, sizeof text, "ERROR: User Flags length %d exceeds maximum %d rec=%u", int(reach),
                  kFieldValueSize - 1, record.record_number + 1);
    NUVLogErr(int(record.record_number) + 1, "join_user_flag()", text, name);
    return -1;
  }
  std::snprintf(flags + used, kFieldValueSize - used, "<%s=%s>", name, value);
  return 0;
}

namespace {

std::string upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool find_value(const std::string& flags, const std::string& name, std::string& value) {
  // The '<' and '=' make the whole name match, so B is not found in "<AB=1>".
  const std::string key = "<" + name + "=";
  const std::size_t at = flags.find(key);
  if (at == std::string::npos) return false;
  const std::size_t from = at + key.size();
  const std::size_t end = flags.find('>', from);
  value = flags.substr(from, end == std::string::npos ? std::string::npos : end - from);
  return true;
}

}  // namespace

void set_user_flag(std::string& value, const char* flags, std::string& upper_flags, const char* name) {
  value.clear();
  const std::string text = flags != nullptr ? flags : "";
  if (find_value(text, name, value)) return;
  if (upper_flags.empty()) upper_flags = upper(text);
  std::string found;
  // Upper-casing keeps the length, so positions in both texts agree: COLOR in "<Color=Red>"
  // matches at 0, and 0 + 5 + 2 = 7 is where Red starts.
  if (find_value(upper_flags, upper(name), found)) {
    // The value is taken from the text as written, at the same place.
    value = text.substr(upper_flags.find("<" + upper(name) + "=") + std::strlen(name) + 2, found.size());
    return;
  }
  NUVLogErr(-1, "set_user_flag()", "set_user_flag() FAILED", (std::string(name) + " " + text).c_str());
}
