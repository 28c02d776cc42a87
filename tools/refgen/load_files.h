// Load files: the rows of one AMS-II table as the server's bulk load
// (LOAD DATA LOCAL INFILE) reads them, and the load itself.
//
// One file per table, "<table>.tsv", one line per row, in the order of the
// rows; the columns in the order of table_rows::columns, separated by TAB:
//
// | value            | written as                                        |
// |------------------|---------------------------------------------------|
// | NULL             | \N                                                |
// | number           | decimal digits, '-' before a negative one         |
// | text             | its bytes, with TAB as \t, LF as \n, CR as \r,    |
// |                  | backslash as \\ and NUL as \0                     |
//
// Lines end in LF. The server reads them with its defaults (FIELDS
// TERMINATED BY '\t' ESCAPED BY '\\' LINES TERMINATED BY '\n'), which the
// load statement spells out.
//
// Thread-safety: pure functions and one connection per call; any thread.
#pragma once

#include <mysql.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/refgen/amsii_rows.h"

// A load file written: what the load needs of its table once the rows are
// gone (a generated universe frees each state's rows when they are
// written).
struct load_file {
  std::string table;        // e.g. "zp5_0"
  std::string schema_name;  // e.g. "zp5"
  int state_key = -1;       // per-state tables: the state key; national: -1
  std::vector<std::string> columns;
  int64_t lines = 0;        // one per row
};

// The load file of the table's rows.
load_file load_file_of(const table_rows& t);

// "<table>.tsv".
std::string load_file_name(const std::string& table);

// Appends one value in the load-file form.
void append_load_value(std::string& out, const sql_value& v);

// Writes the table's load file into folder (which exists). Returns false
// with error naming the file when it cannot be written, or the table when a
// row does not fill its columns.
bool write_load_file(const table_rows& t, const std::string& folder, std::string& error);

// What loading one table took.
struct table_load {
  std::string table;
  int64_t rows = 0;
  double seconds = 0;
};

// Loads the table's load file (f.table, load_file_name) from folder into
// the table, which exists and is empty, on a connection whose local-infile handler
// (allow_load_files) admits that file only: the non-unique keys are
// disabled during the load and rebuilt after it. The load fails, naming
// the table, when the server warns (a value cut or converted), or when the
// table then holds another number of rows than f.lines.
// Returns true with *load filled, or false with error set.
bool load_table(MYSQL* conn, const load_file& f, const std::string& folder, std::string& error, table_load* load);

// Sets the connection's local-infile handler (refdata/local_infile.h): the
// server may read the one file that load_table is loading and no other.
// Call before connecting.
void allow_load_files(MYSQL* conn);
