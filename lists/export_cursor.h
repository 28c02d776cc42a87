// The row cursor of an export: streams the rows of a stage table on the
// main project connection, one at a time, while the second connection stays
// free for the attribute rows.
//
// Thread-safety: one cursor at a time (library state).
#pragma once

#include "lists/list_tables.h"

// The 42 column values of one stage row (lists/list_tables.h order); a NULL
// column (ano, dpv) is nullptr. Valid until the next fetch or the close.
using stage_row = const char* [kStageColumns];

// Counts the rows of stgiN with the where clause (a missing table counts 0),
// then starts streaming "SELECT * FROM stgiN" with the where clause and the
// order clause ("ORDER BY f11, f12, f10, apk" when order is empty or null).
// Returns the count; -1 the count failed; -2 the count had no result; -3
// the row query failed; -4 it had no result. A count that is not one row
// of one column logs "Not count(*) result" with -3 and returns 0.
[[nodiscard]] long open_export_cursor(const char* location, long n, const char* where, const char* order);
// Fills row and returns 0, or -1 when no row is left (or no cursor is open).
[[nodiscard]] int fetch_export_row(stage_row& row);
// Reads and drops the rest of the rows and ends the cursor.
void close_export_cursor();
