/*
 * Keeps a memo of statement results per thread, alive while that thread has a scope open. Find and
 * store do nothing useful outside a scope, and both compare the memo's generation with a
 * process-wide counter before they use its entries. Raising that counter is how one thread
 * invalidates the memos of the others without touching them.
 */
#include "refdata/address_lookups.h"

#include <atomic>
#include <string>
#include <unordered_map>

#include "refdata/statement_tally.h"

namespace {

struct address_memo {
  int depth = 0;  // open scopes on this thread
  std::uint64_t generation = 0;
  std::size_t bytes = 0;
  // The transparent hash and equality let find take a string_view without building a string for
  // it.
  std::unordered_map<std::string, lookup_result, lookup_key_hash, std::equal_to<>> entries;

  void clear() {
    entries.clear();
    bytes = 0;
  }
};

// Raised by every close and open of the data; a memo of an older one is
// emptied before it answers.
std::atomic<std::uint64_t> data_generation{0};

address_memo& thread_memo() {
  thread_local address_memo memo;
  return memo;
}

std::size_t result_bytes(const std::string& key, const lookup_result& r) {
  return key.size() + r.text.size() + r.ends.size() * sizeof(std::uint32_t) + r.nulls.size() + sizeof r;
}

}  // namespace

address_lookups_scope::address_lookups_scope() {
  address_memo& m = thread_memo();
  // Only the outermost scope empties the memo and begins the tally; an inner one just raises the
  // depth, so a retry keeps the results found so far.
  if (m.depth++ != 0) return;
  m.clear();
  m.generation = data_generation.load(std::memory_order_acquire);
  statement_tally_begin();
}

address_lookups_scope::~address_lookups_scope() {
  address_memo& m = thread_memo();
  if (--m.depth != 0) return;
  m.clear();
  statement_tally_end();
}

bool address_memo_open() { return thread_memo().depth != 0; }

bool address_memo_find(lookup_kind kind, std::string_view statement, lookup_result* out) {
  address_memo& m = thread_memo();
  // An empty memo answers before any key is built, and leaves the generation as it was; the next
  // store brings it up to date.
  if (m.depth == 0 || m.entries.empty()) return false;
  if (const std::uint64_t g = data_generation.load(std::memory_order_acquire); g != m.generation) {
    m.clear();
    m.generation = g;
    return false;
  }
  const auto it = m.entries.find(std::string_view(lookup_key(kind, statement)));
  if (it == m.entries.end()) return false;
  *out = it->second;
  return true;
}

void address_memo_store(lookup_kind kind, std::string_view statement, const lookup_result& result) {
  address_memo& m = thread_memo();
  if (m.depth == 0 || !statement.starts_with("SELECT")) return;
  if (const std::uint64_t g = data_generation.load(std::memory_order_acquire); g != m.generation) {
    m.clear();
    m.generation = g;
  }
  const std::string& key = lookup_key(kind, statement);
  const std::size_t bytes = result_bytes(key, result);
  // A result that does not fit is refused and nothing is evicted for it.
  if (m.bytes + bytes > kAddressMemoBytes) return;
  // A key already held keeps its first result, and its bytes are not counted twice.
  if (m.entries.try_emplace(key, result).second) m.bytes += bytes;
}

void address_memo_forget_all() { data_generation.fetch_add(1, std::memory_order_acq_rel); }
