// The key sets of the urbanization search and the row counts of their keys.
#include <cstring>

#include "common/word_key.h"
#include "matching/delivery_parse.h"
#include "matching/key_shedding.h"
#include "matching/thread_record.h"
#include "matching/token_keys.h"
#include "matching/urbanization_search.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr int kMaxKeys = 9;
// The used mark of a token passed over without a key.
constexpr std::int16_t kUsedWithoutKey = 32765;
// A token whose usage value passes this is not keyed.
constexpr int kMostKeyedUsage = 7;
// The key priority of a number token keyed by this search.
constexpr std::int8_t kKeyedHere = -2;

bool key_given(const urb_key_state& k, std::int16_t key) {
  for (int t = k.range_first; t <= k.range_last; ++t) {
    if (k.used_mark[t] == key) return true;
  }
  return false;
}

void start_line(thread_record& r, const token_line& line) {
  urb_key_state& k = r.urb.keys;
  k.priority = URB_KEY_FIRST_PRIORITY;
  std::memset(k.used_mark, 0, sizeof k.used_mark);
  k.range_first = line.first;
  k.range_last = line.last;
  k.place_words = static_cast<std::uint8_t>(pr_urbanization_words(r, line.first, line.last) != 0 ? 1 : 0);
}

// Whether token t is taken at the current priority; a number word of a
// line of place words gets its key here.
bool taken(thread_record& r, int t) {
  urb_key_state& k = r.urb.keys;
  input_token& tok = r.tokens[t];
  if (k.priority == URB_KEY_FIRST_PRIORITY && tok.key_priority == -1 && tok.kind != KIND_NONE &&
      k.place_words != 0) {
    tok.word_key = fcmn_word_key(tok.text, FCMN_KEY_BY_SHAPE);
    tok.key_priority = kKeyedHere;
    return true;
  }
  return tok.key_priority == k.priority && k.used_mark[t] == 0;
}

class urb_key_rows final : public key_row_source {
 public:
  urb_key_rows(const thread_record& r, int set, const char* zip_keys) : r_(r), set_(set), zip_keys_(zip_keys) {}

  int rows_of(int i) override {
    sql_statement s;
    s.add("SELECT count(*) FROM urb WHERE ").key_condition("apz", zip_keys_);
    s.addf(" AND key%d=%d", set_ + 1, r_.urb.keys.keys[i]);
    return sql_count(s, "urb_key_count()", nullptr);
  }
  // No diagnostic text names the keys.
  const char* word_of(int) const override { return ""; }

 private:
  const thread_record& r_;
  int set_;
  const char* zip_keys_;
};

}  // namespace

int urb_key_next(thread_record& r, int state, int line) {
  urb_key_state& k = r.urb.keys;
  k.key_count = 0;
  if (line < 0 || line >= r.lines.line_count) return 0;
  const token_line& tl = r.lines.lines[line];
  if (tl.first < 0 || tl.last < tl.first || tl.last >= r.analysis.token_count) return 0;
  if (state == 1) start_line(r, tl);
  while (k.priority > 0) {
    for (int t = k.range_last; t >= k.range_first; --t) {
      if (!taken(r, t)) continue;
      k.used_mark[t] = kUsedWithoutKey;
      const input_token& tok = r.tokens[t];
      if (r.search.usage[t].value > kMostKeyedUsage || tok.word_key == 0 || key_given(k, tok.word_key)) continue;
      k.used_mark[t] = tok.word_key;
      k.keys[0] = tok.word_key;
      k.key_form[0] = 0;
      k.key_count = static_cast<std::uint8_t>(append_form_keys(tok, k.keys, k.key_form, 1, kMaxKeys));
      return k.priority;
    }
    --k.priority;
  }
  return 0;
}

int urb_key_count(thread_record& r, int set, const char* zip_keys) {
  urb_key_state& k = r.urb.keys;
  urb_key_rows source(r, set, zip_keys);
  return count_and_shed_keys(source, k.key_count, set + 1, URB_KEY_MOST_ROWS, k.row_counts[set],
                             key_count_marks{false, ""}, nullptr);
}
