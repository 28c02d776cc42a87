// Opening and closing the reference data in one step, at server start and
// stop.
//
// ZtOpen opens, in order, the AMS-II database with its status and service
// area (amsii_open.h), the ZIP+4 files of the loaded states (zip4_block.h),
// the restricted services DPV, LACSLink, RDI and SuiteLink
// (restricted_svcs.h) and, when the eLOT service is enabled, the eLOT
// sections of the served ZIP prefixes (elot.h); ZtClose undoes what is
// open, in reverse order. Both keep the process-wide open flags; the
// restricted services keep their own four, which open_flags() includes.
//
// Thread-safety: both run on the thread that starts or stops the server,
// while no server thread uses the data. Any thread may read the flags.
#pragma once

#include <cstdint>

// Bits of open_flags: each is set when its part of the data was opened and
// cleared by its close.
enum open_flag : uint32_t {
  kOpenAmsii = 1,
  kOpenDpv = 2,
  kOpenElot = 4,
  kOpenZip4 = 8,
  kOpenLacs = 16,
  kOpenSuiteLink = 32,
  kOpenRdi = 64,
};

// Results of ZtOpen and ZtClose.
enum zt_rc : int {
  kZtOk = 0,
  kZtOpenAmsiiFailed = -1,       // ZtOpen: "OpenAMSII() failure"
  kZtOpenZip4Failed = -2,        // ZtOpen: "OpenZip4() failure rc=%d"
  kZtOpenRestrictedFailed = -3,  // ZtOpen: "OpenRestrictedSvcs() failure rc=%d"
  kZtOpenElotFailed = -4,        // ZtOpen: "OpenLOT() failure rc=%d"
  kZtCloseElotFailed = -2,       // ZtClose: elot_free failed
  kZtCloseZip4Failed = -3,       // ZtClose: closezp4 failed
};

// The eLOT service bit of the service bits and of a request mask.
constexpr int kServiceElot = 16;

// Memory options taken from the cache option bits (Z4_DPV_CACHE): 1 keeps
// the ZIP+4 files in memory, 2 the DPV tables, 4 the LACSLink tables.
struct memory_options {
  bool zip4 = false;
  bool dpv = false;
  bool lacs = false;
};

// Opens the reference data. data_dir: passed on, not used; host_text: none
// for the configured SVC_HOST, else "HOST[:PORT]"; load_keys: the LOAD_KEYS
// setting (negative also preloads the national indexes; its absolute value,
// taken as 16 bits, is the state-key threshold); service_bits: SVC_ENABLE;
// cache_bits: Z4_DPV_CACHE. The four paths name the DPV, LACSLink, ZIP+4
// and eLOT folders of the data files (each may end in "%v", which stands
// for the data version); the ZIP+4 and eLOT files are named by the data
// version of the AMS-II data. The restricted services open for the served
// ZIP prefixes, by section when the service area is limited; SuiteLink
// opens whatever the service bits say, and absent SuiteLink data fail the
// open. Returns 0, or a zt_rc after logging it (the ZIP+4 and eLOT failures
// with the reader's result and the path, the restricted services with the
// failing step's code, restricted_svcs.h); on failure ZtClose has closed
// again what the call opened.
[[nodiscard]] int ZtOpen(const char* data_dir, const char* host_text, int load_keys, int service_bits, int cache_bits,
                         const char* dpv_path, const char* lax_path, const char* zp4_path, const char* lot_path);

// Closes what is open, in reverse order: the calling thread's AMS-II
// connection, the restricted services (dpv_close, whatever the flags, which
// clears their flags and availability bytes), the eLOT sections, the ZIP+4
// files. Logs "AMS-II Closed" and clears the flags. Returns 0 (at once when
// nothing is open), or kZtCloseElotFailed or kZtCloseZip4Failed, leaving
// the flags of the eLOT sections and ZIP+4 files set.
[[nodiscard]] int ZtClose();

// The open flags (open_flag bits), those of the restricted services
// included.
uint32_t open_flags();

// The eLOT availability byte: 16 while the eLOT sections are open, else 0.
// The matching engine ANDs it with each request mask. Any thread.
uint8_t elot_available();

// The memory options of the last ZtOpen.
memory_options refdata_memory_options();

// The bytes of reference data held in memory, by kind: the reference-data
// counts of the server's cache report, under the report's names. The
// server adds its own ("svc", "etc").
struct refdata_cache_counts {
  int64_t zp4 = 0;  // ZIP+4 file images
  int64_t dpv = 0;  // DPV bit tables
  int64_t lcd = 0;  // DPV replacement lists
  int64_t lot = 0;  // eLOT sections
  int64_t lax = 0;  // LACSLink tables
  int64_t slk = 0;  // the SuiteLink file image
  int64_t rdi = 0;  // RDI tables
  int64_t total() const { return zp4 + dpv + lcd + lot + lax + slk + rdi; }
};

// The counts now. Any thread; the counts change only while the data are
// opened or closed.
refdata_cache_counts refdata_cache_report();
