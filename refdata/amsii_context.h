// The per-thread state of the AMS-II query layer.
//
// Every thread that reads the AMS-II database has its own connection and its
// own fixed buffers, so no statement allocates and no lock is taken. The
// engine's thread record embeds one amsii_thread_context and binds it for its
// thread; a thread that binds none gets a private context of its own,
// allocated on first use (the buffers take about 260 KiB).
//
// Result texts stay valid until the same buffer of the same thread is
// written again.
//
// Ownership: a context owns its connection; destroying a context closes a
// connection that is still open. Thread-safety: a context belongs to one
// thread; nothing here is shared.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

struct st_mysql;

struct amsii_thread_context {
  static constexpr std::size_t kRowsSize = 131072;
  static constexpr std::size_t kScoredRowsSize = 65536;
  static constexpr std::size_t kFirmRowsSize = 65536;
  static constexpr std::size_t kStatementSize = 4096;

  amsii_thread_context() = default;
  ~amsii_thread_context();
  amsii_thread_context(const amsii_thread_context&) = delete;
  amsii_thread_context& operator=(const amsii_thread_context&) = delete;

  st_mysql* connection = nullptr;  // the thread's own AMS-II connection; null when closed
  bool connected = false;          // set once the connection is open
  // 1 when the last count statement named a table that does not exist, 0
  // after a count that ran (CountAMSII).
  int missing_table = 0;
  char rows[kRowsSize] = {};                // query_rows of FetchAMSII, comma list of FetchAMSII_CD
  char scored_rows[kScoredRowsSize] = {};   // scored rows of eval_fetch and some lookups
  char firm_rows[kFirmRowsSize] = {};       // firm rows of firm_fetch and the highrise lookups
  char statement[kStatementSize] = {};      // the statement the runners execute

  // Reconnection (amsii_connect.h): the server of the thread's last
  // connect, whether the thread keeps a connection (from its first connect
  // to close_ams_db), the time before which a lost connection is not tried
  // again after a failed reconnection, and whether a statement of the
  // current unit of work failed for want of a connection.
  std::string server_host;
  int server_port = 0;
  bool keep_connected = false;
  std::chrono::steady_clock::time_point retry_after{};
  bool lost_in_unit = false;
};

// The calling thread's context: the bound one, else the thread's own,
// allocated on the thread's first call. Throws std::bad_alloc when that
// allocation fails (connect_ams_db, a thread's first call, reports it as a
// failed connection).
amsii_thread_context& thread_amsii_context();

// Binds ctx for the calling thread (nullptr returns to the thread's own).
// The caller keeps ctx alive while it is bound.
void bind_thread_amsii_context(amsii_thread_context* ctx) noexcept;
