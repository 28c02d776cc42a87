// The psql command: one SELECT (psql_statement.h) on the serving thread's
// own connection, for loopback peers only. The statement runs with
// multi-statements off, in a read-only transaction that is rolled back
// after it, and under the time limit PSQL_TIMEOUT (seconds). Its rows go
// whole into the reply or not at all: a result larger than the data area
// answers "-1    Too much data %d bytes." with the result's size.
#include <mysql.h>

#include <errmsg.h>

#include <cstdio>
#include <string>

#include "common/config.h"
#include "common/log.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/lookup_sql.h"
#include "server/command_args.h"
#include "server/command_handler.h"
#include "server/command_handlers.h"
#include "server/conn_slot.h"
#include "server/painter_reply.h"
#include "server/psql_statement.h"

namespace {

constexpr const char* kWhere = "sql_service()";

// A failed or refused statement: "-1    %s\n%s\n" (statement, error).
int failed_reply(conn_slot& slot, std::string_view statement, std::string_view error) {
  return reply_text(slot, "-1    " + std::string(statement) + "\n" + std::string(error) + "\n");
}

// What the statement gave.
struct select_result {
  int rc = kAmsiiOk;   // kAmsiiOk, kAmsiiStatementFailed or kAmsiiNoResult
  std::string error;   // the server's error text of a failure
  std::size_t length = 0;  // the size of the rows' text, also beyond the data area
};

// Runs the statement on the open transaction and writes its rows into the
// data area as long as they fit; counts their size whole.
select_result run_select(MYSQL* conn, std::string_view sql, char* data) {
  select_result result{};
  if (amsii_statement("SET STATEMENT max_statement_time=%d FOR %.*s", nuv_config.PSQL_TIMEOUT,
                      static_cast<int>(sql.size()), sql.data()) < 0) {
    result.rc = kAmsiiStatementFailed;
    result.error = "statement too long";
    return result;
  }
  row_stream rows;
  result.rc = rows.run(kWhere, -2);
  if (result.rc == kAmsiiOk) {
    while (rows.next()) {
      for (unsigned f = 0; f < rows.fields(); ++f) {
        const std::string_view value = rows.text(f);
        const std::string_view end = f + 1 == rows.fields() ? "\r\n" : "\t";
        if (result.length + value.size() + end.size() <= kPainterArea) {
          value.copy(data + result.length, value.size());
          end.copy(data + result.length + value.size(), end.size());
        }
        result.length += value.size() + end.size();
      }
    }
    result.rc = rows.end(kWhere);
  }
  if (result.rc != kAmsiiOk) result.error = mysql_error(conn);
  return result;
}

}  // namespace

int handle_psql(conn_slot& slot, std::string_view request) {
  std::string_view body;
  if (!command_body(request, &body)) return reply_text(slot, kUnsupportedCommand);
  const std::string statement(body);
  if (!peer_is_loopback(slot)) {
    char text[96];
    std::snprintf(text, sizeof text, "REFUSED: psql from peer %s, which is not a loopback address", slot.peer);
    NUVLogErr(-1, kWhere, statement.c_str(), text);
    return failed_reply(slot, statement, "psql is served to loopback peers only");
  }
  std::string_view sql;
  if (const char* refusal = psql_refusal(statement, &sql)) {
    NUVLogErr(-1, kWhere, statement.c_str(), refusal);
    return failed_reply(slot, statement, refusal);
  }
  MYSQL* conn = thread_amsii_context().connection;
  if (conn == nullptr) {
    NUVLogErr(CR_SERVER_GONE_ERROR, kWhere, statement.c_str(), "no connection");
    return failed_reply(slot, statement, "no connection");
  }
  // A connection never runs several statements in one, whatever set it up.
  if (mysql_set_server_option(conn, MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0 ||
      ExecAMSII("START TRANSACTION READ ONLY") != 0) {
    const std::string error = mysql_error(conn);
    NUVLogErr(-1, kWhere, statement.c_str(), error.c_str());
    return failed_reply(slot, statement, error);
  }
  const select_result result = run_select(conn, sql, painter_data(slot));
  (void)ExecAMSII("ROLLBACK");  // a failure is logged; the reply stands
  if (result.rc == kAmsiiNoResult) return reply_text(slot, "-2    " + statement + "\n" + result.error);
  if (result.rc != kAmsiiOk) return failed_reply(slot, statement, result.error);
  if (result.length > kPainterArea) return painter_too_much(slot, result.length);
  return painter_reply(slot, static_cast<int>(result.length), static_cast<int>(result.length));
}
