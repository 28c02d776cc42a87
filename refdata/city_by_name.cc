/*
 * Searches in stages, each reached only when the one before gave no rows: cities by name,
 * non-postal names by name, then both by sound. The sound stage collects names with matching
 * phonetic codes, lets the similar-name set drop those not spelt alike, and fetches scored rows
 * for the keys that remain. Each return goes through city_search::answer, so the row count and
 * method are set together. The text returned lies in a buffer of the thread that the next search
 * reuses, so read it first.
 */
#include "refdata/city_by_name.h"

#include "common/meta_key.h"
#include "common/simset.h"
#include "refdata/amsii_context.h"
#include "refdata/lookup_sql.h"
#include "refdata/scored_fetch.h"

namespace {

constexpr const char* kWhere = "fx()";
// Exactly 128 is still accepted. The key list below has 2048 / 128 = 16 bytes per name, so the two
// sizes have to change together.
constexpr int kMostCandidates = 128;
// The key list of at most 128 accepted names.
constexpr std::size_t kKeyListSize = 2048;

struct city_search {
  int state_key;
  const char* name;
  int* rows;
  int* method;

  // Without a text the thread's buffer is emptied, so the caller cannot take rows of an earlier
  // search for this answer.
  char* answer(int method_code, char* text = nullptr, int row_count = 0) const {
    *method = method_code;
    *rows = row_count;
    amsii_thread_context& ctx = thread_amsii_context();
    if (text == nullptr) {
      ctx.scored_rows[0] = '\0';
      return ctx.scored_rows;
    }
    return text;
  }
  char* failed(int method_code, const char* routine) const {
    sql_log(method_code, kWhere, routine);
    return answer(method_code);
  }
  // The text ends in "WHERE ", so a condition has to be added before the statement can run.
  void cities(sql_statement& s, const char* columns) const {
    s.addf("SELECT %s FROM cty_%d cty JOIN cnm ON cty.cnm=cnm.cnm WHERE ", columns, state_key);
  }
  void non_postal(sql_statement& s, const char* columns) const {
    s.addf("SELECT %s FROM npc_%d npc JOIN cnm ON npc.cnm=cnm.cnm WHERE ", columns, state_key);
  }
};

}  // namespace

char* CityByName(int last_city_token, const char* name, int state_key, int* rows, int* method) {
  const city_search c{state_key, name != nullptr ? name : "", rows, method};
  const bool pattern = sql_is_pattern(c.name);

  // Starts true because a plain name is selected without counting; only a pattern can match widely
  // enough to need the limit first.
  bool city_rows = true;
  if (pattern) {
    sql_statement s;
    c.cities(s, "count(*)");
    s.name_condition("nam", c.name);
    const int n = sql_count(s, kWhere, nullptr);
    if (n < 0) return c.failed(-1, "CountAMSII()");
    if (n > kMostCandidates) return c.answer(7);
    city_rows = n > 0;
  }
  if (city_rows) {
    sql_statement s;
    c.cities(s, "nam,cnm.cnm,apc");
    s.name_condition("nam", c.name);
    int n = 0;
    char* text = eval_fetch(s, kWhere, false, false, -1, "", -1, &n);
    if (n < 0) return c.failed(-2, "eval_fetch()");
    if (n > 0) return c.answer(1, text, n);
  }

  bool non_postal_rows = true;
  if (pattern) {
    sql_statement s;
    c.non_postal(s, "count(*)");
    s.name_condition("nam", c.name);
    const int n = sql_count(s, kWhere, nullptr);
    if (n < 0) return c.failed(-1, "CountAMSII()");
    if (n > kMostCandidates) return c.answer(7);
    non_postal_rows = n > 0;
  }
  if (non_postal_rows) {
    sql_statement s;
    // NULL stands in for the city key, keeping the three columns of the city select.
    c.non_postal(s, "DISTINCT nam,cnm.cnm,NULL");
    s.name_condition("nam", c.name);
    int n = 0;
    char* text = eval_fetch(s, kWhere, false, false, -1, "", -1, &n);
    if (n < 0) return c.failed(-3, "eval_fetch()");
    if (n > 0) return c.answer(1, text, n);
  }

  // By sound: the names whose phonetic codes match, kept when they are
  // spelt like the name.
  uint32_t c1 = 0, c2 = 0;
  meta_word_key(c.name, &c1, &c2);
  if (c1 == 0) return c.answer(6);
  char sx[kSxClauseSize];
  sx_clause(c1, c2, sx);
  int found = 0;
  char* names = nullptr;
  {
    sql_statement s;
    const char* const columns[] = {"sx1", "sx2"};
    // Builds four selects, cities and non-postal names for sx1 and then for sx2. UNION drops
    // repeats, so a name that matches in both columns is compared once.
    for (const char* column : columns) {
      if (column != columns[0]) s.add(" UNION ");
      c.cities(s, "DISTINCT nam,cnm.cnm");
      s.addf("%s%s UNION ", column, sx);
      c.non_postal(s, "DISTINCT nam,cnm.cnm");
      s.addf("%s%s", column, sx);
    }
    names = sql_fetch(s, kWhere, &found, nullptr, 0);
  }
  if (found < 0) return c.failed(-4, "FetchAMSII()");
  if (found == 0) return c.answer(6);
  const int accepted = simset_load(1, SIMSET_CITY, names, c.name, found);
  if (accepted < 0) return c.failed(-4, "simset_load()");
  if (accepted == 0 || accepted > kMostCandidates) {
    simset_free();
    return c.answer(accepted == 0 ? 6 : 7);
  }
  char keys[kKeyListSize];
  if (simset_id_list(keys, sizeof keys) < 0) return c.failed(-4, "simset_id_list()");

  {
    // The keys come from cities and non-postal names alike, so cities are tried first and the
    // non-postal select runs only when they give no row.
    sql_statement s;
    c.cities(s, "nam,cnm.cnm,apc");
    s.key_condition("cnm.cnm", keys);
    int n = 0;
    char* text = eval_fetch(s, kWhere, false, false, last_city_token, "", last_city_token, &n);
    if (n < 0) return c.failed(-5, "eval_fetch()");
    if (n > 0) return c.answer(2, text, n);
  }
  sql_statement s;
  c.non_postal(s, "DISTINCT nam,cnm.cnm,NULL");
  s.key_condition("cnm.cnm", keys);
  int n = 0;
  char* text = eval_fetch(s, kWhere, false, false, last_city_token, "", last_city_token, &n);
  if (n < 0) return c.failed(-6, "eval_fetch()");
  // Accepted names can still end in method 6, when neither scored select returns a row.
  return n > 0 ? c.answer(2, text, n) : c.answer(6);
}
