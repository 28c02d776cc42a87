#include "matching/street_scraps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/bounded_text.h"
#include "common/log.h"
#include "common/pr_prefix.h"
#include "common/word_shape.h"
#include "matching/street_row.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"
#include "refdata/name_search.h"

namespace {

// The prefix of Puerto Rico street names that the input leaves out most.
constexpr const char* kCalle = "CALLE";
// Lines of the delivery part whose runs of name words are searched.
constexpr int SCRAP_LINES = 3;
// StrScrap answers from this method on: nothing found (6), too many (7).
constexpr int SCRAP_NOTHING_FOUND = 6;
// Room for the excluded street keys (several hundred keys).
constexpr std::size_t kExcludedSize = 4096;

// A word of the delivery lines that may be part of a street name.
bool name_word_at(const thread_record& r, int t) {
  const input_token& k = r.tokens[t];
  return k.shape < FCMN_SHAPE_OTHER && k.name_word != 0;
}

bool in_street_name(const thread_record& r, int t) {
  const street_reading& s = r.parse.chosen_street;
  return s.name_first >= 0 && t >= s.name_first && t <= s.name_last;
}

// The last token of t's line within the delivery part.
int delivery_line_end(const thread_record& r, int t) { return std::min(line_end(r, t), int{r.analysis.delivery_last}); }

// The next token of t's line, -1 when t ends its line.
int next_on_line(const thread_record& r, int t) {
  return r.tokens[t].line_last == 0 && t < r.analysis.delivery_last ? t + 1 : -1;
}

// The token before t on its line, -1 when t begins its line.
int previous_on_line(const thread_record& r, int t) { return r.tokens[t].line_first == 0 && t > 0 ? t - 1 : -1; }

// A letter or a number that ends a Puerto Rico street name after its word
// (CALLE ROBLES A, CALLE LUNA 2).
bool name_end_mark(const input_token& k) { return std::strlen(k.text) == 1 || k.name_number != 0; }

// The scrap of token t and its method: which words the token's neighbours
// and flags say the street name holds.
int scrap_of_token(const thread_record& r, int t, street_scrap* scrap) {
  const input_token& k = r.tokens[t];
  const int before = previous_on_line(r, t);
  const int after = next_on_line(r, t);
  scrap->first = scrap->last = t;
  scrap->limit = delivery_line_end(r, t);
  scrap->prefix = kCalle;
  bounded_text text(scrap->text, sizeof scrap->text);
  text.append(k.text);
  const input_token* prev = before >= 0 ? &r.tokens[before] : nullptr;
  const input_token* next = after >= 0 ? &r.tokens[after] : nullptr;
  // A street prefix word before the token that the parse did not read as
  // the street's: the token named after that prefix (its value when it has one).
  if (prev != nullptr && (prev->pr_flags & PR_STREET_PREFIX) == PR_STREET_PREFIX) {
    scrap->prefix = prev->pr_value[0] != '\0' ? prev->pr_value : prev->text;
    return SCRAP_METHOD_PRECEDING;
  }
  if (next == nullptr || !name_word_at(r, after)) return SCRAP_METHOD_TEXT;
  // A one- or two-letter word written apart from the word it belongs to
  // (MC KINLEY): the two run together.
  if (k.kind == KIND_SHORT_WORD) {
    text.append(next->text);
    scrap->last = after;
    return SCRAP_METHOD_JOINED;
  }
  if (name_end_mark(*next)) {
    text.push(' ');
    text.append(next->text);
    scrap->last = after;
    return SCRAP_METHOD_FOLLOWING;
  }
  return SCRAP_METHOD_TEXT;
}

// The street keys of the street candidates made so far, as a comma list
// (each key once; a key that finds no room is left out of the list).
void found_streets(const thread_record& r, char* out, std::size_t size) {
  bounded_text list(out, size);
  for (int p = 0; p < r.pool_state.used; ++p) {
    const int key = r.pool[p].a.street_key;
    if (r.pool[p].a.record_type[0] != 'S' || key < 0) continue;
    bool seen = false;
    for (int q = 0; q < p && !seen; ++q) seen = r.pool[q].a.record_type[0] == 'S' && r.pool[q].a.street_key == key;
    if (seen) continue;
    char item[16];
    const int n = std::snprintf(item, sizeof item, list.empty() ? "%d" : ",%d", key);
    if (list.size() + static_cast<std::size_t>(n) >= size) break;
    list.append(item);
  }
}

// One StrScrap lookup scored on anchor..limit, leaving out the streets
// found before, and its rows made candidates of `method`. -1 when the
// lookup failed (logged under routine), 0 when it found no row, else 1
// plus the conversion's result (2 when a candidate with a route was kept).
int scrap_lookup(thread_record& r, int method, const char* routine, const char* first_name, const char* second_name,
                 int anchor, int limit) {
  char excluded[kExcludedSize];
  found_streets(r, excluded, sizeof excluded);
  int rows = 0;
  int lookup = 0;
  // Decision: no begin word for the scoring: the names searched begin
  // with the prefix, which no token holds, so they are anchored on the
  // tokens that spell them.
  const char* text = StrScrap(excluded, limit, anchor, "", first_name, second_name, "", "", &rows, &lookup);
  if (lookup < 0) {
    char where[32];
    std::snprintf(where, sizeof where, "%s()", routine);
    NUVLogErr(lookup, where, "StrScrap()", nullptr);
    r.data_failure = 1;
    return -1;
  }
  if (lookup >= SCRAP_NOTHING_FOUND || rows <= 0) return 0;
  return 1 + street_rows_to_candidates(r, text, true, method, routine, nullptr);
}

// The name "<prefix> <text>" in out; false when it passes the longest street name.
bool prefixed_name(const char* prefix, const char* text, char (&out)[PR_STREET_NAME_MAX + 1]) {
  const int n = std::snprintf(out, sizeof out, "%s %s", prefix, text);
  return n >= 0 && static_cast<std::size_t>(n) <= PR_STREET_NAME_MAX;
}

// The last token of the run of name words that t is part of, on its line.
int name_run_end(const thread_record& r, int t) {
  for (int next = next_on_line(r, t); next >= 0 && name_word_at(r, next); next = next_on_line(r, t)) t = next;
  return t;
}

}  // namespace

int pr_word_score(const thread_record& r) {
  int best = 0;
  for (int i = 0; i < r.candidates.counters.count; ++i) {
    const int p = r.candidates.items[i].pool_index;
    if (p < 0 || p >= r.pool_state.used || r.pool[p].a.street_key < 0) continue;
    best = std::max(best, int{r.pool[p].name_score});
  }
  return best;
}

int scraps_street_search(thread_record& r, int method, const street_scrap& scrap, bool retry) {
  char with_prefix[PR_STREET_NAME_MAX + 1];
  const char* second = prefixed_name(scrap.prefix, scrap.text, with_prefix) ? with_prefix : "";
  const int found = scrap_lookup(r, method, "scraps_street_search", scrap.text, second, scrap.last, scrap.limit);
  if (found < 0) return 0;
  if (found > 1) return 1;
  // Decision: the remaining words are the name words that follow the
  // scrap's on its line; the longer name is looked up once.
  const int end = name_run_end(r, scrap.last);
  if (!retry || end == scrap.last) return 0;
  street_scrap longer = scrap;
  longer.last = end;
  if (!join_tokens(r, scrap.first, end, longer.text, sizeof longer.text)) return 0;
  return scraps_street_search(r, method, longer, false);
}

int street_search(thread_record& r, int method, const char* prefix, int first, int last) {
  char words[PR_STREET_NAME_MAX + 1];
  char name[PR_STREET_NAME_MAX + 1];
  if (!join_tokens(r, first, last, words, sizeof words) || !prefixed_name(prefix, words, name)) return 0;
  const int limit = delivery_line_end(r, last);
  return scrap_lookup(r, method, "street_search", name, "", last, limit) > 1 ? 1 : 0;
}

int street_scraps(thread_record& r) {
  int kept = 0;
  const int last = r.analysis.delivery_last;
  for (int t = 0; t <= last; ++t) {
    if (!name_word_at(r, t) || in_street_name(r, t)) continue;
    street_scrap scrap;
    const int method = scrap_of_token(r, t, &scrap);
    kept |= scraps_street_search(r, method, scrap, true);
  }
  // Decision: the word score is taken again, with the candidates of the
  // token scraps.
  r.search.street.pr_word_score = pr_word_score(r);
  if (r.search.street.pr_word_score > SCRAP_WORD_SCORE_MAX) return kept;
  int line = 0;
  for (int start = 0; start <= last && line < SCRAP_LINES; start = delivery_line_end(r, start) + 1, ++line) {
    const int end = delivery_line_end(r, start);
    // Decision: the runs are taken as the line has them, the parsed street
    // name included: the prefixed name differs from the one searched.
    for (int t = start; t <= end; ++t) {
      if (!name_word_at(r, t)) continue;
      const int run_last = name_run_end(r, t);
      kept |= street_search(r, SCRAP_METHOD_CALLE, kCalle, t, run_last);
      t = run_last;
    }
  }
  return kept;
}
