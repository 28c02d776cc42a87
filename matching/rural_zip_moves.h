// The rural ZIP moves: the ZIPs to which the boxes of a rural route or
// highway contract moved from the ZIP of the search context (the zmv
// table, IsRhcZipMove), kept in the rural ZIP-move list
// (r.search.rural_zip_moves, r.search.counts.rural_moves) for the re-search
// of those ZIPs (zip_contexts.h, search_moved_zips_rural).
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

struct thread_record;

// Rewrites the rural ZIP-move list with the moves of route `route` ("RR 9")
// from the context's ZIP whose number range holds box number `box`.
// Returns the number of entries, which is also the list's count. A failed
// lookup is logged under "query_rural_zip_move()" with "IsRhcZipMove()" and
// sets r.data_failure; both leave the list empty, as does a refused count
// (rural_zip_move_entries).
int query_rural_zip_move(thread_record& r, const char* route, const char* box);

// The entries of the lookup's rows (query_rows of new ZIP, poe, prl, prh)
// counted row_count: 128 rows or more are refused, logged "Too Many ZipMOVE
// records" with the count as code; otherwise each row whose range holds
// box (num_in_range 1 or more) appends {"%05d" of the new ZIP, route, poe,
// prl, prh} while the list has room. Returns the number written.
int rural_zip_move_entries(thread_record& r, const char* rows, int row_count, const char* route, const char* box);
