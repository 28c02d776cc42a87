// The ZIP contexts of an address: which ZIPs, cities, city groups and
// finance numbers the searches cover, as the class of the resolved last
// line allows, and the resolution after them.
//
// search_contexts (the search_contexts stage, engine_stages.h) runs, by
// last-line class (lastline_class.h):
//   23, 26   the unique ZIP alone first (one-ZIP context), then as 10 / 11
//   10       the city: alone when it has no finance number, else its city
//            groups as for 11
//   11       the city groups of the non-postal city, two passes, with
//            resolve_status (threshold 96) after each pass
//   20       the ZIP alone
//   21-25    the ZIP's and the city's groups (city_search_lists), two
//            passes; without a finance number of the city (other than 22)
//            the city alone
// and ends with resolve_status (threshold 0) unless a search or a pass
// settled the address. Pass 2 of each group starts from the token usage
// its pass 1 left (usage_rows.h). After the search of the ZIP's own
// context (23, 26, 20, and the first group of 21-25 in each pass) the ZIPs
// that its streets moved to are searched (search_moved_zips); a ZIP that
// the last line dropped for the state (classes 10 and 11) is searched
// before the city (search_dropped_zip).
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

struct thread_record;

// Searches the ZIP contexts of r's resolved last line and resolves the
// candidates; sets OBSERVATION and the chosen index.
void search_contexts(thread_record& r);

// Makes r.city_cz the current context (r.work_cz), with the ZIP key and
// ZIP text of r.zip_cz.
void city_context(thread_record& r);

// Searches each ZIP of the street ZIP-move list (street_zip_moves.h) once,
// in list order, an entry with the ZIP of the entry before it passed over:
// the ZIP as a one-ZIP context (zip_cz's copy with the ZIP's city and
// state from Zip2CtyState and city_cz's city score; not the first
// context, alternate ZIP), searched at level 0 with pass kind
// PASS_MOVED_ZIP. The list is taken whole first (its count becomes 0), as
// every search rewrites it with the moves of its own ZIP. Returns 1 at the
// first search that settles the address, else 0. A failed Zip2CtyState is
// logged under "fx()", sets r.data_failure and ends the walk; a ZIP that
// the data do not hold is passed over.
int search_moved_zips(thread_record& r);

// The same over the rural ZIP-move list (rural_zip_moves.h), which the
// route search fills and searches, each ZIP as a first context so that
// the route search runs there.
int search_moved_zips_rural(thread_record& r);

// Searches the ZIP that the last line dropped for its state (the state
// token holds it) as a one-ZIP context like a moved ZIP's, but as the
// first context, with pass kind PASS_DROPPED_ZIP. Returns 1 when that
// settled the address; 0 otherwise, also when the ZIP is not held by the
// data or its lookup failed (logged as above).
int search_dropped_zip(thread_record& r);
