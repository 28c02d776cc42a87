// The address record of one exported stage row: filled from the row's
// columns by its result level, then prepared for the output description
// (the file description) as the record writer expects it.
//
// Result level: the number of leading '*' of erc (4 with the coded flag);
// a row is coded at level 1 or more and ZIP+4-coded at level 3 or more.
#pragma once

#include "lists/address_record.h"
#include "lists/export_cursor.h"

// The result level of a stored CASS Error Code.
int stage_result_level(const char* erc);

// Clears the record and fills it from row: key, error code, general lines,
// fields 1-15; fields 16-31 when ZIP+4-coded, and when only coded all but
// 26, 29 and 30 (f30 stays packed in field 30 until prepared); USER Flags,
// the address type (only when coded), CASS Flags and PMB.
void load_stage_row(const stage_row& row, int level, address_record& record);

// Prepares the loaded record for the output description (lists().file_desc)
// of a list held under lists().list_desc: PMB prefix, user flags, the
// result fields of its level, joins. Reads and writes lists().record.
void prepare_export_record(int level);
