/*
 * Translates field ids into names, classes and keywords, and keywords back into ids, by searching
 * fixed tables from the top and by testing id ranges. An unknown id gives "" or kClassNone.
 */
#include "lists/field_ids.h"

#include <cstring>

namespace {

const field_row* find_row(int32_t id) {
  for (int i = 0; i < kFieldRowCount; ++i) {
    if (kFieldRows[i].id == id) return &kFieldRows[i];
  }
  return nullptr;
}

}  // namespace

const char* field_name(int32_t id) {
  const field_row* row = find_row(id);
  return row != nullptr ? row->name : "";
}

// The order of the tests matters: 13, 14, 34 and 39 also lie in the wide ranges at the end, so 13
// must be caught as kClassUser before the test for 3 to 15.
char field_type(int32_t id) {
  if (id == 0 || id == -1000) return kClassEndOrSkip;
  if (id == 1000) return kClassUdf;
  if (id >= -4 && id <= -1) return kClassGeneral;
  if (id >= 101 && id <= 106) return kClassDpv;
  if (id == 201 || id == 202) return kClassLacs;
  if (id >= 301 && id <= 399) return kClassPave;
  if (id == 1 || id == 2 || id == 13 || id == 14 || id == 34) return kClassUser;
  if (id == 39) return kClassFlags;
  if (id >= 3 && id <= 15) return kClassInput;
  if (id >= 16 && id <= 46) return kClassCass;
  return kClassNone;
}

// The table ends at a row with an empty keyword.
const char* field_keyword(int32_t id) {
  for (const field_keyword_row* row = field_keyword_table; row->keyword[0] != '\0'; ++row) {
    if (row->id == id) return row->keyword;
  }
  return "";
}

// The match is exact, including case. 0 stands for no match, and is also the id of the
// end-of-record line.
int32_t keyword_field_id(const char* keyword) {
  if (keyword == nullptr || keyword[0] == '\0') return 0;
  for (const field_keyword_row* row = field_keyword_table; row->keyword[0] != '\0'; ++row) {
    if (std::strcmp(row->keyword, keyword) == 0) return row->id;
  }
  return 0;
}
