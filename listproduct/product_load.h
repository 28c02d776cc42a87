// Loading a coded list (one LIST_RECORD per CR LF line) into its list table
// "ov_N" of the product database, and its catalogue row.
//
// The client sends the file with LOAD DATA LOCAL INFILE (the only file the
// connection may send, product_load_rule.h); the password is never written
// to a file or a command line. A load keeps every record or none: before
// the load the file is read with the product CSV reader to count its
// records and check that each has the given number of columns; after it the
// server must report exactly that many rows and no warning. Anything else
// empties the table again.
//
// Thread-safety: none (the process's one connection).
#pragma once

#include <cstdint>
#include <string>

// The catalogue row's values besides the record count.
struct list_catalogue_entry {
  int apr = 0;
  int oid = 0;
  int ov_key = 0;
  int broker_owner = 0;
  int svcs = 0;
  std::string name;
  std::string ps3553;
  std::string psr;
};

// Result codes of load_csv.
enum load_csv_rc : int {
  kLoadTableFailed = -1,    // the list table could not be made
  kLoadRecordsFailed = -2,  // the records are not all in (the table is left empty)
  kLoadCatalogueFailed = -3,
};

// Loads the file at `path` ("C:\NUV\..." paths map onto NUV_ROOT) of
// `columns` columns. Returns the number of records loaded, or a
// load_csv_rc (logged with "ERROR: load_csv()").
// A list table that already holds records is not loaded again (-2, left as
// it was).
// REQUIRES: product_connected().
[[nodiscard]] int64_t load_csv(const list_catalogue_entry& entry, const std::string& path, int columns);

// Reads a coded list file and counts its records. Returns the count, or -1
// when the file cannot be read, a record is not valid CSV, or a record does
// not have `columns` fields (the reason in *why).
int64_t count_list_records(const std::string& path, int columns, std::string* why);

// The number of fields of the file's first record; -1 when it has none.
int first_record_columns(const std::string& path);
