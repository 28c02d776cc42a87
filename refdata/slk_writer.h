// Writing "slk.asc" (slk_format.h) from plain records, for the
// reference-data generator and the tests.
//
// Each record's firm name becomes its key words as a lookup makes them
// (slk_words.h): split, the dropped words of sl2 taken out, the words that
// sl1 translates exactly once replaced, sorted. Words are compared with
// the tables' rows ignoring ASCII letter case, as the AMS-II tables'
// collation does. The DPV key part applies the DPV replacement lists, as
// the lookup's does.
//
// Thread-safety: pure functions over their arguments; any thread.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "refdata/dpv_key.h"

struct slk_row {
  std::string zip4;        // 9 digits
  std::string primary;     // at most 10 characters
  std::string firm;        // the firm name as the lookup is given it
  std::string designator;  // at most 4 characters
  std::string secondary;   // at most 8 characters
};

struct slk_word_tables {
  std::vector<std::string> dropped;                               // sl2 raw
  std::vector<std::pair<std::string, std::string>> translations;  // sl1 raw, xlt
};

// Writes the records sorted by digest at path. Returns false with *error
// set when a record is malformed (a firm name without a word left, fields
// too long) or the file cannot be written.
[[nodiscard]] bool slk_write_file(const std::string& path, const std::vector<slk_row>& rows,
                                  const slk_word_tables& tables, std::span<const dpv_replacement> replacements,
                                  std::string* error);
