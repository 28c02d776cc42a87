// Input list analysis: what kind of file a new input list is (counting and
// the CSV check), the display of single records in the roles the user
// gives its columns, and the end of an analysis.
//
// Exports of the list-processing library (numbers by pointer, 32-bit).
// Thread-safety: none; one caller at a time, all state is process-wide.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/export.h"

// Limits of an analysis.
constexpr int LIST_RECORD_MAX = 8192;   // a record of the list, line end included
constexpr int LIST_COLUMNS_MAX = 512;   // columns of a delimited list
// Size of the caller's message buffer of orvxCnt, and of its qualifier and
// delimiter texts.
constexpr std::size_t ORVX_MESSAGE_SIZE = 512;
constexpr std::size_t ORVX_CHAR_TEXT_SIZE = 2;

// The analysis of the list last counted.
struct list_analysis {
  std::string path;
  std::FILE* file = nullptr;              // open between the column analysis and orvxFini
  std::vector<std::int64_t> offsets;      // where each record begins
  int shortest = 0;                       // record lengths without the line end
  int longest = 0;
  std::int64_t tabs = 0;
  std::int64_t commas = 0;
  std::int64_t quoted_tab = 0;            // quoted fields in TAB context
  std::int64_t quoted_comma = 0;          // and in comma context
  char qualifier = '\0';                  // '"' or none
  char delimiter = ',';                   // TAB or comma
  int min_fields = 0;
  int max_fields = 0;
  bool fixed_field = false;
};

list_analysis& analysis();
// Closes the list and clears the analysis (orvxFini also frees the column
// statistics).
void clear_analysis();

// Counts and checks the list at `path` (orvxCnt's work, in C++). Returns
// the message: empty after success, else an error text.
std::string count_list(const char* path);

// The CSV check of the counted list with its qualifier and delimiter:
// every record through the comma reader; each rejected record is written
// to $NUV_ROOT/log/csv_verify.log as "ERROR\nRECORD\n\n" (the log recreated
// at the check's first error). Returns the number of errors, or -1 when a
// record has more than 512 fields ("ERROR: address columns > 512" logged).
int check_csv(std::FILE* list, int* min_fields, int* max_fields);

// Counts the list: records, record length (a fixed-field list only),
// smallest and largest field counts, quoted fields, qualifier and delimiter
// (a delimited list only; one-character texts, the qualifier empty when
// there is none). Returns msg (ORVX_MESSAGE_SIZE bytes): empty after
// success, else the error text.
NUV_EXPORT char* orvxCnt(const char* path, int32_t* records, int32_t* record_length, int32_t* min_fields,
                         int32_t* max_fields, int32_t* quoted, char* qualifier, char* delimiter, char* msg);

// Frees the column statistics and closes the list; 0.
NUV_EXPORT int orvxFini(void);

// Cuts the file at `path` to length 0, creating it (owner read and write)
// when missing; 0 in every case.
NUV_EXPORT int orvxTruncate(const char* path);
