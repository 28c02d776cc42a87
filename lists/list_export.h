// Export of a list of the open project to a file (see lists/list_import.h
// for the conventions these exports share).
#pragma once

#include <cstdint>

#include "common/export.h"

// Writes list *list to DIR/NAME.EXT: rows in OEL Sequence order (*presort
// not 0) or in key order, under the caller's where clause (one clause,
// appended unchanged). A directed export (*natural 0) writes each row
// through the file description, read under the list description, every row
// treated as fully coded with *coded not 0; a record the writer refuses
// goes with its text to DIR/NAME.ztx. A natural export writes the natural
// lines, the list description (NAME.EXT.ztd) and the user-defined fields
// (NAME.EXT.udf). Rows with a key below *first, or not a multiple of *nth
// (when not 0), are skipped; a key above *last (when above 0) ends it.
// Returns the number of exceptions with "Exported=N Exception=N Skipped=N";
// -1 the row query failed; -2 the outputs cannot be opened; on a failure
// during the rows: -1 a reset DPV (when the file description has DPV
// fields) or a failed natural write, -2 an attribute row cannot be read,
// -3 a record cannot be written.
NUV_EXPORT int NUVExport(int32_t* list, int32_t* presort, int32_t* coded, int32_t* natural, const char* where,
                         const char* dir, const char* file, const char* ext, int32_t* first, int32_t* last,
                         int32_t* nth);
