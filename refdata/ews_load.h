// The EWS table load: the USPS early-warning file lists new streets that
// the AMS-II data do not hold yet. At the open of the reference data, when
// the EWS service is enabled, the file is loaded into the in-memory table
// `ews` of the AMS-II database, which the street search queries by ZIP and
// street.
//
// Input file (ews_file_path(), "USPS.EWS"): records of 89 bytes, read whole;
// a shorter rest at the end is ignored. A record whose first byte is 'C' is
// the header: it is not loaded, and its first 51 characters describe the
// file in the load's log line.
//
//   offset  size  field
//   0       5     ZIP
//   5       2     pre-directional (blank when none)
//   7       28    street name
//   35      4     suffix (blank when none)
//   39      2     post-directional (blank when none)
//   41      48    not read
//
// Intermediate file (ews_load_file_path(), "LOAD.EWS"): one line per street
// record, the five fields above separated by TAB and ended by CR LF, each
// with trailing blanks removed. A field that begins with a blank is \N
// (NULL in the table, which the street search tests with IS NULL);
// characters below 32 are dropped and a backslash is written \\.
//
// Table ews: zp5 char(5), prd varchar(2), str varchar(28), sfx varchar(4),
// psd varchar(2), one index on (zp5, str), HEAP engine. It is created when
// missing and emptied before each load, so a new start does not add the
// rows again.
//
// Thread-safety: runs on the starting thread's connection, before server
// threads exist.
#pragma once

// Step codes of a failed load (each logged under "fx()").
enum ews_load_rc : int {
  kEwsTableFailed = -1,      // counting or creating the table failed
  kEwsOpenFailed = -2,       // "FATAL: fopen() %d on %s\n" of the input file
  kEwsSeekEndFailed = -3,    // "FATAL: fseek(END) %d on %s\n"
  kEwsTellFailed = -4,       // "FATAL: ftell() %d on %s\n"
  kEwsNoMemory = -5,         // "TEMP_MALLOC()", "mem_request=%d"
  kEwsSeekSetFailed = -6,    // "FATAL: fseek(SET) %d on %s\n"
  kEwsReadFailed = -7,       // "FATAL: fread() %d on %s %d/%d %s\n"
  kEwsWriteFailed = -8,      // the intermediate file could not be opened or written
  kEwsLoadFailed = -9,       // emptying the table or the bulk load failed
  kEwsCommitFailed = -10,    // the count after the load or the commit failed
};

// Loads the EWS file into the table. Returns the number of rows in `ews`
// after the load (logged as "EWS %d records (%s)" with the header's
// description), or an ews_load_rc. Files and memory are released on every
// path; a failure before the bulk load leaves the table as it was.
[[nodiscard]] int load_ews();
