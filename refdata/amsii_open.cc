/*
 * Opens the AMS-II data in a fixed order: cache off and EWS byte cleared, host text split and
 * stored, then connection, SQL mode, service area and, when its service bit is set, the EWS table.
 * A step runs only if those before it succeeded, and the one that fails picks the return code. The
 * lookup cache opens last, after full success.
 */
#include "refdata/amsii_open.h"

#include <atomic>
#include <cctype>
#include <string>
#include <string_view>

#include "common/log.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_settings.h"
#include "refdata/amsii_status.h"
#include "common/config.h"
#include "refdata/ews_load.h"
#include "refdata/lookup_cache.h"

namespace {

// Longest host name the open keeps (a DNS name has at most 253 characters).
constexpr size_t kHostLimit = 255;

std::atomic<uint8_t> ews_byte{0};

// Reads a port of 1 to 65535 written in decimal digits; -1 otherwise.
int parse_port(std::string_view text) {
  // Five digits at most keep the sum far from int overflow; leading zeros count, so "007501" is
  // refused.
  if (text.empty() || text.size() > 5) return -1;
  int port = 0;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    port = port * 10 + (c - '0');
  }
  // Five digits can still be too large: "70000" is refused here, as is "0".
  return (port >= 1 && port <= 65535) ? port : -1;
}

}  // namespace

int OpenAMSII(const char* data_dir, const char* host_text, int service_bits, int name_keys, int threshold) {
  NUVLog("OpenAMSII()", nullptr, nullptr);
  // Off while the data open: the EWS load changes what a statement reads.
  lookup_cache_close();
  ews_byte.store(0, std::memory_order_relaxed);
  std::string host;
  int port = kAmsiiDefaultPort;
  if (host_text != nullptr && host_text[0] != '\0') {
    const std::string_view text = host_text;
    const size_t colon = text.find(':');
    // Without a colon, find gives npos and the whole text is the host.
    host = std::string(text.substr(0, colon));
    if (host.size() > kHostLimit) {
      NUVLogErr(-2, "OpenAMSII()", "MISC_MALLOC()", host_text);
      return kOpenAmsiiBadHost;
    }
    if (colon != std::string_view::npos) {
      port = parse_port(text.substr(colon + 1));
      if (port < 0) {
        NUVLogErr(-2, "OpenAMSII()", "FATAL: bad port in host text", host_text);
        return kOpenAmsiiNoConnection;
      }
    }
  } else {
    host = amsii_configured_host();
  }
  amsii_store_server(host, port);

  if (connect_ams_db(host.c_str(), port) != 0) {
    NUVLogErr(-2, "FATAL: MySQL mynuv service conncetion failed", nullptr, nullptr);
    return kOpenAmsiiNoConnection;
  }
  int rc = kOpenAmsiiOk;
  if (ConfigDB() != 0) {
    rc = kOpenAmsiiNoConnection;
  } else if (LoadServiceArea(data_dir, name_keys, threshold) != 0) {
    rc = kOpenAmsiiStatus;
  } else if ((service_bits & kServiceEws) != 0) {
    if (load_ews() < 0) {
      NUVLogErr(-4, "OpenAMSII()", "FATAL: load_ews() failure", nullptr);
      rc = kOpenAmsiiEws;
    } else {
      ews_byte.store(kServiceEws, std::memory_order_relaxed);
    }
  }
  // A failed open keeps nothing open, so the next open starts clean.
  if (rc != kOpenAmsiiOk) (void)close_ams_db();
  // The shift turns megabytes into bytes: 64 becomes 67108864.
  if (rc == kOpenAmsiiOk) lookup_cache_open(static_cast<std::size_t>(nuv_config.AMS_CACHE_MB) << 20);
  return rc;
}

uint8_t ews_available() { return ews_byte.load(std::memory_order_relaxed); }
