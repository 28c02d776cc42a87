// Writes the AMS-II rows of a universe into a MariaDB server.
//
// The database is created anew: first the marker table kRefgenMarkerTable,
// then every table of the schema (the per-state tables for each state of
// the universe, all national tables), each bulk-loaded from its load file
// with the rows in their order, so writing the same rows twice gives
// identical tables. A database
// of that name that already exists is dropped first only when it holds the
// marker, that is when refgen built it; any other database (a real AMS-II
// database on the same server, say) is refused and left as it is.
// Optionally an account is created (or its password reset) that may read
// the database, load the EWS table and create and write the PS Form 3553
// table ps3553, as the address server's AMS-II account needs.
//
// Thread-safety: each call uses its own connection; calls for different
// databases may run at once.
#pragma once

#include <string>

#include <vector>

#include "tools/refgen/amsii_rows.h"
#include "tools/refgen/load_files.h"

struct db_target {
  std::string host = "127.0.0.1";
  unsigned port = 7501;
  std::string user;
  std::string password;
  std::string database;  // no default: the caller names the database it may replace
};

// The table whose presence marks a database as one refgen built and may
// drop. It is created before the schema's tables, so a build that failed
// half-way can be run again.
inline constexpr const char* kRefgenMarkerTable = "refgen_built";

struct reader_account {
  std::string user;      // empty: no account is set up
  std::string password;
  std::string host = "%";  // the host part of the account
};

// Writes the rows: their load files (load_files.h) into a temporary folder,
// removed afterwards, then load_amsii. Returns true, or false with `error`
// naming the failing statement or table and the server's message (the
// password is never in it). When it returns false because the database
// exists without the marker, nothing has been changed and `*refused` (if
// given) is set.
bool write_amsii(const amsii_rows& rows, const db_target& target, const reader_account& account, std::string& error,
                 bool* refused = nullptr);

// Writes the load file of every table of rows into load_dir, creating it,
// and appends each to *written (if given). Returns false with error set.
bool write_load_files(const amsii_rows& rows, const std::string& load_dir, std::string& error,
                      std::vector<load_file>* written = nullptr);

// Builds the database from the load files in load_dir (write_load_files):
// creates it as above, then creates and bulk-loads each table in the order
// of files (load_table; one load path for every universe). *loads (if
// given) receives what each table's load took. Results as write_amsii's.
bool load_amsii(const std::vector<load_file>& files, const db_target& target, const reader_account& account,
                const std::string& load_dir, std::string& error, bool* refused = nullptr,
                std::vector<table_load>* loads = nullptr);
