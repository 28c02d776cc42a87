/*
 * Turns a name into its primary-name keys, counts highrise rows by those keys and, when that gives
 * none, counts firm rows by the name itself. The line status joins a line's tokens into one text,
 * asks the installed stage about it and keeps the answer in the line table, so later calls for
 * that line run no query.
 */
#include "matching/primary_name_count.h"

#include <cstring>

#include "matching/engine_stages.h"
#include "matching/thread_record.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kWhere = "primary_name_count()";

// The count of the statement; 0 after logging a failure.
int count_of(sql_statement& s) {
  const int n = sql_count(s, kWhere, nullptr);
  if (n < 0) {
    sql_log(n, kWhere, "CountAMSII()");
    return 0;
  }
  return n;
}

} // namespace

int primary_name_count(thread_record& r, const char* name) {
  if (name == nullptr || std::strlen(name) > PRIMARY_NAME_SIZE)
    return 0;
  const int state_key = r.city_cz.state_key;
  if (state_key < 0)
    return 0; // no state: no table to count in
  sql_statement keys;
  keys.add("SELECT pnm FROM pnm WHERE (nam = ").literal(name).add(")");
  int found = 0;
  const char* list = sql_fetch_list(keys, kWhere, &found);
  if (found < 0) {
    sql_log(found, kWhere, "FetchAMSII_CD()");
    return 0;
  }
  if (found > 0) {
    // A name of several keys counts the rows of any of them.
    sql_statement highrises;
    highrises.addf("SELECT count(*) FROM hgr_%d WHERE (", state_key)
        .key_condition("pnm", list)
        .add(")");
    // A failed highrise count arrives here as 0 as well, so the firm rows are still tried.
    if (const int n = count_of(highrises); n > 0)
      return n;
  }
  sql_statement firms;
  firms.addf("SELECT count(*) FROM fnm_%d WHERE (nam = ", state_key)
      .literal(name)
      .add(")");
  return count_of(firms);
}

int token_line_status(thread_record& r, int line) {
  if (line < 0 || line >= r.lines.line_count) return 0;
  token_line& l = r.lines.lines[line];
  if (l.status != 0) return l.status;
  const engine_stages stages = installed_engine_stages();
  if (stages.primary_name_count == nullptr || l.first < 0) return 0;
  char text[LINE_TEXT_SIZE];
  std::size_t n = 0;
  for (int t = l.first; t <= l.last && t < r.analysis.token_count; ++t) {
    const std::size_t w = std::strlen(r.tokens[t].text);
    // The blank is counted only between words, and >= keeps one byte free for the terminator.
    if (n + (n > 0 ? 1 : 0) + w >= sizeof text) break;
    if (n > 0) text[n++] = ' ';
    std::memcpy(text + n, r.tokens[t].text, w);
    n += w;
  }
  text[n] = '\0';
  // A count of 0, even from a failed statement, is stored as -1: 0 is kept for a line not yet
  // asked, which the early return above relies on.
  l.status = static_cast<std::int8_t>(stages.primary_name_count(r, text) > 0 ? 1 : -1);
  return l.status;
}
