// The process-wide cache of reference lookups: the results of the read
// statements that the query layer runs (CountAMSII, FetchAMSII,
// FetchAMSII_CD and the stored and streamed rows of lookup_sql.h), keyed by
// the kind of result and the statement text, which holds every value
// already escaped. The reference data are only read while they are open,
// so a statement gives the same rows until they are closed: a hit answers
// without a round trip to the database server.
//
// What is cached: only statements that begin with "SELECT" and ran to the
// end (a failed statement, a result that did not fit, a stream cut short
// are never stored). Everything else (index preloads, the EWS load, the
// psql command, whose statements begin with "SET STATEMENT", the PS Form
// 3553 table, which its own module reads and writes directly) passes by.
//
// Bounds: AMS_CACHE_MB of memory (0: off), split over kLookupCacheShards
// shards by the key's hash; each shard evicts by the clock (second chance)
// rule, so an entry read since the hand last passed stays and the hot
// entries remain. An entry larger than a shard's share is not stored.
//
// Within an address scope (address_lookups.h) a result that the shards do
// not keep (the cache is off, or it is larger than a shard's share) is kept
// by the thread for the rest of the address: find asks that memo first, and
// hits there are not counted; takes and share then count the memo in.
//
// Life: lookup_cache_open at the end of a successful open of the AMS-II
// data sets the bound and empties the cache; lookup_cache_close (every
// close and the start of every open) empties it and turns it off, so a
// result never outlives the data it came from.
//
// Thread-safety: every function may be called from any thread. Readers of
// one shard share its lock and never wait on each other; an insert or an
// eviction takes the shard's lock alone. Open and close are meant for the
// thread that opens the data while no lookup runs, but are safe at any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kLookupCacheShards = 64;

// The kind of result, part of the key: the same statement gives a
// different text through each runner.
enum class lookup_kind : char {
  count = 'C',   // CountAMSII: count and missing-table flag
  rows = 'R',    // FetchAMSII: query_rows text
  list = 'L',    // FetchAMSII_CD: comma list
  table = 'T',   // stored_rows and row_stream: every value with its NULL flag
};

// One cached result. For count, rows and list, `count` and `text` are what
// the runner returns (count, missing); for table, `fields` values a row,
// `text` all values one after another, `ends[i]` the end of value i in
// text and `nulls[i]` 1 for a NULL.
struct lookup_result {
  int count = 0;
  int missing = 0;
  unsigned fields = 0;
  std::string text;
  std::vector<std::uint32_t> ends;
  std::vector<std::uint8_t> nulls;

  std::size_t rows() const { return fields == 0 ? 0 : ends.size() / fields; }
  // Value `field` of row `row` (no bounds check: callers stay within
  // rows() and fields).
  std::string_view value(std::size_t row, unsigned field) const;
  bool is_null(std::size_t row, unsigned field) const { return nulls[row * fields + field] != 0; }
  // Appends one value of a table.
  void add_value(const char* data, std::size_t length, bool null);
  void clear();
};

// The key of a result: the kind's letter, then the statement. Built in a
// buffer of the calling thread that the next call overwrites.
const std::string& lookup_key(lookup_kind kind, std::string_view statement);

// Hashes keys as texts, so that a map of keys is searched by a view.
struct lookup_key_hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

// True when the cache is on, or an address scope is open on the calling
// thread, and the statement is one it keeps (begins with "SELECT").
bool lookup_cache_takes(std::string_view statement);

// Copies the cached result of (kind, statement) into *out and returns true
// (a hit); false (a miss, counted) when there is none. Not counted, and
// false, when lookup_cache_takes is false.
bool lookup_cache_find(lookup_kind kind, std::string_view statement, lookup_result* out);

// Stores a copy of the result of a statement that ran to the end, unless
// lookup_cache_takes is false or it is larger than a shard's share. May
// evict entries of the same shard.
void lookup_cache_store(lookup_kind kind, std::string_view statement, const lookup_result& result);

// The largest entry the cache stores: a shard's share of the bound, or
// kAddressMemoBytes when that is larger and an address scope is open on
// the calling thread (0 when off and no scope is open). Readers of a long
// stream stop keeping its rows beyond it.
std::size_t lookup_cache_share();

// Empties the cache, sets its bound to `bytes` (0: off) and starts its
// hits and misses from 0.
void lookup_cache_open(std::size_t bytes);

// Empties the cache and turns it off.
void lookup_cache_close();

// The cache's report: bytes held (keys, values and bookkeeping), the
// bound, entries, and hits and misses since the open.
struct lookup_cache_counts {
  std::int64_t bytes = 0;
  std::int64_t limit = 0;
  std::int64_t entries = 0;
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
};
lookup_cache_counts lookup_cache_report();

// The statements of the entries held now, each once, in no set order (the
// query plan checks read them after a run).
std::vector<std::string> lookup_cache_statements();
