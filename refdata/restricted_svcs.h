// The restricted services: DPV, LACSLink, RDI and SuiteLink, opened
// together at server start and closed together at shutdown.
//
// OpenRestrictedSvcs runs after the AMS-II database and the ZIP+4 files are
// open (ZtOpen); dpv_close runs at shutdown (ZtClose). Opening sets the open
// flags of the services it opened (refdata_open.h: 2 DPV, 16 LACSLink, 32
// SuiteLink, 64 RDI) and their availability bytes, which the engine ANDs
// with each request's mask: LACSLink 64, RDI 32, SuiteLink 8; each stays 0
// until its service opens.
//
// Threads: both run on the server's start and stop thread while no request
// thread works; the flags and bytes may be read by any thread.
#pragma once

#include <cstdint>
#include <span>

// OpenRestrictedSvcs results (each logged with its text under
// "OpenRestrictedSvcs()").
enum restricted_rc : int {
  kRestrictedOk = 0,
  kRestrictedDpvFailed = -2,        // "ERROR: DPV fatal dpv_open()"
  kRestrictedLacsFailed = -3,       // "ERROR: LacsLINK fatal lax_open()"
  kRestrictedRdiFailed = -5,        // "ERROR: RDI fatal rdi_open()"
  kRestrictedSuiteLinkFailed = -6,  // "ERROR: SuiteLINK fatal slk_open()"
};

// Service bits of the services mask (SVC_ENABLE) and of a request mask,
// which are also the availability bytes.
constexpr uint8_t kServiceSuiteLink = 8;
constexpr uint8_t kServiceRdi = 32;
constexpr uint8_t kServiceLacs = 64;

// What the open takes from the rest of the start: the data version that
// replaces "%v" in the folders, limited_service_area (the DPV main table
// comes by section), and the memory options of Z4_DPV_CACHE (bit 2 DPV,
// bit 4 LACSLink).
struct restricted_setup {
  const char* data_version = "";
  bool limited_service_area = true;
  bool dpv_in_memory = false;
  bool lacs_in_memory = false;
};

// Opens, in this order: DPV from dpv_dir (for the served prefixes);
// LACSLink from lax_dir when services has the LACSLink bit (64); RDI from
// dpv_dir when it has the RDI bit (32), where absent data only warn
// ("WARNING: RDI non-fatal rdi_open() failure", "RDI data not found\n")
// and leave RDI off; SuiteLink from zp4_dir whatever the mask, where absent
// tables or data fail like any error. SuiteLink counts its tables on the
// calling thread's AMS-II connection. Returns a restricted_rc. After a
// failure the services opened so far stay open and flagged, for dpv_close.
[[nodiscard]] int OpenRestrictedSvcs(int services, const char* zp4_dir, const char* dpv_dir, const char* lax_dir,
                                     std::span<const uint8_t, 100> served_prefixes, const restricted_setup& setup);

// Closes DPV, LACSLink, SuiteLink and RDI, in that order, and clears their
// flags and availability bytes. Every data set is released whether its
// flag is set or not (each close does nothing when its data are not
// loaded), so an open that failed half-way leaves nothing behind.
// served_prefixes is the list the open was given; every DPV section loaded
// is closed, so the list decides nothing.
void dpv_close(std::span<const uint8_t, 100> served_prefixes);

// The open flags of the restricted services (2, 16, 32, 64).
uint32_t restricted_open_flags();

// The availability bytes: 64, 32, 8 once open, else 0.
uint8_t lacs_available();
uint8_t rdi_available();
uint8_t suitelink_available();
