/*
 * Opens four data sets in a fixed order, stops at the first fatal failure, and records what opened
 * in one flag word and three availability bytes. Each step records its service only after its open
 * has succeeded, so after a failure the record names just the services opened before it. dpv_close
 * releases the data first and then zeroes the record, which the four getters read.
 */
#include "refdata/restricted_svcs.h"

#include <atomic>

#include "common/log.h"
#include "refdata/dpv_tables.h"
#include "refdata/lacs_data.h"
#include "refdata/rdi.h"
#include "refdata/refdata_open.h"
#include "refdata/slk.h"

namespace {

// Written on the start and stop thread; read by any.
std::atomic<uint32_t> flags{0};
std::atomic<uint8_t> lacs_byte{0};
std::atomic<uint8_t> rdi_byte{0};
std::atomic<uint8_t> slk_byte{0};

int fail(int rc, const char* text) {
  NUVLogErr(rc, "OpenRestrictedSvcs()", text, nullptr);
  return rc;
}

// ORs the flag in, so bits set by earlier steps survive. byte is null for DPV, which has a flag
// but no availability byte. Relaxed order keeps each value whole but orders nothing else: a reader
// must not take a set flag as proof that the matching byte is visible yet.
void set_open(uint32_t flag, std::atomic<uint8_t>* byte, uint8_t value) {
  flags.fetch_or(flag, std::memory_order_relaxed);
  if (byte != nullptr) byte->store(value, std::memory_order_relaxed);
}

}  // namespace

int OpenRestrictedSvcs(int services, const char* zp4_dir, const char* dpv_dir, const char* lax_dir,
                       std::span<const uint8_t, 100> served_prefixes, const restricted_setup& setup) {
  dpv_open_options dpv;
  dpv.data_version = setup.data_version;
  dpv.sections = setup.limited_service_area;
  dpv.memory_mode = setup.dpv_in_memory;
  if (dpv_open(served_prefixes, dpv_dir, dpv) != 0) return fail(kRestrictedDpvFailed, "ERROR: DPV fatal dpv_open()");
  set_open(kOpenDpv, nullptr, 0);

  if ((services & kServiceLacs) != 0) {
    // The chain stops at the first open that fails, so lax_close has to cope with one, two or none
    // of the earlier parts loaded.
    if (lax_cln_open(lax_dir, setup.data_version) != 0 ||
        lax_hsl_open(lax_dir, setup.data_version, setup.lacs_in_memory) != 0 ||
        lax_rv9_open(lax_dir, setup.data_version) != 0) {
      lax_close();  // nothing half-loaded stays: the flag is not set
      return fail(kRestrictedLacsFailed, "ERROR: LacsLINK fatal lax_open()");
    }
    set_open(kOpenLacs, &lacs_byte, kServiceLacs);
  }

  if ((services & kServiceRdi) != 0) {
    const int rc = rdi_open(dpv_dir, setup.data_version);
    // The negative results are tested first and are fatal; of the rest, only kRdiNotDetected
    // leaves RDI unflagged.
    if (rc < 0) return fail(kRestrictedRdiFailed, "ERROR: RDI fatal rdi_open()");
    if (rc == kRdiNotDetected) {
      NUVLog("WARNING: RDI non-fatal rdi_open() failure", "RDI data not found\n", nullptr);
    } else {
      set_open(kOpenRdi, &rdi_byte, kServiceRdi);
    }
  }

  if (slk_open(zp4_dir, setup.data_version) != 0) {
    return fail(kRestrictedSuiteLinkFailed, "ERROR: SuiteLINK fatal slk_open()");
  }
  set_open(kOpenSuiteLink, &slk_byte, kServiceSuiteLink);
  return kRestrictedOk;
}

void dpv_close([[maybe_unused]] std::span<const uint8_t, 100> served_prefixes) {
  (void)dpv_tables_close();  // logs each table that fails to close
  lax_close();
  slk_close();
  rdi_close();
  // Cleared last, so until here the flags still name data already released; no request may run
  // during the close.
  flags.store(0, std::memory_order_relaxed);
  lacs_byte.store(0, std::memory_order_relaxed);
  rdi_byte.store(0, std::memory_order_relaxed);
  slk_byte.store(0, std::memory_order_relaxed);
}

uint32_t restricted_open_flags() { return flags.load(std::memory_order_relaxed); }
uint8_t lacs_available() { return lacs_byte.load(std::memory_order_relaxed); }
uint8_t rdi_available() { return rdi_byte.load(std::memory_order_relaxed); }
uint8_t suitelink_available() { return slk_byte.load(std::memory_order_relaxed); }
