// Import and export of lists between files and the tables of the open
// project (lists/list_tables.h). Each writes its result text into the
// message buffer, steps the progress bar once per 1% of its records, and
// takes numbers by pointer; each is also exported with a leading
// underscore.
//
// Range arguments: records before *first (1-based) are skipped; at most
// *limit records are read; with *nth not 0 only records whose number is a
// multiple of it are taken.
//
// Thread-safety: the front end calls them one at a time.
#pragma once

#include <cstdint>

#include "common/export.h"

// Imports DIR/NAME.EXT through the file description (a delimited input with
// a header translation file keeps its header line) into a new list, or,
// with "Add" in mode, appends to list *list after its highest key. "PAVE"
// in mode marks a new list for PAVE. Before any row is written, a name over
// 25 characters, a description that with its header passes 8,192
// characters, or an unusable user-defined field name is refused.
// Returns 0 with "Imported=N Skipped=N"; -1 input; -2 next key; -3 stage
// table (also a refused name or description); -4 attribute table; -5 a
// record cannot be read or inserted (a new list is dropped); -6 statistics;
// -7 lists row; -8 stage indexes; -9 attribute indexes.
NUV_EXPORT int NUVImport(int32_t* list, const char* name, int32_t* stats, const char* dir, const char* file,
                         const char* ext, const char* mode, int32_t* first, int32_t* limit, int32_t* nth,
                         const void* unused1, const void* unused2, const void* unused3);

// Loads a natural export (DIR/NAME.EXT, with its ".ztd" description and,
// when that has user-defined fields, its ".udf" lines) into a new list.
// Every line must be of the natural form; its values are stored as values,
// never as statement text. Returns 0 with "Inserted Stage=N Attribute=N
// Skipped=N"; -1 input or .udf; -2 stage table; -4 attribute table, or a
// line that cannot be read, parsed or inserted (the list is dropped); -6
// lists row; -7 stage indexes; -8 attribute indexes.
NUV_EXPORT int NUVImportNatural(int32_t* list, const char* name, const char* dir, const char* file, const char* ext,
                                const char* mode, int32_t* first, int32_t* limit, int32_t* nth);
