// The browse builders' key search over street and building names.
#include "matching/painter_analysis.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/bounded_text.h"
#include "common/clue_set.h"
#include "common/pr_prefix.h"
#include "common/word_compare.h"
#include "common/word_key.h"
#include "common/words.h"
#include "matching/query_rows_reader.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kWhere = " PainterAnalysis()";
// The two failure codes are negative so that they cannot be taken for a number of listed keys, and
// they differ to tell which query failed.
constexpr int kCountFailed = -1;
constexpr int kFetchFailed = -2;
// Fields of a fetched row: key, name key, name.
constexpr int kNameFields = 3;

// Both forms join pnm, so the name text is available either way. The outer join to uty keeps
// buildings that have no uty row.
void add_from(sql_statement& s, int state_key, bool building) {
  if (building) {
    s.addf(" FROM hgr_%d hgr JOIN pnm ON hgr.pnm=pnm.pnm LEFT OUTER JOIN uty ON uty.apk=hgr.uty ", state_key);
  } else {
    s.addf(" FROM str_%d str JOIN pnm ON str.pnm=pnm.pnm ", state_key);
  }
}

// The where text goes in as it stands, directly before the key test, so it must bring the WHERE
// keyword itself, and a closing AND if it has conditions of its own. Names are counted once,
// however many rows use them.
int count_names(int state_key, const char* where, bool building, int column, int key) {
  sql_statement s;
  s.add(building ? "SELECT count(distinct hgr.pnm)" : "SELECT count(distinct str.pnm)");
  add_from(s, state_key, building);
  s.add(where).addf(" (key%d = %d)", column, key);
  return sql_count(s, "clue_count()", nullptr);
}

char* fetch_names(int state_key, const char* where, bool building, int column, int key, int* count) {
  sql_statement s;
  // The column order must agree with rank_names, which reads the name key from field 1 and the
  // name from field 2. Rows are not made distinct here, so a name may come back several times.
  s.addf(building ? "SELECT key%d,hgr.pnm,pnm.nam" : "SELECT key%d,pnm.pnm,pnm.nam", column);
  add_from(s, state_key, building);
  s.add(where).addf(" (key%d = %d)", column, key);
  return sql_fetch(s, "clue_select()", count, nullptr, 0);
}

// How well word spells a word of name: 100 for an equal word, else the best
// similarity of the name's words that share its key.
int name_score(bool pr, const char* name, const char* word, int key) {
  if (pr) {
    // A negative length rejects the name with score 0; otherwise the prefix is stepped over and
    // its words cannot score.
    const int skip = pr_street_prefix_len(name);
    if (skip < 0) return 0;
    name += skip;
  }
  fcmn_word_list words;
  const int n = fcmn_words(name, words);
  int best = 0;
  for (int i = 0; i < n; ++i) {
    if (std::strcmp(words[i], word) == 0) return 100;
    // The row was found by a key, but the name's other words may have different keys; those must
    // not add a chance similarity.
    if (fcmn_word_key(words[i], FCMN_KEY_BY_SHAPE) != key) continue;
    const int score = fcmn_word_score(words[i], word);
    if (score > best) best = score;
  }
  return best;
}

// Scores and ranks the fetched rows; false when the clue pool ran out.
bool rank_names(bool pr, const char* rows, const char* word, int key) {
  query_rows_reader reader(rows);
  std::string_view f[kNameFields];
  for (int n = reader.next(f, kNameFields); n >= 0; n = reader.next(f, kNameFields)) {
    int name_key = 0;
    // A row with missing fields or an unreadable key is passed over without ending the search.
    if (n != kNameFields || !read_field_int(f[1], &name_key)) continue;
    CLUE* clue = clue_new();
    if (clue == nullptr) return false;
    char name[FCMN_WORD_SLOT];
    copy_field(f[2], name, sizeof name);
    clue->score = name_score(pr, name, word, key);
    if (clue->score < PAINTER_MIN_SCORE) continue;
    copy_field(f[2], clue->name, sizeof clue->name);
    clue->row_key = name_key;
    if (clue_rank(clue) == 0) return false;
  }
  return true;
}

// Appends the ranked clues' name keys that are not listed yet; returns the
// number listed. An item that does not fit stops the list.
int list_ranked(bounded_text& list, int listed, std::size_t capacity) {
  const int ranked = clue_collect();
  CLUE* const* clues = clue_ranked_array();
  for (int i = 0; i < ranked; ++i) {
    char item[16];
    std::snprintf(item, sizeof item, "%d", clues[i]->row_key);
    // The view is taken anew for each clue because the list grows inside the loop.
    const std::string_view held = list.view();
    bool repeat = false;
    for (std::size_t at = 0; at <= held.size() && !repeat;) {
      const std::size_t end = std::min(held.find(',', at), held.size());
      // Whole items are compared, not substrings, so key 12 is still added to a list that holds
      // "123,45".
      repeat = held.substr(at, end - at) == item;
      at = end + 1;
    }
    if (repeat) continue;
    const std::size_t more = std::strlen(item) + (listed > 0 ? 1 : 0);
    // The last byte is for the NUL. With capacity 8 and "123,45" held, adding ",7" would need 6 +
    // 2 + 1 = 9 bytes, so the list ends there and never holds a cut key.
    if (held.size() + more + 1 > capacity) break;
    list.appendf("%s%s", listed > 0 ? "," : "", item);
    ++listed;
  }
  return listed;
}

}  // namespace

// Returns the number of name keys written to out_list, separated by commas, or a negative code
// when a query fails. A missing word, or one with key 0, gives an empty list and 0.
int PainterAnalysis(bool pr, int state_key, const char* word, char* out_list, std::size_t out_size,
                    const char* where_clause, bool building) {
  if (out_list == nullptr || out_size == 0) return 0;
  out_list[0] = '\0';
  const int key = word != nullptr ? fcmn_word_key(word, FCMN_KEY_BY_SHAPE) : 0;
  if (key == 0) return 0;
  const char* where = where_clause != nullptr ? where_clause : "";
  int names[2] = {};
  // Both key columns are counted before any row is fetched, so a failed count leaves the list
  // empty.
  for (int column = 1; column <= 2; ++column) {
    names[column - 1] = count_names(state_key, where, building, column, key);
    if (names[column - 1] < 0) {
      sql_log(kCountFailed, kWhere, "clue_count()");
      return kCountFailed;
    }
  }
  bounded_text list(out_list, out_size);
  int listed = 0;
  clue_reset();
  for (int column = 1; column <= 2; ++column) {
    // A column with no names needs no query, and one with more than PAINTER_MOST_NAMES is left out
    // whole, not cut short.
    if (names[column - 1] == 0 || names[column - 1] > PAINTER_MOST_NAMES) continue;
    int count = 0;
    const char* rows = fetch_names(state_key, where, building, column, key, &count);
    if (count < 0) {
      sql_log(kFetchFailed, kWhere, "clue_select()");
      return kFetchFailed;
    }
    // When the clues run out the ranking is incomplete, so keys already listed from the first
    // column are dropped too.
    if (!rank_names(pr, rows, word, key)) {
      out_list[0] = '\0';
      return 0;
    }
    // The running count is passed on, so the second column's keys continue the same list with a
    // comma.
    listed = list_ranked(list, listed, out_size);
  }
  return listed;
}
