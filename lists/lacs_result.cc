/*
 * Looks a result text up in one of two tables, chosen by mode, and copies out the indicator and
 * code of the first row whose search text occurs anywhere in it.
 */
#include "lists/lacs_result.h"

#include <cstring>
#include <span>

namespace {

struct lacs_row {
  const char* search;
  const char* indicator;
  const char* code;
};

// Columns: text searched for, indicator, return code. Tags of mode 0.
constexpr lacs_row kTagRows[] = {
    {"<<N00>>", "N", "00"},
    {"<<Y14>>", "Y", "14"},
    {"<<N13>>", "F", ""},
};

// Codes of the other modes.
constexpr lacs_row kCodeRows[] = {
    {"92", "S", "92"}, {"01", "Y", "A"}, {"00", "N", "00"}, {"13", "F", ""}, {"14", "Y", "14"},
};

}  // namespace

void lacs_codes(int mode, const char* text, char (&indicator)[2], char (&code)[3]) {
  indicator[0] = '\0';
  code[0] = '\0';
  if (text == nullptr) return;
  const char* from = text;
  // Without the skip, "[920]01" would match "92" inside the group and give S instead of Y.
  if (mode != 0 && std::strlen(text) >= 5 && text[0] == '[' && text[4] == ']') from = text + 5;
  const std::span<const lacs_row> rows =
      mode == 0 ? std::span<const lacs_row>(kTagRows) : std::span<const lacs_row>(kCodeRows);
  for (const lacs_row& row : rows) {
    if (std::strstr(from, row.search) == nullptr) continue;
    // The copies are unbounded: a row may hold one indicator character and two code characters at
    // most.
    std::strcpy(indicator, row.indicator);
    std::strcpy(code, row.code);
    return;
  }
}
