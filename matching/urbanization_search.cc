// The urbanization search: the ZIPs of the city, the key search of each
// line, the search by name of the urbanizations without keys, and the
// isolated urbanization.
#include "matching/urbanization_search.h"

#include <string>
#include <string_view>

#include "common/log.h"
#include "matching/city_detail.h"
#include "matching/delivery_parse.h"
#include "matching/name_word_score.h"
#include "matching/query_rows_reader.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "matching/token_keys.h"
#include "matching/token_lines.h"
#include "refdata/lookup_sql.h"

namespace {

constexpr const char* kSelect = "urb_key_select()";
// Fields of a key row: key, name, urbanization key, service.
constexpr int kKeyFields = 4;
// Fields of a name row: name, urbanization key, service.
constexpr int kNameFields = 3;

void append_list(std::string& list, std::string_view items) {
  if (items.empty()) return;
  if (!list.empty()) list += ',';
  list += items;
}

// The finance numbers whose ZIPs are searched, and the state they are in.
std::string finance_list(const thread_record& r, int* state_key) {
  std::string list;
  *state_key = -1;
  const cityzip_record& city = r.city_cz;
  if (r.lastline.city_found != 0) {
    *state_key = city.state_key;
    append_list(list, city.npc_finance_list);
    // A city of several finance numbers has none of its own (-1): its list
    // names them all.
    if (city.finance_number > 0) {
      append_list(list, std::to_string(city.finance_number));
    } else {
      append_list(list, city.finance_list);
    }
  }
  if (r.lastline.zip_found != 0) {
    const int zip_finance = r.zip_cz.finance_number;
    if (list.empty()) *state_key = r.zip_cz.state_key;
    if (zip_finance > 0 && zip_finance != city.finance_number) append_list(list, std::to_string(zip_finance));
  }
  return list;
}

// The ZIP keys of the finance numbers into zip_keys (empty when none or
// when the lookup failed: logged, r.data_failure set).
void zip_key_list(thread_record& r, char (&zip_keys)[CZ_LIST_SIZE]) {
  zip_keys[0] = '\0';
  int state_key = -1;
  const std::string finances = finance_list(r, &state_key);
  if (finances.empty() || state_key < 0) return;
  sql_statement s;
  s.addf("SELECT apz FROM zp5_%d where ", state_key).key_condition("fno", finances);
  int count = 0;
  const char* keys = sql_fetch_list(s, "urbanization_line()", &count);
  if (count < 0) {
    sql_log(count, "urbanization_line()", "FetchAMSII_CD()");
    r.data_failure = 1;
    return;
  }
  (void)copy_comma_list(zip_keys, sizeof zip_keys, keys);
}

bool covers_whole_line(const thread_record& r, const urb_match& m) {
  return m.first >= 0 && m.last >= m.first && r.tokens[m.first].line_first != 0 && r.tokens[m.last].line_last != 0;
}

// Keeps a scored match in expurb; returns 1 when it spells a whole line
// well enough to make it the urbanization line (its tokens then used).
int keep_match(thread_record& r, const urb_match& m) {
  urb_counts& counts = r.urb.counts;
  if (counts.expurb < URB_LIST_SIZE && urb_in_list(r, m.first, m.last, m.urb_key) == 0) {
    r.urb.expurb[counts.expurb++] = m;
    if (counts.expurb == URB_LIST_SIZE) NUVLogErr(counts.expurb, kSelect, "FATAL expurb[] overflow", nullptr);
  }
  const auto value = static_cast<std::uint8_t>(m.score / 10);
  if (!covers_whole_line(r, m) || m.score < URB_LINE_SCORE || r.search.usage[m.first].value >= value) return 0;
  for (int t = m.first; t <= m.last; ++t) r.search.usage[t] = usage_pair{value, value};
  return 1;
}

void take_row(urb_match& m, std::string_view name, std::string_view urb_key, std::string_view service) {
  copy_field(name, m.name, sizeof m.name);
  int key = -1;
  m.urb_key = static_cast<std::int16_t>(read_field_int(urb_key, &key) ? key : -1);
  int svc = 0;
  m.service = read_field_int(service, &svc) ? svc : 0;
}

// The rows of the kept keys of one set, as one UNION.
const char* fetch_key_rows(const thread_record& r, int set, const char* zip_keys, int* count) {
  const urb_key_state& k = r.urb.keys;
  sql_statement s;
  bool any = false;
  for (int i = 0; i < k.key_count; ++i) {
    if (k.row_counts[set][i] == 0) continue;
    if (any) s.add("\nUNION\n");
    any = true;
    s.addf("SELECT key%d,nam,apu,svc FROM urb JOIN unm ON urb.unm=unm.unm WHERE ", set + 1)
        .key_condition("apz", zip_keys);
    s.addf(" AND key%d=%d", set + 1, k.keys[i]);
  }
  return sql_fetch(s, "fx()", count, nullptr, 0);
}

// Scores each fetched row (its name at field `name_at`, then apu and svc)
// by score(match, name, fields), which fills the match's tokens and score
// and gives 0 for a row not kept; keeps the others. Returns the whole-line
// matches.
template <int kFields, typename Score>
int keep_rows(thread_record& r, const char* rows, int name_at, Score score) {
  int found = 0;
  query_rows_reader reader(rows);
  std::string_view f[kFields];
  for (int n = reader.next(f, kFields); n >= 0; n = reader.next(f, kFields)) {
    if (n != kFields) continue;
    urb_match m{};
    char name[URB_NAME_SIZE];
    copy_field(f[name_at], name, sizeof name);
    if (score(m, name, f) == 0) continue;
    take_row(m, f[name_at], f[name_at + 1], f[name_at + 2]);
    found += keep_match(r, m);
  }
  return found;
}

// The line of Puerto Rico place words as the isolated urbanization.
void keep_isolated(thread_record& r, const token_line& line) {
  urb_match& m = r.urb.isourb;
  m = urb_match{};
  m.key_token = 0;
  m.first = line.first;
  m.last = line.last;
  m.service = 0;
  m.urb_key = -1;
  m.score = URB_ISOLATED_SCORE;
  char words[URB_NAME_SIZE];
  const bool whole = join_tokens(r, line.first, line.last, words, sizeof words);
  copy_cut(m.name, sizeof m.name, whole ? words : URB_ISOLATED_TOO_LONG);
  ++r.urb.counts.isourb;
}

// Whether line i is a delivery line the search looks at.
bool delivery_line(const thread_record& r, int i) {
  const token_line& line = r.lines.lines[i];
  return line.first >= 0 && line.last >= line.first && line.last <= r.analysis.delivery_last;
}

}  // namespace

int urb_in_list(const thread_record& r, int first, int last, int urb_key) {
  int n = 0;
  for (int i = 0; i < r.urb.counts.expurb && i < URB_LIST_SIZE; ++i) {
    const urb_match& m = r.urb.expurb[i];
    if (m.first == first && m.last == last && (urb_key == -1 || m.urb_key == urb_key)) ++n;
  }
  return n;
}

int urb_row_score(const thread_record& r, urb_match* match, const char* name, int line, const char* key_text) {
  match->score = 0;
  int key = 0;
  if (name == nullptr || key_text == nullptr || !read_field_int(key_text, &key)) return 0;
  const token_line& tl = r.lines.lines[line];
  int best_third = 0;
  for (int t = tl.first; t <= tl.last; ++t) {
    if (!token_carries_key(r.tokens[t], key)) continue;
    name_words_result out;
    const int score = name_words_score(r, name, "", t, r.analysis.delivery_last, true, true, &out);
    if (score < URB_MIN_SCORE || score < match->score) continue;
    if (score == match->score && (out.third > best_third || out.last - out.first <= match->last - match->first)) {
      continue;
    }
    match->score = static_cast<std::uint8_t>(score);
    match->key_token = t;
    match->first = out.first;
    match->last = out.last;
    best_third = out.third;
  }
  return match->score;
}

int urb_name_like(thread_record& r, int line) {
  const int last = r.lines.lines[line].last;
  const input_token& tok = r.tokens[last];
  if (tok.key_priority > 2) return 0;
  const std::string later_word = std::string(" ") + tok.text;
  sql_statement s;
  s.add("SELECT nam,apu,svc FROM urb JOIN unm ON urb.unm=unm.unm WHERE key1 IS NULL AND key2 IS NULL AND (nam LIKE ")
      .like_text(later_word, true, false)
      .add(" OR nam LIKE ")
      .like_text(later_word + " ", true, true)
      .add(")");
  int count = 0;
  const char* rows = sql_fetch(s, "fx()", &count, nullptr, 0);
  if (count < 0) {
    sql_log(count, "urb_name_like()", "FetchAMSII()");
    r.data_failure = 1;
    return URB_FETCH_FAILED;
  }
  (void)keep_rows<kNameFields>(r, rows, 0, [&r, last](urb_match& m, const char* name, const std::string_view*) {
    name_words_result out;
    const int score = name_words_score(r, name, "", last, r.analysis.delivery_last, true, true, &out);
    if (score < URB_MIN_SCORE) return 0;
    m.key_token = last;
    m.first = out.first;
    m.last = out.last;
    m.score = static_cast<std::uint8_t>(score);
    return score;
  });
  return 0;
}

int urb_key_select(thread_record& r, int line, const char* zip_keys) {
  int found = 0;
  for (int state = 1; urb_key_next(r, state, line) != 0; state = 0) {
    int rows_of[2] = {};
    for (int set = 0; set < 2; ++set) {
      rows_of[set] = urb_key_count(r, set, zip_keys);
      if (rows_of[set] < 0) {
        sql_log(URB_COUNT_FAILED, kSelect, "key_count()");
        r.data_failure = 1;
        return URB_COUNT_FAILED;
      }
    }
    for (int set = 0; set < 2; ++set) {
      if (rows_of[set] == 0) continue;
      int count = 0;
      const char* rows = fetch_key_rows(r, set, zip_keys, &count);
      if (count < 0) {
        sql_log(count, kSelect, "key_select()");
        r.data_failure = 1;
        return URB_FETCH_FAILED;
      }
      found += keep_rows<kKeyFields>(r, rows, 1, [&r, line](urb_match& m, const char* name, const std::string_view* f) {
        char key_text[8];
        copy_field(f[0], key_text, sizeof key_text);
        return urb_row_score(r, &m, name, line, key_text);
      });
    }
  }
  return found > 0 ? found : urb_name_like(r, line);
}

int urbanization_line(thread_record& r) {
  char zip_keys[CZ_LIST_SIZE];
  zip_key_list(r, zip_keys);
  for (int i = 0; i < r.lines.line_count && delivery_line(r, i); ++i) {
    // A failed search (negative) found nothing on its line.
    if (urb_key_select(r, i, zip_keys) > 0) return i;
  }
  for (int i = 0; i < r.lines.line_count && delivery_line(r, i); ++i) {
    const token_line& line = r.lines.lines[i];
    if (pr_urbanization_words(r, line.first, line.last) == 0) continue;
    keep_isolated(r, line);
    return i;
  }
  return -1;
}
