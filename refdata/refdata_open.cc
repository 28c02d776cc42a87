/*
 * Runs the open as a chain in which the AMS-II step comes first, because the later steps take its
 * data version and, for the restricted services and eLOT, its served ZIP prefixes. A step that
 * succeeds here sets its bit in a shared flag word, and ZtClose reads that word to decide what to
 * release. When a step after AMS-II fails, its error is logged before ZtClose runs, and the step's
 * own code is returned, not the close's.
 */
#include "refdata/refdata_open.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "common/log.h"
#include "common/thread_context.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_open.h"
#include "refdata/amsii_status.h"
#include "refdata/dpv_tables.h"
#include "refdata/elot.h"
#include "refdata/lacs_data.h"
#include "refdata/lookup_cache.h"
#include "refdata/rdi.h"
#include "refdata/restricted_svcs.h"
#include "refdata/slk.h"
#include "refdata/zip4_block.h"

namespace {

// Holds the AMS-II, ZIP+4 and eLOT bits; open_flags() merges in the restricted services' bits when
// it is read.
std::atomic<uint32_t> flags{0};
std::atomic<uint8_t> elot_byte{0};
memory_options memory;

// Logs a failed open step with the reader's result and the data path (null
// for none).
void log_step_failure(int code, const char* format, int rc, const char* path) {
  char* text = thread_common_context().message;
  std::snprintf(text, common_thread_context::kMessageSize, format, rc);
  NUVLogErr(code, "fx()", text, path);
}

// The served ZIP prefixes of the open AMS-II data, one byte each.
std::array<uint8_t, 100> served_prefixes() {
  std::array<uint8_t, 100> served{};
  for (int p = 0; p < 100; ++p) served[p] = static_cast<uint8_t>(amsii_prefix_served(p));
  return served;
}

}  // namespace

int ZtOpen(const char* data_dir, const char* host_text, int load_keys, int service_bits, int cache_bits,
           const char* dpv_path, const char* lax_path, const char* zp4_path, const char* lot_path) {
  // Set before any step can fail, so the options of a failed open stay readable too.
  memory.zip4 = (cache_bits & 1) != 0;
  memory.dpv = (cache_bits & 2) != 0;
  memory.lacs = (cache_bits & 4) != 0;

  const int name_keys = load_keys < 0 ? 1 : 0;
  // Widened to 64 bits before the sign changes, since negating the smallest int would overflow.
  // For example, -500 gives name_keys 1 and threshold 500, while 65536 wraps to threshold 0.
  const int64_t magnitude = load_keys < 0 ? -int64_t{load_keys} : int64_t{load_keys};
  const int threshold = static_cast<uint16_t>(magnitude);
  if (OpenAMSII(data_dir, host_text, service_bits, name_keys, threshold) != kOpenAmsiiOk) {
    NUVLogErr(kZtOpenAmsiiFailed, "fx()", "OpenAMSII() failure", nullptr);
    return kZtOpenAmsiiFailed;
  }
  flags.fetch_or(kOpenAmsii, std::memory_order_relaxed);

  if (const int rc = openzp4(zp4_path, amsii_data_version(), memory.zip4); rc != 0) {
    log_step_failure(kZtOpenZip4Failed, "OpenZip4() failure rc=%d", rc, zp4_path);
    (void)ZtClose();
    return kZtOpenZip4Failed;
  }
  flags.fetch_or(kOpenZip4, std::memory_order_relaxed);

  const restricted_setup setup{amsii_data_version(), limited_service_area() != 0, memory.dpv, memory.lacs};
  if (const int rc = OpenRestrictedSvcs(service_bits, zp4_path, dpv_path, lax_path, served_prefixes(), setup);
      rc != 0) {
    // Logged without a path, since the step takes three folders and rc tells which service failed.
    log_step_failure(kZtOpenRestrictedFailed, "OpenRestrictedSvcs() failure rc=%d", rc, nullptr);
    (void)ZtClose();
    return kZtOpenRestrictedFailed;
  }

  if ((service_bits & kServiceElot) != 0) {
    if (const int rc = openelot(lot_path, amsii_data_version(), served_prefixes()); rc != 0) {
      log_step_failure(kZtOpenElotFailed, "OpenLOT() failure rc=%d", rc, lot_path);
      (void)ZtClose();
      return kZtOpenElotFailed;
    }
    flags.fetch_or(kOpenElot, std::memory_order_relaxed);
    elot_byte.store(kServiceElot, std::memory_order_relaxed);
  }
  return kZtOk;
}

int ZtClose() {
  // One snapshot steers the whole close; dpv_close below clears the restricted bits while it runs.
  const uint32_t open = open_flags();
  if (open == 0) return kZtOk;
  if ((open & kOpenAmsii) != 0) {
    lookup_cache_close();
    (void)close_ams_db();
  }
  dpv_close(served_prefixes());
  if ((open & kOpenElot) != 0) {
    // The byte goes to 0 before the sections are freed, so it does not announce sections that are
    // already gone.
    elot_byte.store(0, std::memory_order_relaxed);
    if (elot_free() != 0) return kZtCloseElotFailed;
  }
  if ((open & kOpenZip4) != 0 && closezp4() != 0) return kZtCloseZip4Failed;
  NUVLog("AMS-II Closed", nullptr, nullptr);
  // Reached when no close step failed; an earlier return keeps the flag word as it was.
  flags.store(0, std::memory_order_relaxed);
  return kZtOk;
}

uint32_t open_flags() { return flags.load(std::memory_order_relaxed) | restricted_open_flags(); }

uint8_t elot_available() { return elot_byte.load(std::memory_order_relaxed); }

memory_options refdata_memory_options() { return memory; }

refdata_cache_counts refdata_cache_report() {
  refdata_cache_counts c;
  c.zp4 = zip4_memory_bytes();
  c.dpv = dpv_memory_bytes();
  c.lcd = dpv_lcd_memory_bytes();
  c.lot = elot_memory_bytes();
  c.lax = lacs_memory_bytes();
  c.slk = slk_memory_bytes();
  c.rdi = rdi_memory_bytes();
  return c;
}
