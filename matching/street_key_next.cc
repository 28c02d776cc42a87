// The key sets of the street key search: the range of a delivery line, the
// word bounds of its tokens, and the keys of its words in priority order.
#include <cstring>

#include "common/word_key.h"
#include "matching/street_key_search.h"
#include "matching/thread_record.h"
#include "matching/token_keys.h"

namespace {

constexpr int kMaxKeys = 9;
// A used-table entry of a token passed over without a key.
constexpr std::int16_t kUsedWithoutKey = 32765;
// A token whose usage value reaches this is not keyed.
constexpr int kUsageKeyed = 8;
constexpr std::uint8_t kClassWord = WORD_SUFFIX | WORD_DIRECTIONAL | WORD_UNIT;

bool inside(int t, int excluded_first, int excluded_last) {
  return excluded_first >= 0 && t >= excluded_first && t <= excluded_last;
}

bool is_class_word(const input_token& tok) { return (tok.word_flags & kClassWord) != 0; }

// The unit span of the address's first unit reading: from the designator of
// its first slot to the end of its last slot; -1/-1 without one.
void excluded_unit_span(const thread_record& r, int* first, int* last) {
  *first = -1;
  *last = -1;
  if (r.parse.unit_count == 0) return;
  const unit_reading& u = r.parse.unit_readings[0];
  if (u.slots == 0 || u.designator[0] < 0) return;
  const int s = u.slots - 1;
  *first = u.designator[0];
  *last = u.number_last[s] >= 0 ? u.number_last[s] : u.designator[s];
}

bool key_handed_out(const street_key_state& k, std::int16_t key) {
  for (int t = k.range[0]; t <= k.range[1]; ++t) {
    if (k.used_keys[t] == key) return true;
  }
  return false;
}

void restart_line(thread_record& r, int line) {
  street_key_state& k = r.search.street_keys;
  k.tries = 0;
  k.priority = STREET_KEY_FIRST_PRIORITY;
  std::memset(k.used_keys, 0, sizeof k.used_keys);
  const line_table& lt = r.lines;
  const token_line& tl = lt.lines[line];
  int last = tl.last;
  // A street line continued on the next line searches both.
  if (tl.role == ROLE_STREET && line + 1 < lt.line_count && lt.lines[line + 1].role == ROLE_AFTER_STREET) {
    last = lt.lines[line + 1].last;
  }
  k.range[0] = tl.first;
  k.range[1] = static_cast<std::int8_t>(last);
  int excluded_first = -1;
  int excluded_last = -1;
  excluded_unit_span(r, &excluded_first, &excluded_last);
  for (int t = tl.first; t <= last; ++t) {
    k.fewest_words[t] = 1;
    k.most_words[t] = 1;
  }
  for (int t = tl.first; t <= last; ++t) {
    if (!inside(t, excluded_first, excluded_last) && r.tokens[t].word_key != 0) {
      street_word_bounds(r, t, tl.first, last, excluded_first, excluded_last);
    }
  }
}

// Sets the key set of token t; false when retry 1 ends the search.
bool take_keys(thread_record& r, int t, int retry) {
  street_key_state& k = r.search.street_keys;
  const input_token& tok = r.tokens[t];
  k.key_tokens[0] = static_cast<std::uint8_t>(t);
  if (retry != 0) {
    if (tok.shape != 0) return false;
    const std::int16_t key = fcmn_word_key(tok.text + 1, FCMN_KEY_BY_SHAPE);
    if (key == tok.word_key) return false;
    k.keys[0] = key;
    k.key_count = 1;
    return true;
  }
  k.keys[0] = tok.word_key;
  k.key_count = static_cast<std::uint8_t>(append_form_keys(tok, k.keys, k.key_tokens, 1, kMaxKeys));
  k.used_keys[t] = tok.word_key;
  return true;
}

}  // namespace

void street_word_bounds(thread_record& r, int token, int first, int last, int excluded_first, int excluded_last) {
  street_key_state& k = r.search.street_keys;
  const bool pr = r.common.puerto_rico != 0;
  const street_reading& chosen = r.parse.chosen_street;
  const int tu = pr ? chosen.urb_first : -1;  // the trailing urbanization range
  int fewest = k.fewest_words[token];
  int most = k.most_words[token];
  auto outside = [&](int t) { return !inside(t, excluded_first, excluded_last); };

  int d = -1;  // outside Puerto Rico: a leading directional that is no name word
  int u = -1;  // in Puerto Rico: a leading urbanization prefix
  for (int a = first; a < last; ++a) {
    const input_token& tok = r.tokens[a];
    if (!outside(a) || tok.name_word != 0) continue;
    if (!pr && (tok.word_flags & WORD_DIRECTIONAL) != 0) {
      d = a;
      break;
    }
    if (pr && (tu < 0 || a < tu) && (tok.pr_flags & PR_STREET_PREFIX) == PR_URB_PREFIX) {
      u = a;
      break;
    }
  }
  for (int a = first; a < token; ++a) {
    const input_token& tok = r.tokens[a];
    if (pr) {
      ++most;
      const bool in_tu = tu >= 0 && a >= tu && a <= chosen.urb_last;
      if (outside(a) && (a == u || (tok.name_word != 0 && !in_tu))) ++fewest;
    } else if (!outside(a) || a == d) {
      ++most;
    } else if (tok.name_word != 0 || is_class_word(tok)) {
      ++most;
      if (!is_class_word(tok)) ++fewest;
    }
  }

  // The trailing unit, directional and suffix the name may take.
  int g = -1, h = -1, s = -1;
  for (int n = last; n > token; --n) {
    const input_token& tok = r.tokens[n];
    if (!outside(n)) continue;
    if (!pr && tok.name_word != 0) {
      if ((tok.mark_flags & MARK_SUFFIX_FULL) == 0) continue;
      s = n;
      break;
    }
    if (g < 0 && (tok.word_flags & WORD_UNIT) != 0) g = n;
    if (h < 0 && (tok.word_flags & WORD_DIRECTIONAL) != 0) h = n;
    if ((tok.word_flags & WORD_SUFFIX) != 0) {
      s = n;
      break;
    }
  }
  for (int n = last; n > token; --n) {
    const input_token& tok = r.tokens[n];
    if (!outside(n) || (tu >= 0 && n >= tu) || n == g || n == h || n == s) {
      ++most;
    } else if (tok.name_word != 0 || is_class_word(tok)) {
      ++most;
      if (!is_class_word(tok)) ++fewest;
    }
  }

  // Numbers around the token that are no name words may stand for a word.
  int c = 0;
  for (int a = first; a <= last; ++a) {
    if (a == token || (a > token && !outside(a))) continue;
    if (r.tokens[a].kind > 0 && r.tokens[a].name_word == 0) ++c;
  }
  if (pr) {
    if (tu < 0 && fewest > 2) {
      fewest = 2;
    } else if (fewest > 1) {
      --fewest;
    }
    if (u < 0 || (r.tokens[u].pr_flags & PR_STREET_PREFIX_VALUE) != PR_STREET_PREFIX_VALUE) ++most;
  }
  if (c != 0 && fewest > 0) --fewest;
  k.fewest_words[token] = static_cast<std::uint8_t>(fewest);
  k.most_words[token] = static_cast<std::uint8_t>(most);
}

int next_street_key(thread_record& r, bool* restart, int line, int retry) {
  street_key_state& k = r.search.street_keys;
  if (line < 0 || line >= r.lines.line_count || r.lines.lines[line].first < 0) return 0;
  if (*restart) {
    restart_line(r, line);
    *restart = false;
  }
  k.key_count = 0;
  while (k.priority != 0 && k.key_count == 0) {
    for (int t = k.range[1]; t >= k.range[0] && k.key_count == 0; --t) {
      const input_token& tok = r.tokens[t];
      if (tok.key_priority != k.priority || k.used_keys[t] != 0) continue;
      k.used_keys[t] = kUsedWithoutKey;
      if (r.search.usage[t].value >= kUsageKeyed || tok.word_key == 0 || key_handed_out(k, tok.word_key)) continue;
      if (!take_keys(r, t, retry)) return 0;
    }
    if (k.key_count != 0) break;
    if (retry != 0) return 0;
    --k.priority;
  }
  if (k.key_count == 0) return 0;
  ++k.tries;
  return k.priority;
}
