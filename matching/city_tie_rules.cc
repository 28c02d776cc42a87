// The tie rules of the city search.
#include "matching/city_tie_rules.h"

#include <cstring>

#include "common/words.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "refdata/lookup_sql.h"
#include "refdata/non_postal_lookups.h"

namespace {

// A name's rows of npc_N: known for a non-postal name, counted on demand
// for a postal one.
class npc_rows_of {
 public:
  // Keeps references, so the record and the candidate must outlive it. One object per candidate
  // serves both the ZIP rule and the rank rule, so its count runs at most once in a tie.
  npc_rows_of(thread_record& r, const city_candidate& c, int state_key) : r_(r), c_(c), state_key_(state_key) {}
  bool any() {
    if (c_.city_key < 0) return true;
    if (rows_ == kUnknown) rows_ = npc_name_rows(r_, c_.name_key, state_key_);
    return rows_ > 0;
  }

 private:
  // Differs from the -1 of a failed count, so a failure is remembered as no rows and not queried
  // again.
  static constexpr int kUnknown = -2;
  thread_record& r_;
  const city_candidate& c_;
  int state_key_;
  int rows_ = kUnknown;
};

// An equal name settles the question without a query; the list is searched only for a name that
// has non-postal rows.
bool names_zip_city(thread_record& r, const city_candidate& c, npc_rows_of& rows, int state_key) {
  if (same_text(c.name, r.zip_cz.city_name)) return true;
  return rows.any() && apc_in_npc_list(r, c.name_key, r.zip_cz.city_key, state_key) == 1;
}

// The winner of a rule that holds for one of the two, or CITY_TIE_OPEN.
int one_of(bool row_holds, bool best_holds) {
  if (row_holds == best_holds) return CITY_TIE_OPEN;
  return row_holds ? CITY_TIE_ROW : CITY_TIE_BEST;
}

// A slash, hyphen, apostrophe or accented letter fails the test; an empty name passes.
bool plain_name(const char* name) {
  for (const char* p = name; *p != '\0'; ++p) {
    const char c = *p;
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
    if (!ok) return false;
  }
  return true;
}

int npc_rows_named(thread_record& r, const char* name, int state_key) {
  sql_statement s;
  s.addf("SELECT count(*) FROM npc_%d npc JOIN cnm ON npc.cnm=cnm.cnm WHERE nam=", state_key).literal(name);
  const int n = sql_count(s, "mailing_name_rank()", nullptr);
  if (n < 0) r.data_failure = 1;
  return n;
}

}  // namespace

int city_tie_break(thread_record& r, int probe, bool zip_found, int state_key, const city_candidate& row,
                   const city_candidate& best) {
  npc_rows_of row_rows(r, row, state_key), best_rows(r, best, state_key);
  if (probe == 0 && zip_found) {
    const int zip_rule = one_of(names_zip_city(r, row, row_rows, state_key), names_zip_city(r, best, best_rows, state_key));
    if (zip_rule != CITY_TIE_OPEN) return zip_rule;
  }
  const int kind_rule = one_of(row.city_key >= 0, best.city_key >= 0);
  // Past this line both candidates are of the same kind. A probe returns the open result here and
  // never reaches the rank lookups.
  if (kind_rule != CITY_TIE_OPEN || probe != 0) return kind_rule;
  if (!row_rows.any() || !best_rows.any()) return CITY_TIE_OPEN;
  const int row_rank = mailing_name_rank(r, row.name, state_key);
  const int best_rank = mailing_name_rank(r, best.name, state_key);
  // The higher rank wins, so 10 beats 5: a name with rows but no positive svc_high is preferred to
  // one that has it.
  if (row_rank == best_rank) return CITY_TIE_OPEN;
  return row_rank > best_rank ? CITY_TIE_ROW : CITY_TIE_BEST;
}

int npc_name_rows(thread_record& r, int name_key, int state_key) {
  sql_statement s;
  s.addf("SELECT count(*) FROM npc_%d WHERE cnm=%d", state_key, name_key);
  const int n = sql_count(s, "npc_name_rows()", nullptr);
  if (n < 0) {
    r.data_failure = 1;
    return -1;
  }
  return n;
}

int apc_in_npc_list(thread_record& r, int name_key, int city_key, int state_key) {
  int count = 0;
  const char* list = NPApcList(name_key, state_key, &count);
  // On failure count carries the lookup's negative code, so it is tested before the list is used.
  if (count < 0) {
    sql_log(count, "apc_in_npc_list()", "NPApcList()");
    r.data_failure = 1;
    return 0;
  }
  return key_in_comma_list(city_key, list) ? 1 : 0;
}

int mailing_name_rank(thread_record& r, const char* name, int state_key) {
  // The null test has to come before strlen. The length limit lets at most 28 characters through
  // to the lookup.
  if (name == nullptr || std::strlen(name) >= CITY_NAME_SIZE || !plain_name(name)) return -1;
  mailing_name m;
  const int rc = ApzMailingName(name, -1, state_key, &m);
  if (rc < 0) {
    sql_log(rc, "mailing_name_rank()", "ApzMailingName()");
    r.data_failure = 1;
    return 0;
  }
  // A positive svc_high settles the rank at once. The extra row count below runs only when the
  // lookup returned 0 and found no full name.
  if (m.svc_high > 0) return 5;
  // Nothing mailable: ApzMailingName answers the same for no rows at all.
  if (rc == 0 && m.full_name == 0 && npc_rows_named(r, name, state_key) <= 0) return 0;
  return 10;
}
