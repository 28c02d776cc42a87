// The browse services that list rows of an area: urbanizations, city and
// non-postal names, ZIPs and routes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "refdata/amsii_query.h"
#include "refdata/amsii_schema.h"
#include "refdata/browse_query.h"
#include "refdata/browse_reply.h"
#include "refdata/browse_services.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kWhere = "fx()";
constexpr std::size_t kCityPatternMax = 32;

// Whether a route text passes the route pattern of prhc.
bool route_kept(std::string_view route, std::string_view pattern) {
  // An empty pattern, or one that starts with a wildcard, keeps every route, whatever follows the
  // first character.
  if (pattern.empty() || pattern.front() == '%' || pattern.front() == '.') return true;
  if (pattern.back() == '.') {
    // With the dot cut off, the rest must be the end of the route: "12." keeps "RR 12" and "RR
    // 112" but not "RR 121". Without a dot the text may stand anywhere, so "RR 1" also keeps "RR
    // 12".
    pattern.remove_suffix(1);
    return route.size() >= pattern.size() && route.substr(route.size() - pattern.size()) == pattern;
  }
  return route.find(pattern) != std::string_view::npos;
}

}  // namespace

void purb_service(char* out, std::size_t capacity, const char* urbanization, int state_key, int city_key, int group,
                  int zip_key, int urbanization_key, int* status, int* length) {
  browse_reply reply(out, capacity, status, length);
  // purb_query leaves its select as the thread's current statement, which reply.run then executes;
  // no other statement may be finished in between. A negative code is a failure, a positive one
  // ends the reply without rows, and 0 means ready.
  const int code = purb_query(urbanization, state_key, city_key, group, zip_key, urbanization_key);
  if (code < 0) return reply.fail(kAmsiiStatementFailed);
  if (code > 0) return reply.finish(code);
  row_stream rows;
  if (reply.run(rows) < 0) return;
  while (rows.next()) {
    reply.begin_row();
    for (unsigned f = 0; f < 4; ++f) {
      reply.text().add(rows.text(f));
      reply.text().add("\t");
    }
    reply.zip(rows.text(4));
    reply.text().add("\t");
    reply.text().add(rows.text(5));
    reply.text().add("\r\n");
    if (!reply.end_row()) break;
  }
  if (rows.end(kWhere) < 0) return reply.fail(kAmsiiStatementFailed);
  reply.finish(0);
}

// Lists cities by key or by name pattern. A city key takes precedence over the pattern; with
// neither, every city of the state is listed. Non-postal names are added only for a pattern.
void pcty_service(char* out, std::size_t capacity, const char* pattern_in, int state_key, int city_key, int* status,
                  int* length) {
  browse_reply reply(out, capacity, status, length);
  const std::string_view pattern = pattern_in != nullptr ? pattern_in : "";
  // No name is searched for a longer pattern: the reply ends with status 0 and no rows. The limit
  // also keeps the pattern within the buffer below.
  if (pattern.size() > kCityPatternMax) return reply.finish(0);
  sql_statement s;
  s.addf("SELECT apc,'C',nam FROM cty_%d cty JOIN cnm ON cty.cnm=cnm.cnm", state_key);
  if (city_key != -1) {
    s.addf(" WHERE apc=%d", city_key);
  } else if (!pattern.empty() && pattern != "%" && pattern != ".") {
    // A pattern ending in "." is the whole name; any other its beginning.
    char like[kCityPatternMax + 2];
    if (pattern.back() == '.') {
      copy_text(like, sizeof like, pattern.substr(0, pattern.size() - 1));
    } else {
      // The buffer holds 32 characters, the added % and the terminator. "NEW" becomes "NEW%",
      // while "NEW YORK." was cut to "NEW YORK" above.
      std::snprintf(like, sizeof like, "%.*s%%", static_cast<int>(pattern.size()), pattern.data());
    }
    s.add(" WHERE nam LIKE ").like_literal(like);
    // Non-postal names have no city key, so NULL keeps the column count of both halves of the
    // UNION equal.
    s.addf(" UNION SELECT DISTINCT NULL,'N',nam FROM npc_%d npc JOIN cnm ON npc.cnm=cnm.cnm WHERE nam LIKE ", state_key)
        .like_literal(like);
  }
  if (s.finish(kWhere) != kSqlReady) return reply.fail(kAmsiiStatementFailed);
  row_stream rows;
  if (reply.run(rows) < 0) return;
  while (rows.next()) {
    reply.begin_row();
    // The NULL key of a non-postal name leaves the field empty, but its TAB is still written so
    // that the later columns keep their places.
    if (!rows.text(0).empty()) reply.text().add(rows.text(0));
    reply.text().add("\t");
    reply.text().add(rows.text(1));
    reply.text().add("\t");
    reply.text().add(rows.text(2));
    reply.text().add("\r\n");
    if (!reply.end_row()) break;
  }
  if (rows.end(kWhere) < 0) return reply.fail(kAmsiiStatementFailed);
  reply.finish(0);
}

void pzp5_service(char* out, std::size_t capacity, const char* non_postal_name, int state_key, int zip_key, int zip,
                  int city_key, int* status, int* length) {
  browse_reply reply(out, capacity, status, length);
  sql_statement s;
  s.add("SELECT apz,apc,zp5,rng");
  // The order of the bits fixes the result's columns: the seven marks become fields 4 to 10, after
  // the four named columns.
  for (const int bit : {kZp5GeneralDelivery, kZp5PoBoxes, kZp5Streets, kZp5Firms, kZp5Flag8, kZp5Flag32, kZp5Unique}) {
    s.addf(",IF(svc&%d,'X',' ')", bit);
  }
  s.addf(" FROM zp5_%d WHERE ", state_key);
  // The first key that is given wins: ZIP key, then ZIP number. Without either, city_key -2
  // selects by non-postal name and any other value is taken as a city key.
  if (zip_key != -1) {
    s.addf("apz=%d", zip_key);
  } else if (zip != -1) {
    s.addf("zp5=%d", zip);
  } else if (city_key == -2) {
    s.addf("apz IN (SELECT apz FROM npc_%d npc JOIN cnm ON npc.cnm=cnm.cnm WHERE nam=", state_key)
        .literal(non_postal_name != nullptr ? non_postal_name : "")
        .add(")");
  } else {
    s.addf("apc=%d", city_key);
  }
  if (s.finish(kWhere) != kSqlReady) return reply.fail(kAmsiiStatementFailed);
  row_stream rows;
  if (reply.run(rows) < 0) return;
  while (rows.next()) {
    reply.begin_row();
    // Fields 0 to 9 go out in order; field 10, the kZp5Unique mark, is held back until after the
    // range.
    for (unsigned f = 0; f < 10; ++f) {
      if (f == 2) {
        reply.zip(rows.text(f));
      } else {
        reply.text().add(rows.text(f));
        reply.text().add("\t");
      }
    }
    reply.zip_range(state_key, rows.text(3));
    reply.text().add("\t\t\t\t\t");
    reply.text().add(rows.text(10));
    reply.text().add("\r\n");
    if (!reply.end_row()) break;
  }
  if (rows.end(kWhere) < 0) return reply.fail(kAmsiiStatementFailed);
  reply.finish(0);
}

// Counts the routes of the ZIP or city first and lists them only within kMostRoutes. The pattern
// plays no part in the count, so a narrow pattern does not help in an area with too many routes.
void prhc_service(char* out, std::size_t capacity, const char* pattern_in, int state_key, int zip_key, int city_key,
                  int* status, int* length) {
  browse_reply reply(out, capacity, status, length);
  // The count and the listing share this text, so that both see the same rows.
  char parts[256];
  if (zip_key != -1) {
    std::snprintf(parts, sizeof parts, "FROM rhc_%d rhc JOIN zp5_%d zp5 ON zp5.apz=rhc.apz WHERE rhc.apz=%d", state_key,
                  state_key, zip_key);
  } else {
    std::snprintf(parts, sizeof parts,
                  "FROM rhc_%d rhc JOIN zp5_%d zp5 ON zp5.apz=rhc.apz WHERE rhc.apz IN "
                  "(SELECT apz FROM zp5_%d WHERE apc=%d)",
                  state_key, state_key, state_key, city_key);
  }
  {
    sql_statement s;
    s.addf("SELECT count(*) %s", parts);
    const int n = sql_count(s, kWhere, nullptr);
    if (n < 0) {
      sql_log(kAmsiiStatementFailed, kWhere, "CountAMSII()");
      return reply.fail(kAmsiiStatementFailed);
    }
    if (n == 0) {
      reply.text().add("Error: No Rural Routes Match");
      return reply.finish(kBrowseNoMatch);
    }
    if (n > kMostRoutes) {
      reply.text().addf("ERROR: Too Many Rural Routes %d -- maximum %d", n, kMostRoutes);
      return reply.finish(kBrowseTooMany);
    }
  }
  sql_statement s;
  s.addf("SELECT rhc.apz,rnm,rhc.rng,zp5.zp5 %s", parts);
  if (s.finish(kWhere) != kSqlReady) return reply.fail(kAmsiiStatementFailed);
  row_stream rows;
  if (reply.run(rows) < 0) return;
  const std::string_view pattern = pattern_in != nullptr ? pattern_in : "";
  while (rows.next()) {
    char number[24];
    copy_text(number, sizeof number, rows.text(1));
    const auto rnm = static_cast<uint16_t>(std::atoi(number));
    char route[16];
    std::snprintf(route, sizeof route, rhc_is_rural(rnm) ? "RR %d" : "HC %d", rhc_route_number(rnm));
    // The route text exists only after rnm is decoded, so the pattern is applied here and not in
    // SQL. If it drops every route, the reply still ends with status 0, not kBrowseNoMatch.
    if (!route_kept(route, pattern)) continue;
    reply.begin_row();
    reply.text().add(rows.text(0));
    reply.text().addf("\t%s\t", route);
    reply.text().add(rows.text(2));
    reply.text().add("\t");
    reply.zip(rows.text(3));
    reply.route_range(state_key, rows.text(2), number);
    reply.text().add("\r\n");
    if (!reply.end_row()) break;
  }
  if (rows.end(kWhere) < 0) return reply.fail(kAmsiiStatementFailed);
  reply.finish(0);
}
