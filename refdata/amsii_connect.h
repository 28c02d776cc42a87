// AMS-II connections: one per thread, over TCP, to the database named by the
// settings (amsii_settings.h) with the AMS-II account.
//
// A connection that is lost (the database server restarted, went away or
// killed it) is made anew by the first statement that finds it lost
// (amsii_query), which then runs once more. One reconnection tries for at
// most NUV_AMS_RECONNECT_MS milliseconds with pauses that double from
// 10 ms; after a failed one the thread's statements fail at once until a
// second has passed or a new unit of work begins (amsii_begin_unit), so an
// outage costs each request one reconnection, not one per statement. The
// process keeps whether the data connection is up: the first failed
// reconnection of an outage logs "AMS-II data connection down" and the
// first successful one after it "AMS-II data connection up again".
// Every connection waits at most NUV_AMS_TIMEOUT seconds to connect, read
// or write.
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

// True for a MySQL error number that means the connection is gone.
bool amsii_connection_lost(unsigned error);

// Runs `statement` (length bytes, not NUL-dependent) on the calling
// thread's connection, as mysql_real_query does. When the thread keeps a
// connection (it connected once and has not closed it) and that connection
// is missing or found lost, it is made anew and the statement runs once
// more. Returns 0, or the MySQL error number (CR_SERVER_GONE_ERROR without
// a connection). Logs only the outage; the caller logs its failure.
[[nodiscard]] unsigned amsii_query(const char* statement, unsigned long length);

// Starts a unit of work of the calling thread (one request): a lost
// connection may be tried again at once, and the unit's lost mark is
// cleared.
void amsii_begin_unit();

// True when a statement of the calling thread's current unit of work
// failed because the connection was lost and could not be made anew.
bool amsii_unit_lost();

// False while the process's data connection is known to be down (the last
// reconnection of any thread failed).
bool amsii_data_up();

// Checks the calling thread's connection with a round trip, making a lost
// one anew; updates and returns amsii_data_up(). A thread without a
// connection of its own answers with the process's state.
bool amsii_check_connection();
