#include "server/cache_report.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "common/log.h"
#include "refdata/lookup_cache.h"
#include "refdata/refdata_open.h"
#include "server/server_state.h"

namespace {

// The bytes of heap in use, as the C library counts them (0 where it does
// not, as under the address sanitizer).
std::int64_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

}  // namespace

void svc_memory_add(std::int64_t bytes) { the_server().svc_memory.fetch_add(bytes, std::memory_order_relaxed); }

std::int64_t svc_memory() { return the_server().svc_memory.load(std::memory_order_relaxed); }

void cache_report() {
  const refdata_cache_counts data = refdata_cache_report();
  const std::int64_t svc = svc_memory();
  const lookup_cache_counts ams = lookup_cache_report();
  // The reference data's images may lie outside the heap, so the rest is
  // what the heap holds beyond the counted kinds, if anything.
  const std::int64_t etc = std::max<std::int64_t>(0, heap_in_use() - data.total() - svc - ams.bytes);
  char text[640];
  std::snprintf(text, sizeof text,
                "\n\tzp4=%lld\n\tdpv=%lld\n\tlcd=%lld\n\tlot=%lld\n\tlax=%lld\n\tslk=%lld\n\trdi=%lld\n\tsvc=%lld"
                "\n\tetc=%lld\n\tams=%lld\n\t_____________\n\n\ttot=%lld\n"
                "\n\tams: entries=%lld hits=%llu misses=%llu limit=%lld\n",
                static_cast<long long>(data.zp4), static_cast<long long>(data.dpv), static_cast<long long>(data.lcd),
                static_cast<long long>(data.lot), static_cast<long long>(data.lax), static_cast<long long>(data.slk),
                static_cast<long long>(data.rdi), static_cast<long long>(svc), static_cast<long long>(etc),
                static_cast<long long>(ams.bytes), static_cast<long long>(data.total() + svc + etc + ams.bytes),
                static_cast<long long>(ams.entries), static_cast<unsigned long long>(ams.hits),
                static_cast<unsigned long long>(ams.misses), static_cast<long long>(ams.limit));
  NUVLog("Cache", text, nullptr);
}
