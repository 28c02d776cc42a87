// The city search by the phonetic keys of the city words.
#include "matching/city_key_search.h"

#include <cstring>
#include <string_view>

#include "common/log.h"
#include "common/word_key.h"
#include "common/word_shape.h"
#include "matching/city_pick.h"
#include "matching/name_word_score.h"
#include "matching/query_rows_reader.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "matching/token_keys.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr int kMaxKeys = 9;
// A used-table entry of a token passed over without a key.
constexpr std::int16_t kUsedWithoutKey = 32765;
// A token whose usage value reaches this is not keyed again.
constexpr int kUsageKeyed = 8;
constexpr int kAcceptedScore = 70;
// A clue that covers the whole city text with this score marks its tokens used.
constexpr int kUsageScore = 80;
// Fields of a fetched row: key, city key (NULL for non-postal names), name, name key.
constexpr int kRowFields = 4;

// The token itself must be left out, since next_city_key has already entered its key in the used
// table.
bool key_used_elsewhere(const city_key_state& k, int first, int last, int token, std::int16_t key) {
  for (int t = first; t <= last; ++t) {
    if (t != token && k.used_keys[t] == key) return true;
  }
  return false;
}

// The rows of the kept keys of one column of one table, as one UNION.
char* fetch_key_rows(const thread_record& r, int table, int state_key, int column, int* count) {
  const city_key_state& k = r.search.city_keys;
  sql_statement s;
  bool any = false;
  for (int i = 0; i < k.key_count; ++i) {
    // A zero count means a shed key or one without rows. The caller skips a column whose kept
    // counts sum to 0, so at least one SELECT is always added here.
    if (k.row_counts[column - 1][table][i] == 0) continue;
    if (any) s.add("\nUNION\n");
    any = true;
    if (table == CITY_TABLE_CTY) {
      s.addf("SELECT key%d,cty.apc,nam,cty.cnm FROM cty_%d cty JOIN cnm ON cty.cnm=cnm.cnm WHERE key%d=%d", column,
             state_key, column, k.keys[i]);
    } else {
      // NULL stands in the place of the city key, so rows of both tables have four fields;
      // rank_rows reads the empty field as a non-postal name.
      s.addf("SELECT DISTINCT key%d,NULL,nam,npc.cnm FROM npc_%d npc JOIN cnm ON npc.cnm=cnm.cnm WHERE key%d=%d",
             column, state_key, column, k.keys[i]);
    }
  }
  return sql_fetch(s, "key_select()", count, nullptr, 0);
}

// Scores and ranks the fetched rows of one column of one table. Returns 0
// or CITY_KEY_TOO_MANY (logged).
int rank_rows(const thread_record& r, const char* rows, int first, int last, int minimum) {
  query_rows_reader reader(rows);
  std::string_view f[kRowFields];
  for (int n = reader.next(f, kRowFields); n >= 0; n = reader.next(f, kRowFields)) {
    int name_key = 0;
    int city_key = CITY_CLUE_NON_POSTAL;
    if (n != kRowFields || !read_field_int(f[3], &name_key) || (!f[1].empty() && !read_field_int(f[1], &city_key))) continue;
    CLUE* clue = clue_new();
    if (clue == nullptr) {
      NUVLogErr(CITY_KEY_TOO_MANY, "cty_key_select()", "TOO MANY CANDIDATES", nullptr);
      return CITY_KEY_TOO_MANY;
    }
    char name[CLUE_NAME_SIZE];
    copy_field(f[2], name, sizeof name);
    char key_text[8];
    copy_field(f[0], key_text, sizeof key_text);
    if (city_clue_score(r, clue, name, first, last, key_text) == 0) continue;
    // The name must reach the last city token, whatever its score; only a late start is tolerated,
    // at the price of the penalty below.
    if (clue->last_token < last || clue->first_token < first) continue;
    // The penalty comes before the minimum test: for tokens 4..6, a name found on 5..6 with 82 is
    // ranked with 72 and passes a minimum of 70, while one with 78 drops to 68 and is left out.
    if (clue->first_token > first) clue->score -= CITY_PARTIAL_PENALTY;
    if (clue->score < minimum) continue;
    std::memcpy(clue->name, name, sizeof name);
    clue->row_key = city_key;
    clue->second_key = name_key;
    if (clue_rank(clue) == 0) {
      NUVLogErr(CITY_KEY_TOO_MANY, "cty_key_select()", "TOO MANY CANDIDATES", nullptr);
      return CITY_KEY_TOO_MANY;
    }
  }
  return 0;
}

// Copies the clue, name included, because the best pick must outlast the clue_reset that starts
// the next key set.
city_pick pick_of(const CLUE& c) {
  city_pick p;
  p.score = c.score;
  p.first = c.first_token;
  p.last = c.last_token;
  p.name_key = c.second_key;
  p.city_key = c.row_key == CITY_CLUE_NON_POSTAL ? -1 : c.row_key;
  copy_cut(p.name, sizeof p.name, c.name);
  return p;
}

// A full-span score of 85 gives each token the value 8, which is kUsageKeyed, so next_city_key
// finds nothing more to key and the search ends early. Only the first token's value is compared
// before all are written.
void raise_usage(thread_record& r, const city_pick& taken, int first, int last) {
  const int value = taken.score / 10;
  if (taken.first != first || taken.last != last || taken.score < kUsageScore) return;
  if (r.search.usage[first].value >= value) return;
  for (int t = first; t <= last; ++t) r.search.usage[t].value = static_cast<std::uint8_t>(value);
}

}  // namespace

int next_city_key(thread_record& r, bool* restart, int first, int last) {
  city_key_state& k = r.search.city_keys;
  if (*restart) {
    std::memset(k.used_keys, 0, sizeof k.used_keys);
    k.passes = CITY_KEY_PASSES;
    *restart = false;
  }
  k.key_count = 0;
  if (first < 0 || last >= MAX_TOKENS || last >= r.analysis.token_count) return 0;
  for (int t = last; t >= first && k.passes > 0; --t) {
    input_token& tok = r.tokens[t];
    // A token refused here for its usage or its shape gets no used entry, so it is looked at again
    // on the next call.
    if (k.used_keys[t] != 0 || r.search.usage[t].value >= kUsageKeyed || fcmn_is_alpha(tok.text) == 0) continue;
    const std::int16_t key = fcmn_word_key(tok.text, FCMN_KEY_BY_SHAPE);
    tok.word_key = key;
    // The entry is made before the duplicate test, so a token without a key or with a repeated one
    // is not tried again. Neither costs a pass, as passes are counted down only when a key set is
    // handed out.
    k.used_keys[t] = key != 0 ? key : kUsedWithoutKey;
    if (key == 0 || key_used_elsewhere(k, first, last, t, key)) continue;
    k.keys[0] = key;
    k.key_tokens[0] = static_cast<std::uint8_t>(t);
    k.key_count = static_cast<std::uint8_t>(append_form_keys(tok, k.keys, k.key_tokens, 1, kMaxKeys));
    --k.passes;
    return 1;
  }
  return 0;
}

int city_clue_score(const thread_record& r, CLUE* clue, const char* name, int first, int last, const char* key_text) {
  int key = 0;
  if (key_text == nullptr || !read_field_int(key_text, &key)) return 0;
  clue->score = 0;
  for (int t = first; t <= last; ++t) {
    if (!token_carries_key(r.tokens[t], key)) continue;
    name_words_result out;
    const int score = name_words_score(r, name, "", t, last, false, false, &out);
    if (score < kAcceptedScore) continue;
    // The clue's score starts at 0, so the first accepted score wins by the first test and the tie
    // test never reads unset fields. At equal scores, tokens 1..3 replace 2..3 if the third result
    // is no greater.
    const bool better = score > clue->score ||
                        (score == clue->score && out.third <= clue->third_result &&
                         out.last - out.first > clue->last_token - clue->first_token);
    if (!better) continue;
    clue->score = score;
    clue->first_token = out.first;
    clue->last_token = out.last;
    clue->third_result = out.third;
    clue->matching_token = static_cast<std::uint8_t>(t);
  }
  return clue->score;
}

int cty_key_select(thread_record& r, int probe, bool zip_found, int state_key, int first, int last, int minimum,
                   int* first_out, int* last_out, std::uint8_t* postal, std::uint8_t* nonpostal) {
  *postal = 0;
  *nonpostal = 0;
  *first_out = -1;
  *last_out = -1;
  city_key_state& k = r.search.city_keys;
  const bool diagnostic = probe == 0 && r.request.diagnostic != 0;
  bounded_text diagnostic_text(k.count_text, diagnostic ? sizeof k.count_text : 0);
  bounded_text* counts_text = diagnostic ? &diagnostic_text : nullptr;
  static constexpr int kTables[] = {CITY_TABLE_CTY, CITY_TABLE_NPC};
  static constexpr int kColumns[] = {1, 2};

  city_pick best;
  int running_minimum = minimum;
  bool restart = true;
  while (next_city_key(r, &restart, first, last) != 0) {
    int rows_of[2][2] = {};
    for (int table : kTables) {
      for (int column : kColumns) {
        // This must run for the current key set before fetch_key_rows, which takes the kept keys
        // from the row_counts it fills.
        const int n = cty_key_count(r, table, state_key, column, counts_text);
        if (n < 0) {
          sql_log(n, "cty_key_select()", "key_count()");
          r.data_failure = 1;
          return CITY_KEY_COUNT_FAILED;
        }
        rows_of[table][column - 1] = n;
      }
    }
    // The clue set holds the rows of one key set at a time; only best and running_minimum carry
    // over to the next.
    clue_reset();
    for (int table : kTables) {
      for (int column : kColumns) {
        if (rows_of[table][column - 1] == 0) continue;
        int count = 0;
        const char* rows = fetch_key_rows(r, table, state_key, column, &count);
        if (count < 0) {
          sql_log(count, "key_select()", "FetchAMSII()");
          r.data_failure = 1;
          return CITY_KEY_FETCH_FAILED;
        }
        if (rank_rows(r, rows, first, last, minimum) != 0) return CITY_KEY_TOO_MANY;
      }
    }
    const int ranked = clue_collect();
    CLUE* const* clues = clue_ranked_array();
    // The array is in rank order, so the first clue below the running minimum ends the walk. With
    // minimum 70 and clues of 90, 90 and 85, the first is taken, the second goes to the same-city
    // or tie test, and 85 stops the loop.
    for (int i = 0; i < ranked && clues[i]->score >= running_minimum; ++i) {
      const city_pick taken = pick_of(*clues[i]);
      if (taken.score > best.score) {
        // A higher score replaces the whole pick, so an open tie noted at a lower score no longer
        // counts.
        best = taken;
        running_minimum = taken.score;
      } else if (taken.city_key == best.city_key && taken.name_key == best.name_key) {
        continue;  // the same city found again
      } else {
        const int outcome = city_tie_break(r, probe, zip_found, state_key, taken.candidate(), best.candidate());
        if (outcome == CITY_TIE_OPEN) best.open_tie = true;
        if (outcome != CITY_TIE_ROW) continue;
        // The open mark is carried over by hand, because the new pick would otherwise lose a tie
        // left open at this same score.
        const bool open = best.open_tie;
        best = taken;
        best.open_tie = open;
      }
      if (probe == 0) raise_usage(r, best, first, last);
    }
  }
  if (best.score <= 0) return 0;
  *first_out = best.first;
  *last_out = best.last;
  // The bonus gives back part of the ranking penalty: a late-starting name scored 82 was ranked
  // with 72 and is reported as 77.
  const int result = best.score + (best.first > first ? CITY_PARTIAL_BONUS : 0);
  return city_pick_finish(r, probe, state_key, best, result, postal, nonpostal);
}
