// The commands that report the loaded data: its version, the loaded states,
// the memory it holds and the congressional district of a ZIP+4.
#include <cstdio>
#include <string>

#include "common/state_table.h"
#include "refdata/amsii_query.h"
#include "refdata/amsii_status.h"
#include "refdata/lookup_sql.h"
#include "server/cache_report.h"
#include "server/command_args.h"
#include "server/command_handler.h"
#include "server/command_handlers.h"

namespace {

// Nine digits at most, five for the ZIP and four for the add-on, which fits an int.
constexpr number_range kZip4Range{0, 999999999};

// District replies besides the district itself.
constexpr std::string_view kNoDistrict = "<-1>";
constexpr std::string_view kDistrictFailed = "<-2>";
// The query ran into the no-result code, as opposed to a result without rows, which gives "<-1>".
constexpr std::string_view kDistrictNoResult = "<-3>";

}  // namespace

int handle_amsv(conn_slot& slot, std::string_view request) {
  if (!command_without_fields(request)) return reply_text(slot, kUnsupportedCommand);
  return reply_text(slot, "<" + std::string(amsii_data_version()) + ">");
}

int handle_smap(conn_slot& slot, std::string_view request) {
  if (!command_without_fields(request)) return reply_text(slot, kUnsupportedCommand);
  char text[32];
  // The longest value has 20 characters; with the brackets and the NUL that is 23 bytes, so the
  // text is not cut and length is its true size.
  const int length = std::snprintf(text, sizeof text, "<%lld>", static_cast<long long>(loaded_states));
  return reply_text(slot, {text, static_cast<std::size_t>(length)});
}

int handle_vmem(conn_slot& slot, std::string_view request) {
  if (!command_without_fields(request)) return reply_text(slot, kUnsupportedCommand);
  // The report itself goes to the log; the client gets only a confirmation.
  cache_report();
  return reply_text(slot, "<mem-usage-logged>");
}

int handle_z9cd(conn_slot& slot, std::string_view request) {
  const command_args a(request, 1);
  int zip4 = 0;
  if (!a.ok() || !a.number(0, kZip4Range, &zip4)) return reply_text(slot, kUnsupportedCommand);
  sql_statement s;
  // 100021999 splits into ZIP 10002 and add-on 1999. Leading zeros are gone by now: 009260001 asks
  // for zip=926 and add-on 1.
  s.addf("SELECT district FROM congress WHERE zip=%d AND %d between low and high", zip4 / 10000, zip4 % 10000);
  if (s.finish("test_connection()") != kSqlReady) return reply_text(slot, kDistrictFailed);
  row_stream rows;
  const int rc = rows.run("test_connection()", -2);
  // Must come before the general check below, which would turn this code into "<-2>".
  if (rc == kAmsiiNoResult) return reply_text(slot, kDistrictNoResult);
  if (rc != kAmsiiOk) return reply_text(slot, kDistrictFailed);
  // No first row has two causes, and rows.end tells them apart: a normal end means no district,
  // anything else a failure.
  if (!rows.next()) return reply_text(slot, rows.end("test_connection()") == kAmsiiOk ? kNoDistrict : kDistrictFailed);
  // Sent as text, so district "07" keeps its zero.
  return reply_text(slot, "<" + std::string(rows.text(0)) + ">");
}
