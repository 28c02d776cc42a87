// AMS-II connections: one per thread, over TCP, to the database named by the
// settings (amsii_settings.h) with the AMS-II account.
//
// The process keeps one host and port, stored by the open of the reference
// data (OpenAMSII) before any server thread starts; server threads connect
// with them through connect_ams_db_thread. Each connection only allows the
// client-side file of the EWS load (ews_load_file_path()) to be sent to the
// server by LOAD DATA LOCAL INFILE; any other file the server asks for is
// refused.
//
// Thread-safety: every function works on the calling thread's context
// (amsii_context.h); the stored host and port are guarded by a lock.
#pragma once

#include <string>

// The default port of the AMS-II database server.
constexpr int kAmsiiDefaultPort = 7501;

// Stores the host and port that server threads connect to.
void amsii_store_server(const std::string& host, int port);

// The stored host (empty when none).
std::string amsii_stored_host();

// Initialises the calling thread's connection and connects it to host and
// port: database and account from the settings, no socket name, up to 10
// attempts with a pause of 1 ms after each failed one but the last. Returns
// 0, or -1 after the last failure (logged with code -1 under "usa", then the
// three help lines). A connection the thread still had is closed first.
[[nodiscard]] int connect_ams_db(const char* host, int port);

// Sets the SQL mode of the calling thread's connection. Returns 0, or -1
// (logged with the MySQL error number under "ConfigDB()").
[[nodiscard]] int ConfigDB();

// Connects the calling server thread with the stored host and port (the
// configured SVC_HOST, then stored, when no host was stored) and runs
// ConfigDB. Returns 0, -1 (connect failed) or -2 (ConfigDB failed).
[[nodiscard]] int connect_ams_db_thread();

// Closes the calling thread's connection (when open) and ends the thread's
// use of the client library. Always returns 0.
int close_ams_db();
