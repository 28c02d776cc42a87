// Opening the AMS-II database at server start.
//
// OpenAMSII opens the starting thread's connection, stores the host and port
// for the server threads, learns the data status and service area
// (amsii_status.h) and, when the EWS service is enabled, loads the EWS table
// (ews_load.h). It runs once per open, on the thread that starts the server,
// before any server thread exists.
#pragma once

#include <cstdint>

// Results of OpenAMSII.
enum open_amsii_rc : int {
  kOpenAmsiiOk = 0,
  kOpenAmsiiBadHost = -1,      // the host text could not be stored
  kOpenAmsiiNoConnection = -2, // no connection, a bad port, or the SQL mode failed
  kOpenAmsiiStatus = -3,       // LoadServiceArea failed
  kOpenAmsiiEws = -4,          // load_ews failed
};

// The EWS service bit of the service bits and of a request mask.
constexpr int kServiceEws = 4;

// Opens the AMS-II data. host_text: none or empty for the configured
// SVC_HOST on port 7501, else "HOST" or "HOST:PORT" (PORT 1 to 65535).
// name_keys and threshold: the index preloads of LoadServiceArea. data_dir
// is passed on and not used. Returns an open_amsii_rc; every failure is
// logged, and a failure after the connection was made closes it again, so a
// later open starts clean.
[[nodiscard]] int OpenAMSII(const char* data_dir, const char* host_text, int service_bits, int name_keys,
                            int threshold);

// The EWS availability byte: 4 once the EWS table is loaded, else 0. The
// matching engine ANDs it with each request mask. Any thread may read it.
uint8_t ews_available();
