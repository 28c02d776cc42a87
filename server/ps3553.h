// The PS Form 3553 counters of the address server: the table that keeps
// them over the server's life, the counting of answered address requests
// and the save at stop.
//
// The counts are cumulative: read_3553 loads them from the one-row table
// ps3553 of the AMS-II database at start, every answered address request
// grows one set (ps3553_count, common/ps3553_counts.h), and save_3553 writes them back at stop.
// The merge file that the front end fills the form from is
// ps3553_merge_file.h.
//
//   table ps3553 (exactly one row; every column INTEGER UNSIGNED, in the
//   order of ps3553_counter)
//   column  CNT ZP4 CRT ZP5 HEX HDF REX RDF LAX LOT DPV EWS SLK RDI
//   A column that is NULL or empty reads as 0.
//
// The statements run on the calling thread's own AMS-II connection
// (refdata/amsii_connect.h), in its statement buffer; they hold no text
// from outside, only the program's own words and numbers.
//
// Thread-safety: read_3553 and save_3553 run on the thread that starts or
// stops the server, while no other thread writes the global set.
// ps3553_count writes the set it is given, which only the calling thread
// writes; readers of that set may run at the same time.
#pragma once

#include <string_view>

#include "common/ps3553_counts.h"

struct server_state;

// Results of read_3553.
enum read_3553_rc : int {
  kRead3553Ok = 0,
  kRead3553Failed = -1,          // the SELECT failed: logged with the MySQL error number under "fx()"
  kRead3553CreateFailed = -2,    // the missing table could not be created or given its row
  kRead3553BadColumns = -3,      // the row has fewer than 14 columns (logged "Expecting 14 columns")
  kRead3553NoResult = -4,        // the SELECT gave no result set
  kRead3553NoRows = -5,          // "No ROWS"
  kRead3553TooManyRows = -6,     // "Too Many ROWS"
};

// Loads the table's row into `global` (every count replaced) and logs the
// report. A missing table (MySQL error 1146) is created and given its row
// (CNT 0, the other columns NULL); the entry "PS-3553 Statistics" then says
// "- initialized -" and `global` is cleared. Connects the thread first when
// it has no connection. Returns a read_3553_rc; each failure is logged and
// leaves `global` unchanged.
[[nodiscard]] int read_3553(ps3553_counts& global);

// Logs `global` as the entry "PS-3553 Statistics", one line per count
// ("Total=", "Zip+4=", "CRT=", "Zip=", "HR(exact= default=)",
// "RR(exact= default=)", "LAX=", "LOT=", "DPV=", "EWS=", "SLK=", "RDI=").
void ps3553_report(const ps3553_counts& global);

// Results of ps3553_exec.
enum ps3553_exec_rc : int {
  kExec3553Ok = 0,
  kExec3553NoConnection = -1,  // the thread could not be connected (logged by the connect)
  kExec3553Failed = -2,        // logged with code -1, the statement and the MySQL error
};

// Runs the statement in the calling thread's statement buffer on its own
// AMS-II connection, connecting the thread first when it is not connected.
// A result set the statement gives is dropped. Returns a ps3553_exec_rc.
[[nodiscard]] int ps3553_exec();

// Results of save_3553.
enum save_3553_rc : int {
  kSave3553Ok = 0,
  kSave3553TableFailed = -1,  // the UPDATE failed, also once more on a new connection (both logged)
  kSave3553FileFailed = -2,   // the table was updated; the merge file was not written (logged)
};

// The save at stop: moves the counts of every pool and persistent slot of
// `server` into its global set (each slot is left at 0, so a second save
// adds nothing twice), writes the global set into the table (a failed
// UPDATE is run once more after reconnecting the thread), logs the report
// when the table was written, and writes the merge file from the global
// set. The global set keeps every count whatever fails. A slot's thread
// may still count meanwhile (PanicStop): a count is then either moved or
// stays in its slot, never both. Returns a save_3553_rc.
[[nodiscard]] int save_3553(server_state& server);
