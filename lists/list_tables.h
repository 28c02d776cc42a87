// The tables of a project database: `lists` (one row per list) and, for
// list N, the stage table stgiN (its records) and the attribute table atrbN
// (their user-defined fields). All work on the main project connection
// (lists/project_db.h) and log their failures there.
//
// Stage table stgiN, 42 columns in this order:
//   apk integer NOT NULL          record key
//   l1 .. l4  varchar(254)        general lines 1-4
//   f1 .. f31 varchar(254)        address record fields 1-31 (f30 packed)
//   msg       varchar(254)        USER Flags text
//   erc       varchar(32)         result code ("*" to "****": coded)
//   typ       char(1)             address type
//   uk4       varchar(32)         result flags
//   ano       varchar(32) NULL    PMB number
//   dpv       tinyint unsigned NULL  DPV result byte; 255 none yet
// All but ano and dpv are NOT NULL.
//
// Stage and attribute tables are MyISAM tables in latin1: the rows of a list
// are written once by an import and read in bulk, so no transactions are
// needed and bulk inserts stay fast.
#pragma once

#include <string>
#include <string_view>

constexpr int kFirstListNumber = 1001;
constexpr int kStageColumns = 42;
constexpr int kListNameSize = 25;             // lists.name
constexpr int kStoredDescriptionSize = 8192;  // lists.impdef

// Creates database `name` and its `lists` table on the main connection.
// Returns 0; -2 the database cannot be created (also a name that is not a
// valid database name); -5 the table cannot be created.
[[nodiscard]] int create_project_database(std::string_view name);

// Picks the list number (kFirstListNumber in an empty project, else the
// first free number from max(apr) + 1) and creates its stage table.
// Returns N; -1 the count of lists failed; -2 the maximum failed; -3 no
// free number; -4 the create failed.
[[nodiscard]] long CreateListTable();
// The CREATE TABLE of stgiN; 0 or -1.
[[nodiscard]] int create_stage_table(long n);
// The nine indexes of stgiN; 0, or -1 to -9 naming the one that failed.
[[nodiscard]] int create_stage_indexes(long n);
// From N upward, the first number whose stage table does not exist, or is
// empty (it is then dropped). Returns the number; -1 a count failed; -2 an
// empty table cannot be dropped.
[[nodiscard]] long verify_next_free_stage_table(long n);
// Drops stgiN, atrbN (its failure does not count) and the lists row of N.
// Returns the number of failures.
int DropList(long n);
// max(apk) + 1 of stgiN into *key (0 for an empty table). 0, or -1 when the
// answer is not one row.
[[nodiscard]] int GetNextApk(long n, long* key);

// The text stored in lists.impdef for a description: the text, and, for a
// delimited list with a header line, an LF, "<hdr=", the header and ">".
std::string stored_description(std::string_view description, std::string_view delimited_header);
// True when a lists row of this name and stored description fits its
// columns; imports check it before they write any row.
bool list_row_fits(std::string_view name, std::string_view stored);

// Inserts the lists row of N: name, stored description, today's date,
// "PAVE" when the flags text holds "PAVE", first key, count, zero
// statistics. 0, or -1 when the insert fails.
[[nodiscard]] int insert_list_row(long n, const char* flags, const char* name, long first, long count,
                                  const std::string& stored);

// Counts the rows of stgiN under the 14 statistics conditions and writes
// them into its lists row. 0; -1 a count failed; -2 the update failed.
[[nodiscard]] int UpdateListStats(long n);
