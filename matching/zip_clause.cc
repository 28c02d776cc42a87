/*
 * Turns the kind of the current context into a set of ZIPs, a scope kind and a row order, all left
 * in r.scope. Kinds that carry their own ZIPs fill the selection directly; city-key and finance
 * kinds go through select_zp5_zips, which queries the zp5 table of the context's state key first.
 * The result reports only whether the selection ended up non-empty.
 */
#include "matching/zip_clause.h"

#include "matching/thread_record.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kWhere = "zip_clause()";

// The ZIPs of zp5 whose column (apc or fno) is the key, or one of the
// keys of the list when key is -1.
void select_zp5_zips(thread_record& r, const char* column, int key,
                     const char* list) {
  zip_selection& zips = r.scope.zips;
  sql_statement s;
  s.addf("SELECT apz FROM zp5_%d WHERE ", r.work_cz.state_key);
  if (key != -1) {
    s.addf("%s=%d", column, key);
  } else {
    s.key_condition(column, list);
  }
  int count = 0;
  const char* found = sql_fetch_list(s, kWhere, &count);
  // Clearing here keeps ZIPs of an earlier context from surviving a failed read, so zip_clause
  // then returns false.
  if (count < 0) {
    sql_log(count, kWhere, "FetchAMSII_CD()");
    r.data_failure = 1;
    zips.clear();
    return;
  }
  if (!zips.select_zip_key_list(found)) {
    sql_log(-1, kWhere, "ZIP-key list");
    r.data_failure = 1;
  }
}

} // namespace

bool zip_clause(thread_record& r) {
  const cityzip_record& cz = r.work_cz;
  lookup_scope& scope = r.scope;
  scope.scope_kind = cz.kind;
  scope.order_zip_key = cz.zip_key;
  bool single = false;
  switch (cz.kind) {
  case lookup_scope::kOneZip:
    (void)scope.zips.select_zip(cz.zip_key);
    single = true;
    break;
  case lookup_scope::kZipKeys:
    (void)scope.zips.select_zip_key_list(cz.npc_zip_key_list);
    break;
  case lookup_scope::kCityKeys:
    select_zp5_zips(r, "apc", cz.city_key, r.search.context.city_key_list);
    break;
  case lookup_scope::kFinanceNumber:
    select_zp5_zips(r, "fno", cz.finance_number, cz.finance_list);
    break;
  default:
    if (cz.single_zip_key >= 0) {
      (void)scope.zips.select_zip(cz.single_zip_key);
      single = true;
    } else {
      (void)scope.zips.select_group(cz.city_group);
    }
    break;
  }
  r.search.context.single_zip = single ? 1 : 0;
  // Single wins over the ZIP key: with key 5, a one-ZIP context gets none and a finance context
  // nearest_first; with key -1 the latter gets by_service.
  scope.order = single            ? zip_order::none
                : cz.zip_key >= 0 ? zip_order::nearest_first
                                  : zip_order::by_service;
  return !scope.zips.empty();
}
