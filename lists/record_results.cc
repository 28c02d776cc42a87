/*
 * Copies DPV and LACS results, and single values by field id, into the fixed-size strings of an
 * address record, cutting what does not fit and ending each with a NUL.
 */
#include "lists/record_results.h"

#include <cstdio>
#include <cstring>

#include "common/dpv_footnotes.h"
#include "lists/lacs_result.h"

void fill_dpv_fields(address_record& r, bool cmra, char type, const char* state, uint8_t dpv_byte) {
  char text[kDpvFootnoteSize];
  char vacant = ' ', no_stat = ' ';
  dpv_footnotes_mil(text, sizeof text, &vacant, &no_stat, cmra ? 1 : 0, type, state, dpv_byte);
  const size_t n = std::strlen(text);
  for (int i = 0; i < 3; ++i) {
    // Text past its NUL is not initialized, so the length is checked first: a footnote text of two
    // characters leaves dpv[2] empty.
    r.dpv[i][0] = static_cast<size_t>(i) < n ? text[i] : '\0';
    r.dpv[i][1] = '\0';
  }
  std::snprintf(r.dpv[3], kShortValueSize, "%s", n > 3 ? text + 3 : "");
  r.dpv[4][0] = vacant;
  r.dpv[4][1] = '\0';
  r.dpv[5][0] = no_stat;
  r.dpv[5][1] = '\0';
}

void fill_lacs_fields(address_record& r, int mode, const char* flags) {
  char indicator[2];
  char code[3];
  lacs_codes(mode, flags, indicator, code);
  std::snprintf(r.lacs[0], kShortValueSize, "%s", indicator);
  std::snprintf(r.lacs[1], kShortValueSize, "%s", code);
}

void set_record_field(address_record& r, int id, const char* text) {
  std::snprintf(r.field[id - 1], kFieldValueSize, "%s", text != nullptr ? text : "");
}
