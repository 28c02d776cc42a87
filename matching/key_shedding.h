// Row counts of the keys of one phonetic key search and the shedding of the
// keys whose rows would be too many, shared by the street and the city key
// searches: nothing is fetched for a shed key.
#pragma once

#include <cstdint>

#include "common/bounded_text.h"

// What a key search tells the shedding about its keys.
class key_row_source {
 public:
  // The rows of key i in the column being counted, or a negative failure.
  virtual int rows_of(int i) = 0;
  // The word key i stands for (the token's text or its alternate form).
  virtual const char* word_of(int i) const = 0;

 protected:
  ~key_row_source() = default;
};

// How the diagnostic text names the keys.
struct key_count_marks {
  bool list_words;        // per key "%s/%d" (word and count), else "%d"
  const char* skip_mark;  // appended to the count of a key shed alone, e.g. "/SKIP-KEY"
};

// Counts the rows of keys 0..key_count-1 and keeps each count in kept[i]
// (0 for a shed key). A key of more than most_rows rows is shed; when the
// kept counts sum to more than most_rows, the whole column is shed if one
// key holds them all or the others still pass most_rows, else the key of
// the largest count is shed. Returns the sum of the kept counts, 0 when
// the whole column is shed, or the first negative rows_of (kept then
// partly written). With diagnostic (not null) it appends "key%d: " (column)
// and per key the count with its mark and a blank, then " --
// SKIP-PRIORITY-KEY" for a shed column or "(SHED) %s" for a shed key.
int count_and_shed_keys(key_row_source& source, int key_count, int column, int most_rows, std::int16_t* kept,
                        const key_count_marks& marks, bounded_text* diagnostic);
