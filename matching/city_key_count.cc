// Row counts of the city search keys, and the shedding of keys whose rows
// would be too many.
#include "matching/city_key_search.h"

#include "matching/thread_record.h"
#include "refdata/lookup_sql.h"

namespace {

// The word a key of the current set stands for: the token's text for key
// 0, the alternate form's text for the others.
const char* key_word(const thread_record& r, int i) {
  const city_key_state& k = r.search.city_keys;
  const input_token& tok = r.tokens[k.key_tokens[0]];
  return i == 0 ? tok.text : tok.form_text[k.key_tokens[i]];
}

int count_key_rows(int table, int state_key, int column, int key) {
  sql_statement s;
  if (table == CITY_TABLE_CTY) {
    s.addf("SELECT count(*) FROM cty_%d cty JOIN cnm ON cty.cnm=cnm.cnm WHERE key%d=%d", state_key, column, key);
  } else {
    s.addf("SELECT count(*) FROM npc_%d npc JOIN cnm ON npc.cnm=cnm.cnm WHERE key%d=%d", state_key, column, key);
  }
  return sql_count(s, "key_count()", nullptr);
}

}  // namespace

int cty_key_count(thread_record& r, int table, int state_key, int column, bounded_text* diagnostic) {
  city_key_state& k = r.search.city_keys;
  std::int16_t* kept = k.row_counts[column - 1][table];
  if (diagnostic != nullptr) diagnostic->appendf("key%d: ", column);
  int sum = 0;
  int largest = 0;
  for (int i = 0; i < k.key_count; ++i) {
    const int rows = count_key_rows(table, state_key, column, k.keys[i]);
    if (rows < 0) return rows;
    const bool shed = rows > CITY_KEY_MOST_ROWS;
    kept[i] = static_cast<std::int16_t>(shed ? 0 : rows);
    if (diagnostic != nullptr) {
      const char* skip = table == CITY_TABLE_CTY ? "/SKIP-CTY-KEY" : "/SKIP-NPC-KEY";
      if (table == CITY_TABLE_CTY) diagnostic->appendf("%s/", key_word(r, i));
      diagnostic->appendf("%d%s ", rows, shed ? skip : "");
    }
    sum += kept[i];
    if (kept[i] > kept[largest]) largest = i;
  }
  if (sum <= CITY_KEY_MOST_ROWS) return sum;
  if (kept[largest] == sum || sum - kept[largest] > CITY_KEY_MOST_ROWS) {
    for (int i = 0; i < k.key_count; ++i) kept[i] = 0;
    if (diagnostic != nullptr) diagnostic->append(" -- SKIP-PRIORITY-KEY");
    return 0;
  }
  sum -= kept[largest];
  kept[largest] = 0;
  if (diagnostic != nullptr) diagnostic->appendf("(SHED) %s", key_word(r, largest));
  return sum;
}
