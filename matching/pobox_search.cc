/*
 * Searches the PO box blocks of a state in up to two rounds, first in the last line's ZIP and then
 * in the rest of its city. Each round builds one statement and passes its rows with the box number
 * to the shared record evaluation; the result tells whether either round kept a candidate.
 */
#include "matching/pobox_search.h"

#include "matching/delivery_parse.h"
#include "matching/record_candidate.h"
#include "matching/thread_record.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kWhere = "query_pobox()";

// One round; 1 when an evaluation kept a candidate with a carrier route.
int query_pobox(thread_record& r, bool by_zip, int zip_key) {
  const cityzip_record& cz = r.search.search_cz;
  sql_statement s;
  pobox_statement(s, cz.state_key, by_zip, zip_key, cz.city_key, record_city_list(r));
  const delivery_forms& f = r.analysis.forms;
  return record_block_rows(r, s, kWhere, f.pobox_number, f.pobox_fraction > 0, true).kept;
}

}  // namespace

void pobox_statement(sql_statement& s, int state_key, bool by_zip, int zip_key, int city_key, const char* city_list) {
  if (by_zip) {
    s.addf("SELECT rng,apz FROM zp5_%d WHERE apz=%d AND svc & 1", state_key, zip_key);
    return;
  }
  s.addf("SELECT rng,apz FROM zp5_%d WHERE ", state_key);
  if (city_key >= 0) {
    s.addf("apc=%d", city_key);
  } else {
    s.key_condition("apc", city_list);
  }
  s.add(" AND svc & 1");
  // The ZIP round has already read these blocks, so the city round leaves them out.
  if (zip_key >= 0) s.addf(" AND apz!=%d", zip_key);
}

int pobox_search(thread_record& r) {
  record_usage_scope usage(r);
  const delivery_forms& f = r.analysis.forms;
  // The span ends at the box number; a fraction after it is the box's too.
  const int last = f.pobox_last + f.pobox_fraction;
  if (record_form_start(r, TYPE_POBOX, "PO BOX", f.pobox_first, last) > RECORD_POINTS_MAX) return 0;
  const int zip_key = r.search.search_cz.zip_key;
  const bool zip_only = r.search.context.single_zip != 0;
  int kept = 0;
  if (zip_key >= 0) kept |= query_pobox(r, true, zip_key);
  // Runs even when the first round kept a candidate. Without a ZIP key and with a single ZIP
  // required, neither round runs and the result is 0.
  if (!zip_only) kept |= query_pobox(r, false, zip_key);
  return kept;
}
