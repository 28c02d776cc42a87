#include "server/ps3553.h"

#include <mysql.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "common/log.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/lookup_sql.h"
#include "server/ps3553_merge_file.h"
#include "server/server_state.h"

namespace {

constexpr const char* kReportTitle = "PS-3553 Statistics";
constexpr const char* kCreateTable =
    "CREATE TABLE ps3553 (CNT INTEGER UNSIGNED,ZP4 INTEGER UNSIGNED,CRT INTEGER UNSIGNED,ZP5 INTEGER UNSIGNED,"
    "HEX INTEGER UNSIGNED,HDF INTEGER UNSIGNED,REX INTEGER UNSIGNED,RDF INTEGER UNSIGNED,LAX INTEGER UNSIGNED,"
    "LOT INTEGER UNSIGNED,DPV INTEGER UNSIGNED,EWS INTEGER UNSIGNED,SLK INTEGER UNSIGNED,RDI INTEGER UNSIGNED) "
    "ENGINE=MyISAM PACK_KEYS=1 ROW_FORMAT=DYNAMIC";

bool thread_connected(const amsii_thread_context& ctx) { return ctx.connected && ctx.connection != nullptr; }

// Connects the calling thread when it has no connection. Connecting runs
// statements of its own in the statement buffer, so the caller's statement
// is kept aside meanwhile. True when the thread is connected.
bool connect_keeping_statement(amsii_thread_context& ctx) {
  if (thread_connected(ctx)) return true;
  const std::string statement = ctx.statement;
  if (connect_ams_db_thread() != 0) return false;
  copy_text(ctx.statement, sizeof ctx.statement, statement);
  return true;
}

using result_ptr = std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)>;

// A column's count: NULL, empty or unreadable text counts 0.
uint32_t column_count(const char* text, unsigned long length) {
  uint32_t value = 0;
  if (text != nullptr) std::from_chars(text, text + length, value);
  return value;
}

// The missing table is created with its one row.
int create_table(ps3553_counts& global) {
  if (amsii_statement("%s", kCreateTable) < 0 || ps3553_exec() != kExec3553Ok) return kRead3553CreateFailed;
  if (amsii_statement("INSERT INTO ps3553 SET CNT=0") < 0 || ps3553_exec() != kExec3553Ok) {
    return kRead3553CreateFailed;
  }
  global.clear();
  NUVLog(kReportTitle, "- initialized -\n", nullptr);
  return kRead3553Ok;
}

int update_table(const ps3553_counts& c) {
  if (amsii_statement("UPDATE ps3553 SET CNT=%u,ZP4=%u,CRT=%u,ZP5=%u,HEX=%u,HDF=%u,REX=%u,RDF=%u,LAX=%u,LOT=%u,"
                      "DPV=%u,EWS=%u,SLK=%u,RDI=%u",
                      c.get(PS_CNT), c.get(PS_ZP4), c.get(PS_CRT), c.get(PS_ZP5), c.get(PS_HEX), c.get(PS_HDF),
                      c.get(PS_REX), c.get(PS_RDF), c.get(PS_LAX), c.get(PS_LOT), c.get(PS_DPV), c.get(PS_EWS),
                      c.get(PS_SLK), c.get(PS_RDI)) < 0) {
    return kExec3553Failed;
  }
  return ps3553_exec();
}

// Moves every count of `slot` into `global`: each count is taken out of the
// slot in one atomic step, so one that its thread adds meanwhile lands in
// exactly one of the two sets.
void move_counts(ps3553_counts& slot, ps3553_counts& global) {
  for (int i = 0; i < PS3553_COUNTERS; ++i) global.add(i, slot.n[i].exchange(0, std::memory_order_relaxed));
}

}  // namespace

int read_3553(ps3553_counts& global) {
  constexpr const char* kWhere = "read_3553()";
  amsii_thread_context& ctx = thread_amsii_context();
  if (amsii_statement("SELECT * FROM ps3553") < 0) return kRead3553Failed;
  if (!connect_keeping_statement(ctx)) return kRead3553Failed;
  if (mysql_real_query(ctx.connection, ctx.statement, std::strlen(ctx.statement)) != 0) {
    const unsigned error = mysql_errno(ctx.connection);
    if (error == kMysqlNoSuchTable) return create_table(global);
    NUVLogErr(static_cast<int>(error), "fx()", ctx.statement, mysql_error(ctx.connection));
    return kRead3553Failed;
  }
  const result_ptr result(mysql_store_result(ctx.connection), mysql_free_result);
  if (result == nullptr) {
    NUVLogErr(kRead3553NoResult, kWhere, ctx.statement, mysql_error(ctx.connection));
    return kRead3553NoResult;
  }
  const uint64_t rows = mysql_num_rows(result.get());
  if (rows == 0) {
    NUVLogErr(kRead3553NoRows, kWhere, ctx.statement, "No ROWS");
    return kRead3553NoRows;
  }
  if (rows > 1) {
    NUVLogErr(kRead3553TooManyRows, kWhere, ctx.statement, "Too Many ROWS");
    return kRead3553TooManyRows;
  }
  // The UPDATE at stop names all 14 columns: a table short of one is
  // refused now rather than losing the counts then.
  if (mysql_num_fields(result.get()) < PS3553_COUNTERS) {
    NUVLogErr(kRead3553BadColumns, kWhere, ctx.statement, "Expecting 14 columns");
    return kRead3553BadColumns;
  }
  const MYSQL_ROW row = mysql_fetch_row(result.get());
  const unsigned long* lengths = mysql_fetch_lengths(result.get());
  for (int i = 0; i < PS3553_COUNTERS; ++i) global.set(i, column_count(row[i], lengths[i]));
  ps3553_report(global);
  return kRead3553Ok;
}

void ps3553_report(const ps3553_counts& c) {
  char text[512];
  std::snprintf(text, sizeof text,
                "\n\tTotal=%u\n\tZip+4=%u\n\tCRT=%u\n\tZip=%u\n\tHR(exact=%u default=%u)\n\tRR(exact=%u default=%u)"
                "\n\tLAX=%u\n\tLOT=%u\n\tDPV=%u\n\tEWS=%u\n\tSLK=%u\n\tRDI=%u\n",
                c.get(PS_CNT), c.get(PS_ZP4), c.get(PS_CRT), c.get(PS_ZP5), c.get(PS_HEX), c.get(PS_HDF),
                c.get(PS_REX), c.get(PS_RDF), c.get(PS_LAX), c.get(PS_LOT), c.get(PS_DPV), c.get(PS_EWS),
                c.get(PS_SLK), c.get(PS_RDI));
  NUVLog(kReportTitle, text, nullptr);
}

int ps3553_exec() {
  amsii_thread_context& ctx = thread_amsii_context();
  if (!connect_keeping_statement(ctx)) return kExec3553NoConnection;
  if (amsii_query(ctx.statement, std::strlen(ctx.statement)) != 0) {
    NUVLogErr(-1, "ps3553_exec()", ctx.statement,
              ctx.connection != nullptr ? mysql_error(ctx.connection) : "no connection");
    return kExec3553Failed;
  }
  const result_ptr dropped(mysql_store_result(ctx.connection), mysql_free_result);
  return kExec3553Ok;
}

int save_3553(server_state& server) {
  for (const auto& slot : server.pool) move_counts(slot->counters, server.counters);
  for (const auto& slot : server.pers) move_counts(slot->counters, server.counters);
  int table = update_table(server.counters);
  // A connection that the database server dropped while the server ran
  // fails the first UPDATE; a fresh one gets a second chance.
  if (table != kExec3553Ok && connect_ams_db_thread() == 0) table = update_table(server.counters);
  if (table == kExec3553Ok) ps3553_report(server.counters);
  const int file = prepare_3553(server, true);
  if (table != kExec3553Ok) return kSave3553TableFailed;
  return file == 0 ? kSave3553Ok : kSave3553FileFailed;
}
