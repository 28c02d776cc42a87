// The tracking table of a Full Service Intelligent Mail run (switch -p):
// named by the tracking id, in the database "orvalis" of the project
// database server, dropped and created anew at start-up.
//
// The tracking id names a table, so only the form of a tracking id's first
// 20 characters is accepted: six digits, '.', six digits, '.', six digits.
// The name is still written in backticks, any backtick doubled.
//
// Connection settings, read from the environment at each call; none is
// ever written to the log:
//   variable               default                  meaning
//   NUV_PROJECT_HOST       this machine's host name  host of the project database server
//   NUV_PROJECT_PORT       7502                     its port (0 or not a port: 7502)
//   NUV_PROJECT_USER       "qezub"                  database account
//   NUV_PROJECT_PASSWORD   "qezub"                  its password
// The connection is over TCP (so the port counts for "localhost" too) with
// automatic reconnection on.
//
// Rows (insert_tid): parm, seq, sub_seq and val; every text is written as an
// escaped string literal through the connection, never pasted in as it is.
// The presorted list adds one row per piece: parm "M", seq the piece's
// SEQ_NO (unique in the run, so the key parm+seq+sub_seq is too), sub_seq 0,
// and val in its long form (tracking_piece_value):
//   "F::STID::ID::MAILERID::SEQ_NO::ROUTING::SEQ_NO"
// STID the class's service type identifier (the 16-bit number of the form),
// ID the piece's 2-character barcode identifier, ROUTING its routing code.
//
// Thread-safety: one tracking table belongs to one thread.
#pragma once

#include <mysql.h>

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kTrackingIdSize = 20;
inline constexpr const char* kTrackingDatabase = "orvalis";

// Results of open_tracking_table.
enum tracking_result : int {
  kTrackingOk = 0,
  kTrackingBadId = -1,    // not of the form; the caller's -p usage abort
  kTrackingConnect = -2,  // no connection, or "use orvalis" failed
  kTrackingCreate = -3,   // DROP (other than "no such table") or CREATE failed
};

// True when id is six digits, '.', six digits, '.', six digits.
bool valid_tracking_id(std::string_view id);

// The table name as an identifier in backticks, inner backticks doubled.
std::string quoted_identifier(std::string_view name);

struct tracking_table {
  MYSQL* connection = nullptr;  // open after kTrackingOk; owned
  std::string name;             // the tracking id

  tracking_table() = default;
  tracking_table(const tracking_table&) = delete;
  tracking_table& operator=(const tracking_table&) = delete;
  ~tracking_table();
  void close();
};

// Connects with the settings above (TCP, automatic reconnection) and
// selects the database "orvalis". The connection, owned by the caller, or
// nullptr after a failure (logged as open_tracking_table logs it).
MYSQL* connect_tracking_database();

// Logs "Full Service IMb" with the id, connects, runs "use orvalis", logs
// "Connected", drops the table (error 1051, no such table, is ignored) and
// creates it, and logs "Table Scratched". Returns a tracking_result; on any
// result but kTrackingOk the table holds no connection. A statement that
// fails is logged with NUVLogErr under "create_tid()" with its text and the
// server's message; a failed connection with its error number and a reason
// (the client's own text would name the host or the account).
[[nodiscard]] int open_tracking_table(std::string_view tracking_id, tracking_table* table);

// Results of insert_tid.
enum tracking_insert_result : int {
  kTrackingInserted = 0,
  kTrackingStatementFailed = -1,  // "ERROR: insert_tid.mysql_query()" with the statement and the server's text
  kTrackingNotOneRow = -2,        // "ERROR: insert_tid.mysql_affected_rows(??? no-rows ???)"
};

// The INSERT statement of one row, texts escaped through the connection:
//   seq 0:      INSERT INTO `T` (parm,seq,sub_seq,val) VALUES ('P',0,0,'V')
//   sub_seq 0:  ... VALUES ('P',SEQ,0,'V')
//   otherwise:  ... VALUES ('P',SEQ,SUB,'V')
// REQUIRES: an open connection (the escaping follows its character set).
std::string tracking_insert_statement(MYSQL* connection, std::string_view table, std::string_view parm, int32_t seq,
                                      int32_t sub_seq, std::string_view value);

// Inserts one row into the open table; after a lost connection (client error
// 2006) pings and runs the statement once more. Failures are logged (code
// and "insert_tid()") and returned; the caller's run goes on.
[[nodiscard]] int insert_tid(tracking_table& table, std::string_view parm, int32_t seq, int32_t sub_seq,
                             std::string_view value);

// The long form of a piece's row value (above).
std::string tracking_piece_value(int stid, std::string_view identifier, std::string_view mailer_id, int64_t seq_no,
                                 std::string_view routing);
