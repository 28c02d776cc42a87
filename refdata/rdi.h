// The residential delivery indicator: loading its two tables and marking
// a delivery point residential (rdi_format.h).
//
// Ownership and threads: rdi_open and rdi_close run on the starting thread
// while no other thread looks up; between them any thread may call
// rdi_lookup (the tables are only read).
#pragma once

#include <cstdint>

// rdi_open results.
enum rdi_open_rc : int {
  kRdiOpenOk = 0,
  kRdiNotDetected = 1,       // "rts.hs9" cannot be opened: RDI data absent ("INFO: RDI data not detected")
  kRdiZip4BadSize = -2,      // "rts.hs9" is not 32 MiB ("ERROR: unexpected file length %s")
  kRdiZip4NoMemory = -3,     // "ERROR: mem_request=%d", "RDI_MALLOC()"
  kRdiZip4ReadFailed = -4,   // "ERROT: fread()"
  kRdiPointOpenFailed = -5,  // "rts.hs11" cannot be opened ("ERROR: fopen() %s")
  kRdiPointBadSize = -6,     // "rts.hs11" is not 16 MiB
  kRdiPointNoMemory = -7,
  kRdiPointReadFailed = -8,
};

// Loads "rts.hs9" and "rts.hs11" of the DPV folder dpv_dir (which may end
// in "%v", replaced by data_version, and may be given in the original
// "C:\NUV\..." form) whole into memory and adds their sizes to the RDI
// memory counter. Returns an rdi_open_rc, logged under "rdi_open()"; on any
// result but 0 nothing stays loaded.
[[nodiscard]] int rdi_open(const char* dpv_dir, const char* data_version);

// Frees both tables; the memory counter becomes 0.
void rdi_close();

// True while both tables are loaded.
bool rdi_is_open();

// 1 when the delivery point is residential: its ZIP+4 (zip: 5 characters,
// addon: 4) is not in rts.hs9 and its ZIP+4 with the first two characters
// of delivery_point is not in rts.hs11. 0 when it is in either, when RDI is
// not open, or when the texts are shorter than their fields (null counts
// as empty).
int rdi_lookup(const char* zip, const char* addon, const char* delivery_point);

// Bytes held (the "rdi" count of the cache report). Any thread.
int64_t rdi_memory_bytes();
