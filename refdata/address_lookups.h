// The lookups of one address. While a thread matches one address, the read
// statements it runs give the same rows every time, and the engine runs
// some of them more than once (the same ZIP's rows for each reading of the
// address, the same street for each candidate). An address scope keeps, on
// the calling thread and for that address alone, every result that the
// process-wide lookup cache does not keep (the cache is off, or the result
// is larger than a shard's share), so that a statement the address runs
// again is answered from memory: the same rows in the same order as the
// database gives them.
//
// The lookup cache (lookup_cache.h) asks this module first and hands it
// what it does not keep itself; callers never see the difference. Only
// statements that begin with "SELECT" and ran to the end are kept, as in
// the cache. Bound: kAddressMemoBytes per thread; a result that does not
// fit in what is left is not kept. A close or an open of the reference data
// (lookup_cache_close, lookup_cache_open) empties every thread's memo
// before its next find.
//
// Thread-safety: everything but address_memo_forget_all works on the
// calling thread's own memo; address_memo_forget_all may be called from
// any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "refdata/lookup_cache.h"

// Per thread, for one address. Decision: 1 MiB holds every result a
// street address of the state universe reads, and keeps a pool of 64
// threads within 64 MiB.
inline constexpr std::size_t kAddressMemoBytes = std::size_t{1} << 20;

// Opens the address scope of the calling thread for its lifetime; a scope
// made while another is open on the thread (a retry within the same
// address) is part of the outer one. Ending the outermost empties the memo
// and, under NUV_AMS_STATEMENT_TALLY, reports the address's statements
// (statement_tally.h).
class address_lookups_scope {
 public:
  address_lookups_scope();
  ~address_lookups_scope();
  address_lookups_scope(const address_lookups_scope&) = delete;
  address_lookups_scope& operator=(const address_lookups_scope&) = delete;
};

// True while an address scope is open on the calling thread.
bool address_memo_open();

// Copies the kept result of (kind, statement) into *out and returns true;
// false when no scope is open or it holds none.
bool address_memo_find(lookup_kind kind, std::string_view statement, lookup_result* out);

// Keeps a copy of a result that ran to the end while a scope is open and it
// fits in what is left of kAddressMemoBytes.
void address_memo_store(lookup_kind kind, std::string_view statement, const lookup_result& result);

// Empties every thread's memo before its next find (the data closed or
// opened again).
void address_memo_forget_all();
