// Row counts of the city search keys, and the shedding of keys whose rows
// would be too many.
#include "matching/city_key_search.h"
#include "matching/key_shedding.h"
#include "matching/thread_record.h"
#include "refdata/lookup_sql.h"

namespace {

// Gives count_and_shed_keys the row counts and words of one column of one table. It keeps a
// reference to the record, so it must not outlive the cty_key_count call that builds it.
class city_key_rows final : public key_row_source {
 public:
  city_key_rows(const thread_record& r, int table, int state_key, int column)
      : r_(r), table_(table), state_key_(state_key), column_(column) {}

  int rows_of(int i) override {
    sql_statement s;
    const int key = r_.search.city_keys.keys[i];
    if (table_ == CITY_TABLE_CTY) {
      s.addf("SELECT count(*) FROM cty_%d cty JOIN cnm ON cty.cnm=cnm.cnm WHERE key%d=%d", state_key_, column_, key);
    } else {
      // count(*) counts the joined rows before the DISTINCT and UNION of fetch_key_rows drop
      // duplicates, so the count can be above the rows fetched.
      s.addf("SELECT count(*) FROM npc_%d npc JOIN cnm ON npc.cnm=cnm.cnm WHERE key%d=%d", state_key_, column_, key);
    }
    return sql_count(s, "key_count()", nullptr);
  }

  // The token's text for key 0, the alternate form's text for the others.
  const char* word_of(int i) const override {
    // With key_tokens 3, 0, 2 the word of key 0 is the text of token 3, and that of key 2 is form
    // 2 of the same token.
    const city_key_state& k = r_.search.city_keys;
    const input_token& tok = r_.tokens[k.key_tokens[0]];
    return i == 0 ? tok.text : tok.form_text[k.key_tokens[i]];
  }

 private:
  const thread_record& r_;
  int table_;
  int state_key_;
  int column_;
};

}  // namespace

int cty_key_count(thread_record& r, int table, int state_key, int column, bounded_text* diagnostic) {
  city_key_state& k = r.search.city_keys;
  city_key_rows source(r, table, state_key, column);
  const key_count_marks marks = table == CITY_TABLE_CTY ? key_count_marks{true, "/SKIP-CTY-KEY"}
                                                        : key_count_marks{false, "/SKIP-NPC-KEY"};
  // The counts land in row_counts[column - 1][table], where fetch_key_rows later looks for the
  // zeros of shed keys.
  return count_and_shed_keys(source, k.key_count, column, CITY_KEY_MOST_ROWS, k.row_counts[column - 1][table], marks,
                             diagnostic);
}
