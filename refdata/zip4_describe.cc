/*
 * Formats a decoded record as one line, with its flags gathered into a last column of letters.
 */
#include "refdata/zip4_describe.h"

#include <cstdio>

#include "refdata/zip4_addon.h"

std::string zip4_record_line(int position, const zip4_record& r) {
  char addon_low[kZip4AddonSize];
  char addon_high[kZip4AddonSize];
  zip4_code_text(r.addon_low, addon_low);
  zip4_code_text(r.addon_high, addon_high);
  std::string marks;
  if (r.text) marks += 'T';
  if (r.special) marks += 'S';
  if (r.addon_range) marks += 'A';
  if (r.no_number) marks += 'N';
  if ((r.flags & kZip4MarkedL) != 0) marks += 'L';
  // Keeps the last column from being empty, so a line has the same number of fields with or
  // without marks.
  if (marks.empty()) marks.push_back('-');
  char head[64];
  std::snprintf(head, sizeof head, "%d\t", position);
  char tail[96];
  std::snprintf(tail, sizeof tail, "\t%s\t%s\t%s\t%c\t%d\t%d\t%s", addon_low, addon_high, r.route, r.parity,
                static_cast<int>(r.city_key), static_cast<int>(r.aux), marks.c_str());
  // The low and high texts are joined as strings, outside the fixed buffers.
  return head + std::string(r.low) + "\t" + r.high + tail;
}
