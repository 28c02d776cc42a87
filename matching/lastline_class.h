// Last-line classes: how the city and the ZIP of the last line relate.
// The class (10 to 26) selects the ZIP contexts of the searches; the
// record keeps only its number (lastline_state::lastline_class), the names
// serve the diagnostics.
#pragma once

struct thread_record;

// The relations, one per row of lastline_class_table.
enum class lastline_relation : int {
  city_without_zip,         // 10: no ZIP, a postal city
  nonpostal_without_zip,    // 11: no ZIP, only a non-postal city name
  zip_without_city,         // 20
  unique_zip_in_city,       // 23: postal city, the ZIP is unique
  zip_in_city,              // 21: the ZIP's city key is the city's
  same_finance,             // 22: another city key, the same finance number
  zip_and_city_differ,      // 23
  unique_zip_nonpostal,     // 26: non-postal city only, the ZIP is unique
  zip_in_nonpostal_zips,    // 24: the ZIP key is in the non-postal ZIP-key list
  zip_city_in_nonpostal,    // 25: the ZIP's city key is in the non-postal city-key list
  zip_and_nonpostal_differ  // 26
};

struct lastline_class_row {
  lastline_relation relation;
  int code;                     // the class number
  const char* name;             // its name
  const char* name_nonpostal;   // its name when the city is also a non-postal name; null: the same
};

constexpr int LASTLINE_CLASS_ROWS = 11;
// One row per relation, in the order of lastline_relation
// (lastline_class_table.cc).
extern const lastline_class_row lastline_class_table[LASTLINE_CLASS_ROWS];

// The relation of the resolved last line of r (zip_found, city_found and
// the postal flags of r.lastline, with zip_cz and city_cz), tested in the
// order of the table within the ZIP / no-ZIP groups.
lastline_relation classify_lastline(const thread_record& r);

// The name of the class of r's last line as classify_lastline finds it,
// with the non-postal form when the city is both a postal and a
// non-postal name. Meaningful once resolve_lastline returned 1.
const char* lastline_class_name(const thread_record& r);
