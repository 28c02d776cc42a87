#include "refdata/lookup_cache.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "refdata/address_lookups.h"

namespace {

struct cache_entry {
  lookup_result result;
  std::size_t bytes = 0;
  // Set by a hit; the clock hand clears it once before it may evict.
  std::atomic<bool> referenced{false};
};

using entry_map = std::unordered_map<std::string, cache_entry, lookup_key_hash, std::equal_to<>>;
using entry_node = entry_map::value_type;

struct alignas(64) cache_shard {
  std::shared_mutex mutex;
  entry_map entries;
  std::vector<entry_node*> ring;  // the clock's order; an evicted slot takes the last entry
  std::size_t hand = 0;
  std::size_t bytes = 0;
  std::atomic<std::uint64_t> hits{0};
  std::atomic<std::uint64_t> misses{0};
};

std::array<cache_shard, kLookupCacheShards> shards;
std::atomic<std::size_t> limit_bytes{0};

// A shard's part of the bound.
std::size_t shard_share() { return limit_bytes.load(std::memory_order_relaxed) / kLookupCacheShards; }

// The map's buckets use the low bits of the hash; the shard takes higher ones.
cache_shard& shard_of(const std::string& key) { return shards[(lookup_key_hash{}(key) >> 20) % kLookupCacheShards]; }

// The bytes an entry holds: its node and bookkeeping, then its texts.
std::size_t entry_bytes(const std::string& key, const lookup_result& r) {
  return sizeof(entry_node) + 2 * sizeof(void*) + key.capacity() + r.text.capacity() +
         r.ends.capacity() * sizeof(std::uint32_t) + r.nulls.capacity();
}

// Evicts entries by the clock rule until `need` more bytes fit the share.
void make_room(cache_shard& s, std::size_t need, std::size_t share) {
  while (s.bytes + need > share && !s.ring.empty()) {
    if (s.hand >= s.ring.size()) s.hand = 0;
    entry_node* node = s.ring[s.hand];
    if (node->second.referenced.exchange(false, std::memory_order_relaxed)) {
      ++s.hand;
      continue;
    }
    s.bytes -= node->second.bytes;
    s.ring[s.hand] = s.ring.back();
    s.ring.pop_back();
    s.entries.erase(s.entries.find(node->first));
  }
}

void empty_all(std::size_t new_limit, bool reset_counts) {
  for (cache_shard& s : shards) {
    std::unique_lock lock(s.mutex);
    s.entries.clear();
    s.ring.clear();
    s.hand = 0;
    s.bytes = 0;
    if (reset_counts) {
      s.hits.store(0, std::memory_order_relaxed);
      s.misses.store(0, std::memory_order_relaxed);
    }
  }
  limit_bytes.store(new_limit, std::memory_order_relaxed);
}

}  // namespace

const std::string& lookup_key(lookup_kind kind, std::string_view statement) {
  thread_local std::string key;
  key.assign(1, static_cast<char>(kind));
  key.append(statement);
  return key;
}

std::string_view lookup_result::value(std::size_t row, unsigned field) const {
  const std::size_t i = row * fields + field;
  // Each value is followed by a NUL in text, so that it reads as a C text.
  const std::size_t start = i == 0 ? 0 : ends[i - 1] + 1;
  return std::string_view(text).substr(start, ends[i] - start);
}

void lookup_result::add_value(const char* data, std::size_t length, bool null) {
  if (length > 0) text.append(data, length);
  ends.push_back(static_cast<std::uint32_t>(text.size()));
  text.push_back('\0');
  nulls.push_back(null ? 1 : 0);
}

void lookup_result::clear() {
  count = 0;
  missing = 0;
  fields = 0;
  text.clear();
  ends.clear();
  nulls.clear();
}

bool lookup_cache_takes(std::string_view statement) {
  return (limit_bytes.load(std::memory_order_relaxed) != 0 || address_memo_open()) && statement.starts_with("SELECT");
}

bool lookup_cache_find(lookup_kind kind, std::string_view statement, lookup_result* out) {
  if (!lookup_cache_takes(statement)) return false;
  // The address's own memo holds only what the shared entries do not.
  if (address_memo_find(kind, statement, out)) return true;
  if (limit_bytes.load(std::memory_order_relaxed) == 0) return false;
  const std::string& key = lookup_key(kind, statement);
  cache_shard& s = shard_of(key);
  std::shared_lock lock(s.mutex);
  const auto it = s.entries.find(std::string_view(key));
  if (it == s.entries.end()) {
    s.misses.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  cache_entry& e = it->second;
  // Written only when it changes, so that readers of a hot entry do not
  // fight over its cache line.
  if (!e.referenced.load(std::memory_order_relaxed)) e.referenced.store(true, std::memory_order_relaxed);
  out->count = e.result.count;
  out->missing = e.result.missing;
  out->fields = e.result.fields;
  out->text.assign(e.result.text);
  out->ends.assign(e.result.ends.begin(), e.result.ends.end());
  out->nulls.assign(e.result.nulls.begin(), e.result.nulls.end());
  s.hits.fetch_add(1, std::memory_order_relaxed);
  return true;
}

namespace {

// Stores the entry in its shard; false when it is not kept there.
bool store_shared(lookup_kind kind, std::string_view statement, const lookup_result& result) {
  const std::string& key = lookup_key(kind, statement);
  cache_shard& s = shard_of(key);
  std::unique_lock lock(s.mutex);
  const std::size_t share = shard_share();
  auto [it, added] = s.entries.try_emplace(key);
  if (!added) return true;  // stored by another thread meanwhile
  cache_entry& e = it->second;
  e.result = result;
  e.result.text.shrink_to_fit();
  e.result.ends.shrink_to_fit();
  e.result.nulls.shrink_to_fit();
  e.bytes = entry_bytes(it->first, e.result);
  if (e.bytes > share) {
    s.entries.erase(it);
    return false;
  }
  make_room(s, e.bytes, share);
  s.ring.push_back(&*it);
  s.bytes += e.bytes;
  return true;
}

}  // namespace

void lookup_cache_store(lookup_kind kind, std::string_view statement, const lookup_result& result) {
  if (!lookup_cache_takes(statement)) return;
  const bool shared = limit_bytes.load(std::memory_order_relaxed) != 0 && store_shared(kind, statement, result);
  if (!shared) address_memo_store(kind, statement, result);
}

std::size_t lookup_cache_share() {
  return std::max(shard_share(), address_memo_open() ? kAddressMemoBytes : 0);
}

void lookup_cache_open(std::size_t bytes) {
  empty_all(bytes, true);
  address_memo_forget_all();
}

void lookup_cache_close() {
  empty_all(0, false);
  address_memo_forget_all();
}

lookup_cache_counts lookup_cache_report() {
  lookup_cache_counts c;
  c.limit = static_cast<std::int64_t>(limit_bytes.load(std::memory_order_relaxed));
  for (cache_shard& s : shards) {
    std::shared_lock lock(s.mutex);
    c.bytes += static_cast<std::int64_t>(s.bytes);
    c.entries += static_cast<std::int64_t>(s.entries.size());
    c.hits += s.hits.load(std::memory_order_relaxed);
    c.misses += s.misses.load(std::memory_order_relaxed);
  }
  return c;
}

std::vector<std::string> lookup_cache_statements() {
  std::vector<std::string> statements;
  for (cache_shard& s : shards) {
    std::shared_lock lock(s.mutex);
    // The key is the kind's letter, then the statement.
    for (const entry_node& e : s.entries) statements.push_back(e.first.substr(1));
  }
  std::sort(statements.begin(), statements.end());
  statements.erase(std::unique(statements.begin(), statements.end()), statements.end());
  return statements;
}
