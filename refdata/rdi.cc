/*
 * Loads two bit tables of fixed size into memory and decides whether a delivery point is
 * residential by probing them with digests of its digits. Opening first releases what was loaded,
 * then reads the ZIP+4 table and after it the delivery point table. A failure at the second table
 * also drops the first, so a lookup works with both or answers 0. The tables are process-wide and
 * have no lock, so opening and closing must not overlap a lookup.
 */
#include "refdata/rdi.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/log.h"
#include "common/sha256.h"
#include "common/thread_context.h"
#include "refdata/dpv_hashed_table.h"
#include "refdata/rdi_format.h"
#include "refdata/zip4_data_folder.h"

namespace rf = rdi_format;

namespace {

// Written by the open and the close while no other thread looks up.
hashed_table zip4_table;
hashed_table point_table;
// Atomic, unlike the tables, so another thread may read it during an open or close. Relaxed order
// is enough because the number guards no other data.
std::atomic<int64_t> memory_bytes{0};

struct table_codes {
  int bad_size, no_memory, read_failed;
};

char* message() { return thread_common_context().message; }

void release() {
  (void)hashed_table_release(&zip4_table);
  (void)hashed_table_release(&point_table);
  memory_bytes.store(0, std::memory_order_relaxed);
}

// Logs the failure of a table that was opened; returns its code.
int log_failure(hashed_load_failure f, const hashed_table& t, int err, int64_t size, const table_codes& codes) {
  int rc = codes.read_failed;
  switch (f) {
    case hashed_load_failure::size:
    case hashed_load_failure::bad_size:
      rc = codes.bad_size;
      std::snprintf(message(), common_thread_context::kMessageSize, "ERROR: unexpected file length %s", t.path.c_str());
      NUVLogErr(rc, "rdi_open()", message(), nullptr);
      break;
    case hashed_load_failure::no_memory:
      rc = codes.no_memory;
      std::snprintf(message(), common_thread_context::kMessageSize, "ERROR: mem_request=%lld",
                    static_cast<long long>(size));
      NUVLogErr(rc, "rdi_open()", message(), "RDI_MALLOC()");
      break;
    default:
      // err is 0 when the read came up short without a system error, and the text then says that
      // the file ended early.
      NUVLogErr(rc, "rdi_open()", "ERROT: fread()",
                (t.path + ": " + (err != 0 ? std::strerror(err) : "the file ended early")).c_str());
      break;
  }
  // Comes after the logging because t refers to one of the tables released here, and the messages
  // read its path.
  release();
  return rc;
}

}  // namespace

int rdi_open(const char* dpv_dir, const char* data_version) {
  release();
  const std::string folder = zip4_data_folder(dpv_dir, data_version);
  int err = 0;
  int64_t size = -1;
  hashed_load_failure f = hashed_table_load(folder, rf::kZip4Name, true, rf::kZip4TableSize, &zip4_table, &err, &size);
  if (f == hashed_load_failure::open) {
    NUVLog("rdi_open()", "INFO: RDI data not detected", zip4_table.path.c_str());
    return kRdiNotDetected;
  }
  if (f != hashed_load_failure::none) {
    return log_failure(f, zip4_table, err, size, {kRdiZip4BadSize, kRdiZip4NoMemory, kRdiZip4ReadFailed});
  }
  f = hashed_table_load(folder, rf::kPointName, true, rf::kPointTableSize, &point_table, &err, &size);
  if (f == hashed_load_failure::open) {
    std::snprintf(message(), common_thread_context::kMessageSize, "ERROR: fopen() %s", point_table.path.c_str());
    NUVLogErr(kRdiPointOpenFailed, "rdi_open()", message(), std::strerror(err));
    // The ZIP+4 table is already loaded at this point and has to go too.
    release();
    return kRdiPointOpenFailed;
  }
  if (f != hashed_load_failure::none) {
    return log_failure(f, point_table, err, size, {kRdiPointBadSize, kRdiPointNoMemory, kRdiPointReadFailed});
  }
  memory_bytes.store(static_cast<int64_t>(rf::kZip4TableSize + rf::kPointTableSize), std::memory_order_relaxed);
  return kRdiOpenOk;
}

void rdi_close() { release(); }

bool rdi_is_open() { return zip4_table.loaded() && point_table.loaded(); }

int rdi_lookup(const char* zip, const char* addon, const char* delivery_point) {
  if (!rdi_is_open() || zip == nullptr || addon == nullptr || delivery_point == nullptr) return 0;
  // strnlen looks no further than the field length, so longer texts are accepted and a field needs
  // no terminator.
  if (strnlen(zip, 5) < 5 || strnlen(addon, 4) < 4 || strnlen(delivery_point, 2) < 2) return 0;
  // Has no terminator; its first nine characters are the ZIP+4 key. For 12345, 2001 and 05 the
  // first digest is of 123452001 and the second of 12345200105.
  char key[rf::kPointKeyLength];
  std::memcpy(key, zip, 5);
  std::memcpy(key + 5, addon, 4);
  std::memcpy(key + 9, delivery_point, 2);
  uint8_t digest[kSha20Size];
  sha20(key, rf::kZip4KeyLength, digest);
  // Memory images: the probes cannot fail.
  if (hashed_table_probe(zip4_table, digest) == 1) return 0;
  sha20(key, rf::kPointKeyLength, digest);
  return hashed_table_probe(point_table, digest) == 1 ? 0 : 1;
}

int64_t rdi_memory_bytes() { return memory_bytes.load(std::memory_order_relaxed); }
