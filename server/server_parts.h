// The server's own parts as the core calls them through its hooks
// (svc_parts.h): the PS Form 3553 counters of this process's server and
// its cache report.
#pragma once

// Loads the table row ps3553 into the global set at start; 0, or a
// negative code (Svc -3).
int server_read_counters();

// Counts the address request the calling thread has just answered by its
// chosen candidate (none chosen: by its last-line marks): into the current
// slot's set in pool mode, else into the global set.
void server_count_request();

// At stop: sums every slot's set into the global set, saves the table row
// and writes the merge file; 0, or a negative code.
int server_save_counters();

// Writes the cache report to the log; 0.
int server_cache_report();
