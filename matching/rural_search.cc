#include "matching/rural_search.h"

#include <cstdio>
#include <string>

#include "matching/delivery_parse.h"
#include "matching/record_candidate.h"
#include "matching/rural_zip_moves.h"
#include "matching/thread_record.h"
#include "matching/zip_contexts.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kWhere = "query_rural()";
constexpr std::uint32_t RURAL_ROUTE_BIT = 0x8000;

// What build_statement made.
enum statement_kind { NO_CITY, BUILT, LOOKUP_FAILED };

// The statement of the context's round: NO_CITY when there is no city to
// search (no state key, or neither a city key nor a city-key list);
// LOOKUP_FAILED when the city's ZIPs could not be read (logged).
statement_kind build_statement(thread_record& r, sql_statement& s, std::uint32_t key) {
  const cityzip_record& cz = r.search.search_cz;
  const char* city_list = record_city_list(r);
  if (cz.state_key < 0) return NO_CITY;
  if (r.search.context.single_zip != 0 && cz.zip_key >= 0) {
    rural_zip_statement(s, cz.state_key, key, cz.zip_key);
    return BUILT;
  }
  if (cz.city_key < 0 && city_list[0] == '\0') return NO_CITY;
  std::string zips;
  {
    sql_statement list;
    rural_city_zips_statement(list, cz.state_key, cz.city_key, city_list);
    int count = 0;
    const char* text = sql_fetch_list(list, kWhere, &count);
    if (count < 0) {
      sql_log(count, kWhere, "FetchAMSII_CD()");
      r.data_failure = 1;
      return LOOKUP_FAILED;
    }
    zips = text;
  }
  rural_statement(s, cz.state_key, key, zips.c_str());  // an empty list runs nothing
  return BUILT;
}

// One round; the number of rows found, -1 when there was no city to
// search, -2 after a failed lookup.
int query_rural(thread_record& r, std::uint32_t key) {
  sql_statement s;
  const statement_kind kind = build_statement(r, s, key);
  if (kind != BUILT) return kind == NO_CITY ? -1 : -2;
  const delivery_forms& f = r.analysis.forms;
  const record_round round = record_block_rows(r, s, kWhere, f.route_box_number, f.route_fraction > 0, false);
  return round.rows < 0 ? -2 : round.rows;
}

// Whether an earlier context of the address kept a route candidate. The
// candidate list is the address's own, so nothing stale from an earlier
// address can answer.
bool route_found_before(const thread_record& r) {
  const candidate_counters& k = r.candidates.counters;
  for (int i = 0; i < k.count; ++i) {
    if (r.candidates.items[i].type_notes[0] == TYPE_ROUTE) return true;
  }
  return false;
}

// The re-search of the ZIPs the route's boxes moved to; 1 when one settled.
int search_route_moves(thread_record& r) {
  const delivery_forms& f = r.analysis.forms;
  if (f.route_box_number < 0) return 0;
  const char* box = r.tokens[f.route_box_number].text;
  if (query_rural_zip_move(r, r.current.a.street, box) == 0) return 0;
  return search_moved_zips_rural(r);
}

}  // namespace

std::uint32_t rural_route_key(int route_kind, int route_number) {
  const std::uint32_t number = static_cast<std::uint16_t>(route_number);
  return route_kind == ROUTE_RURAL ? number | RURAL_ROUTE_BIT : number;
}

void rural_city_zips_statement(sql_statement& s, int state_key, int city_key, const char* city_list) {
  s.addf("SELECT apz FROM zp5_%d WHERE ", state_key);
  if (city_key >= 0) {
    s.addf("apc=%d", city_key);
  } else {
    s.key_condition("apc", city_list);
  }
}

void rural_statement(sql_statement& s, int state_key, std::uint32_t key, const char* zips) {
  s.addf("SELECT rng,apz FROM rhc_%d WHERE (rnm=%u) AND ", state_key, key);
  s.key_condition("apz", zips);
}

void rural_zip_statement(sql_statement& s, int state_key, std::uint32_t key, int zip_key) {
  s.addf("SELECT rng,apz FROM rhc_%d WHERE rnm=%u AND apz=%d", state_key, key, zip_key);
}

int rural_search(thread_record& r) {
  const delivery_forms& f = r.analysis.forms;
  if (f.route_kind != ROUTE_HIGHWAY_CONTRACT && f.route_kind != ROUTE_RURAL) return 0;
  char route[16];
  std::snprintf(route, sizeof route, "%s %d", f.route_kind == ROUTE_RURAL ? "RR" : "HC", f.route_number);
  int found = 0;
  {
    record_usage_scope usage(r);
    if (record_form_start(r, TYPE_ROUTE, route, f.route_first, f.route_last) > RECORD_POINTS_MAX) return 0;
    found = query_rural(r, rural_route_key(f.route_kind, f.route_number));
  }
  if (found == -1) return search_route_moves(r);
  if (found < -1) return 0;  // a failed lookup decides nothing
  address_words& w = r.words;
  if (found > 0) {
    w.chosen = 0;
    w.observation = OBS_NONE;
  } else if (r.search.record_type.leftover_flag != 0) {
    // Words after the route may make it no route at all: the street
    // searches decide.
  } else if (!route_found_before(r)) {
    w.observation = OBS_RHC_NSR;
    w.chosen = CHOSEN_STOPPED;
  } else if (w.observation == OBS_RHC_NSR) {
    w.observation = OBS_NONE;
  }
  return 0;
}
