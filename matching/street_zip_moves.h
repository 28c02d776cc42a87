// The street ZIP moves of the Publication 28 strategy: the ZIPs to which
// the numbers of the address's street moved from the ZIP of the current
// search context (the zmv table, IsPhyZipMove), kept in the street ZIP-move
// list (r.search.street_zip_moves, r.search.counts.street_moves) for the
// re-search of those ZIPs (zip_contexts.h, search_moved_zips). The rural
// routes keep a list of their own, filled by the rural search.
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

struct thread_record;

// Most rows a ZIP-move lookup admits; more are refused as a whole.
constexpr int ZIP_MOVE_ROWS_MAX = 127;

struct zip_move_entry;

// The entries of a ZIP-move lookup's rows (query_rows of new ZIP, poe,
// prl, prh) counted row_count, into list (ZIP_MOVE_LIST_SIZE entries):
// more than ZIP_MOVE_ROWS_MAX rows are refused as a whole, logged "Too
// Many ZipMOVE records" under `where` with the count as code; otherwise
// each row whose range holds `number` (num_in_range 1 or more) gives
// {"%05d" of the new ZIP, street, poe, prl, prh}, in row order. Returns the
// number written.
int zip_move_entries(const char* rows, int row_count, const char* number, const char* street, const char* where,
                     zip_move_entry* list);

// The ZIP text of the current search context (r.search.search_cz): the
// ZIP code of a context of one ZIP, or of the last line's ZIP, also of one
// that only a ZIP-move table knows; empty for a city's contexts without
// the last line's ZIP.
const char* context_zip_text(const thread_record& r);

// Rewrites the street ZIP-move list with the moves of the current street
// reading (r.parse.chosen_street: name, suffix and directionals, NULL
// conditions for the missing ones) from the context's ZIP, in the scope's
// current state: one entry per row whose range holds the reading's
// primary number (num_in_range 1 or more), in row order: the new ZIP
// ("%05d"), the street name, the odd/even code, low and high. Returns the
// number of entries, which is also the list's count. 128 rows or more are
// refused (logged "Too Many ZipMOVE records" under "Pub28ExecuteZipMove()"
// with the row count as code) and a failed lookup is logged with
// "IsPhyZipMove()" and sets r.data_failure: both leave the list empty.
int Pub28ExecuteZipMove(thread_record& r);
