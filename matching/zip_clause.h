// The ZIP selection of the street searches of the current ZIP context.
//
// zip_clause reads the current context (r.work_cz) and writes, into the
// thread's lookup scope, its scope kind, the ZIPs the street searches
// cover and the order of their rows (refdata/lookup_scope.h); the
// statement builder alone turns them into SQL.
//
//   kind 4 (one ZIP)       its ZIP key; single ZIP, rows unordered
//   kind 3 (ZIP keys)      its non-postal ZIP-key list
//   kind 2 (city keys)     the ZIPs of its city key, or of the context's
//                          city-key list (r.search.context.city_key_list)
//                          when the city key is -1, read from zp5
//   kind 1 (finance)       the ZIPs of its finance number, or of its
//                          finance list when the number is -1, from zp5
//   kind 0 (city group)    its single ZIP when it has one (single ZIP,
//                          unordered), else its city group
// Other than single ZIP, the rows come nearest the context's ZIP key
// first, then by svc; by svc alone when the context has no ZIP key.
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

struct thread_record;

// Builds the ZIP selection of r's current context. Returns true when the
// street searches have ZIPs to search; false when the selection is empty
// (a list with no ZIP, or a failed zp5 read, which is logged and sets
// r.data_failure): the context then runs no street query.
bool zip_clause(thread_record& r);
