// Writes the AMS-II rows of a universe into a MariaDB server.
//
// The database is dropped and created anew, every table of the schema is
// created (the per-state tables for each state of the universe, all
// national tables), and the rows are inserted in their order, so writing the
// same rows twice gives identical tables. Optionally an account is created
// (or its password reset) that may read the database and load the EWS
// table, as the address server's AMS-II account needs.
//
// Thread-safety: each call uses its own connection; calls for different
// databases may run at once.
#pragma once

#include <string>

#include "tools/refgen/amsii_rows.h"

struct db_target {
  std::string host = "127.0.0.1";
  unsigned port = 7501;
  std::string user;
  std::string password;
  std::string database = "usa";
};

struct reader_account {
  std::string user;      // empty: no account is set up
  std::string password;
  std::string host = "%";  // the host part of the account
};

// Writes the rows. Returns true, or false with `error` naming the failing
// statement and the server's message (the password is never in it).
bool write_amsii(const amsii_rows& rows, const db_target& target, const reader_account& account, std::string& error);
