#include "refdata/refdata_open.h"

#include <atomic>
#include <cstdint>

#include "common/log.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_open.h"

namespace {

std::atomic<uint32_t> flags{0};
memory_options memory;

}  // namespace

int ZtOpen(const char* data_dir, const char* host_text, int load_keys, int service_bits, int cache_bits,
           [[maybe_unused]] const char* dpv_path, [[maybe_unused]] const char* lax_path,
           [[maybe_unused]] const char* zp4_path, [[maybe_unused]] const char* lot_path) {
  memory.zip4 = (cache_bits & 1) != 0;
  memory.dpv = (cache_bits & 2) != 0;
  memory.lacs = (cache_bits & 4) != 0;

  const int name_keys = load_keys < 0 ? 1 : 0;
  const int64_t magnitude = load_keys < 0 ? -int64_t{load_keys} : int64_t{load_keys};
  const int threshold = static_cast<uint16_t>(magnitude);
  if (OpenAMSII(data_dir, host_text, service_bits, name_keys, threshold) != kOpenAmsiiOk) {
    NUVLogErr(kZtOpenAmsiiFailed, "fx()", "OpenAMSII() failure", nullptr);
    return kZtOpenAmsiiFailed;
  }
  flags.fetch_or(kOpenAmsii, std::memory_order_relaxed);
  return kZtOk;
}

int ZtClose() {
  const uint32_t open = flags.load(std::memory_order_relaxed);
  if (open == 0) return kZtOk;
  if ((open & kOpenAmsii) != 0) (void)close_ams_db();
  NUVLog("AMS-II Closed", nullptr, nullptr);
  flags.store(0, std::memory_order_relaxed);
  return kZtOk;
}

uint32_t open_flags() { return flags.load(std::memory_order_relaxed); }

memory_options refdata_memory_options() { return memory; }
