#include "matching/search_fno.h"

#include <cstring>

#include "matching/gendel_search.h"
#include "matching/kind_span.h"
#include "matching/military_search.h"
#include "matching/pobox_search.h"
#include "matching/resolve_status.h"
#include "matching/rural_search.h"
#include "matching/street_search_driver.h"
#include "matching/thread_record.h"
#include "matching/unique_zip_search.h"
#include "matching/zip_clause.h"
#include "refdata/finance_area.h"
#include "refdata/lookup_sql.h"

namespace {

// The threshold of the resolution after a military search.
constexpr int MILITARY_THRESHOLD = 85;

// A PO box form alone, or beside a street box word (kinds mask 0 or 0x12).
bool pobox_alone(const delivery_forms& f) {
  return f.form_bits == 0 || f.form_bits == (KINDS_STREET | KINDS_STREET_BOX);
}

}  // namespace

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
  const delivery_forms& forms = r.analysis.forms;
  const bool first_context = r.search.context.first_context != 0;
  if (level <= 1) {
    if (l.zip_is_unique != 0 && l.unique_zip_city_invalid == 0 && cz.zip_key >= 0) {
      (void)unique_zip_search(r);  // its candidate waits for the resolution with the others
      r.search.counts.unique_zip_result = 0;
    }
    // A PO box settles the address only when the line holds nothing else
    // to search; it is resolved first, or it would end without OBSERVATION.
    if (first_context && forms.pobox_first >= 0 && kind_is_coded(r, TYPE_POBOX) && pobox_search(r) != 0 &&
        pobox_alone(forms) && resolve_status(r, 0) != 0)
      return 1;
    if (forms.military_first >= 0)
      return query_military(r) != 0 ? resolve_status(r, MILITARY_THRESHOLD) : 0;
  }
  // Without ZIPs only the ZIP moves of an input ZIP that the ZIP-move
  // table alone knows remain to be looked up.
  if (forms.form_bits != 0) (void)select_kind_span(r, TYPE_STREET);
  const bool street_searched = (has_zips || r.scope.zip_move_state >= 0) && kind_is_coded(r, TYPE_STREET);
  const int street = street_searched ? street_search_driver(r, level) : 0;
  if (level <= 1 && first_context) {
    if (forms.route_first >= 0 && kind_is_coded(r, TYPE_ROUTE) && rural_search(r) != 0) return 1;
    if (forms.gd_first >= 0 && kind_is_coded(r, TYPE_GD) && gendel_search(r) != 0 && resolve_status(r, 0) != 0)
      return 1;
  }
  return street;
}
