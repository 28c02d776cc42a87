// The cache report: one log entry titled "Cache" with the bytes of memory
// the server holds, by kind, and their sum:
//
// | line  | bytes of                                                   |
// |-------|------------------------------------------------------------|
// | zp4   | ZIP+4 file images (refdata_cache_report)                   |
// | dpv   | DPV bit tables                                             |
// | lcd   | DPV replacement lists                                      |
// | lot   | eLOT sections                                              |
// | lax   | LACSLink tables                                            |
// | slk   | the SuiteLink file image                                   |
// | rdi   | RDI tables                                                 |
// | svc   | the server's own allocations (svc_memory_add)              |
// | etc   | the rest of the heap in use (never below 0)                |
// | ams   | the reference lookup cache (lookup_cache_report)           |
// | tot   | the sum                                                    |
//
// then the lookup cache's entries, hits and misses since the data were
// opened, and its bound in bytes (0: off).
//
// Text: "\n\tzp4=%lld\n\tdpv=%lld\n\tlcd=%lld\n\tlot=%lld\n\tlax=%lld\n\tslk=%lld
// \n\trdi=%lld\n\tsvc=%lld\n\tetc=%lld\n\tams=%lld\n\t_____________\n\n\ttot=%lld\n
// \n\tams: entries=%lld hits=%llu misses=%llu limit=%lld\n".
//
// Thread-safety: any thread; the counts are read without a lock and may be
// a moment old.
#pragma once

#include <cstdint>

// Writes the cache report to the log.
void cache_report();

// Adds bytes (negative: subtracts) to the server's own count ("svc"): the
// server adds each allocation of its slots and buffers and subtracts it
// when freed.
void svc_memory_add(std::int64_t bytes);

// The server's own count now.
std::int64_t svc_memory();
