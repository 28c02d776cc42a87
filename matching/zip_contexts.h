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
// its pass 1 left (usage_rows.h).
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
