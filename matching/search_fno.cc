#include "matching/search_fno.h"

#include <cstring>

#include "matching/street_search_driver.h"
#include "matching/thread_record.h"
#include "matching/unique_zip_search.h"
#include "matching/zip_clause.h"
#include "refdata/finance_area.h"
#include "refdata/lookup_sql.h"

int search_fno(thread_record& r, std::uint8_t pass_kind, int level) {
  const cityzip_record& cz = r.work_cz;
  if (cz.city_key == -1)
    copy_text(r.scope.city_keys, sizeof r.scope.city_keys,
              r.search.context.city_key_list);
  int flags[kFinanceFlags] = {};
  if (const int rc = SetFno(cz.state_key, cz.city_key, cz.city_group,
                            cz.finance_number, cz.finance_list, &flags);
      rc < 0) {
    sql_log(rc, "fx()", "SetFno()");
    r.data_failure = 1;
    return 0;
  }
  finance_context& f = r.search.finance;
  std::memcpy(f.service_flags, r.scope.service_flags, sizeof f.service_flags);
  for (int i = 0; i < kFinanceFlags; ++i)
    f.flags[i] = static_cast<std::uint8_t>(flags[i]);
  const bool has_zips = zip_clause(r);
  r.words.pass_kind = pass_kind;
  const lastline_state& l = r.lastline;
  if (level <= 1 && l.zip_is_unique != 0 && l.unique_zip_city_invalid == 0 && cz.zip_key >= 0) {
    (void)unique_zip_search(r);  // its candidate waits for the resolution with the others
    r.search.counts.unique_zip_result = 0;
  }
  // Without ZIPs only the ZIP moves of an input ZIP that the ZIP-move
  // table alone knows remain to be looked up.
  return has_zips || r.scope.zip_move_state >= 0 ? street_search_driver(r, level) : 0;
}
