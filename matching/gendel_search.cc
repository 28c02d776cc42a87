/*
 * Turns general delivery rows of the state's zp5 table into candidates, in at most two rounds.
 * gendel_search starts the record, then query_gendel builds a statement and, for each row,
 * overwrites the ZIP fields of the thread's one current record before evaluating it. The record
 * must therefore be started before the first round, and both rounds build on it. The group round
 * runs only when the first returned 0.
 */
#include "matching/gendel_search.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "matching/candidate_eval.h"
#include "matching/delivery_parse.h"
#include "matching/query_rows_reader.h"
#include "matching/record_candidate.h"
#include "matching/thread_record.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kWhere = "query_gendel()";
constexpr const char* kName = "GENERAL DELIVERY";
constexpr std::uint8_t GD_DPV_RESULT = 3;
enum gendel_column { GD_ZIP, GD_ROUTE, GD_COLUMNS };

// The city keys of the context's city group, as a comma list; empty after
// a failed lookup (logged).
std::string group_city_keys(thread_record& r) {
  const cityzip_record& cz = r.search.search_cz;
  sql_statement s;
  s.addf("SELECT apc FROM cty_%d where apg=%d", cz.state_key, cz.city_group);
  int count = 0;
  const char* keys = sql_fetch_list(s, kWhere, &count);
  // The return copies the text into a string, so the caller's list does not depend on this
  // statement or its buffer.
  if (count >= 0) return keys;
  sql_log(count, kWhere, "FetchAMSII_CD()");
  r.data_failure = 1;
  return {};
}

// One round; 1 when an evaluation kept a candidate with a carrier route.
int query_gendel(thread_record& r, bool by_group) {
  const cityzip_record& cz = r.search.search_cz;
  // Key 0 counts as a ZIP; only a negative key falls back to the city.
  const bool by_zip = !by_group && r.search.context.single_zip != 0 && cz.zip_key >= 0;
  sql_statement s;
  if (by_group) {
    const std::string keys = group_city_keys(r);
    gendel_statement(s, cz.state_key, -1, -1, keys.c_str());
  } else {
    gendel_statement(s, cz.state_key, by_zip ? cz.zip_key : -1, cz.city_key, record_city_list(r));
  }
  int count = 0;
  std::unique_ptr<char[]> buffer;
  query_rows_reader reader(record_rows(r, s, kWhere, &count, buffer));
  candidate_address& a = r.current.a;
  std::string_view row[GD_COLUMNS];
  int kept = 0;
  while (reader.next(row, GD_COLUMNS) == GD_COLUMNS) {
    int route = 0;
    // An unreadable route or refused ZIP skips this row alone; the rows after it are still tried.
    if (!read_field_int(row[GD_ROUTE], &route) || !record_row_zip(r, row[GD_ZIP])) continue;
    std::snprintf(a.zip4, sizeof a.zip4, "9999");
    // The remainder holds the route to three digits: 1 gives "G001", 1005 gives "G005".
    std::snprintf(a.carrier_route, sizeof a.carrier_route, "G%03u", static_cast<unsigned>(route) % 1000U);
    std::snprintf(a.delivery_point, sizeof a.delivery_point, "99");
    a.dpv_result = GD_DPV_RESULT;
    kept |= evaluate_candidate(r, nullptr);
  }
  return kept;
}

}  // namespace

void gendel_statement(sql_statement& s, int state_key, int zip_key, int city_key, const char* city_list) {
  s.addf("SELECT apz,grt FROM zp5_%d WHERE ", state_key);
  if (zip_key >= 0) {
    s.addf("apz=%d", zip_key);
  } else if (city_key >= 0) {
    s.addf("apc=%d", city_key);
  } else {
    s.key_condition("apc", city_list);
  }
  // Tests one bit among others: svc 17 passes, svc 15 does not.
  s.add(" AND svc & 16");
}

int gendel_search(thread_record& r) {
  record_usage_scope usage(r);
  const delivery_forms& f = r.analysis.forms;
  (void)record_form_start(r, TYPE_GD, kName, f.gd_first, f.gd_last);
  if (query_gendel(r, false) != 0) return 1;
  const cityzip_record& cz = r.search.search_cz;
  if (r.search.context.single_zip != 0 || cz.city_group <= 0) return 0;
  return query_gendel(r, true);
}
