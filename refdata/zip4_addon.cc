/*
 * Turns an add-on into its four-character text: numbers are printed, codes are looked up in a
 * table, and anything else becomes "XXXX". Both public functions share one routine and differ in
 * which codes it may name.
 */
#include "refdata/zip4_addon.h"

#include <cstdio>
#include <cstring>

#include "refdata/zip4_format.h"

namespace {

struct code_name {
  int code;
  const char* text;
  bool in_lists;
};

constexpr code_name kCodeNames[] = {
#include "refdata/zip4_addon_codes.inc"
};

void addon_text(int32_t addon, bool lists_only, char out[kZip4AddonSize]) {
  if (addon >= 0 && addon <= zip4_format::kMaxAddon) {
    std::snprintf(out, kZip4AddonSize, "%04d", static_cast<int>(addon));
    return;
  }
  for (const code_name& c : kCodeNames) {
    if (c.code == addon && (c.in_lists || !lists_only)) {
      // Copies five bytes, so a table text must be four letters and its NUL.
      std::memcpy(out, c.text, kZip4AddonSize);
      return;
    }
  }
  std::memcpy(out, "XXXX", kZip4AddonSize);
}

}  // namespace

void zip4_code_text(int32_t addon, char out[kZip4AddonSize]) { addon_text(addon, false, out); }

void zip4_addon_text(int32_t addon, char out[kZip4AddonSize]) { addon_text(addon, true, out); }
