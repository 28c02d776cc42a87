// name_words_score: a name from the reference data against the address
// tokens around an anchor token; city_words_match; the scorer hook.
#include "matching/name_word_score.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/bounded_text.h"
#include "common/pr_prefix.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"

namespace {

// The work state of one call: the name's words, one score per word and per
// token (0: not matched), the matched token and word ranges, the joins.
struct name_match {
  fcmn_word_list words;
  int n = 0;
  std::uint8_t word_score[FCMN_MAX_WORDS] = {};
  std::uint8_t token_score[MAX_TOKENS] = {};
  int first = -1;  // matched tokens
  int last = -1;
  int word_lo = -1;  // matched name words of the anchor
  int word_hi = -1;
  int joins = 0;

  // Scores the name words word_lo..word_hi and the tokens tok_lo..tok_hi.
  void take(int w_lo, int w_hi, int tok_lo, int tok_hi, int score) {
    for (int w = w_lo; w <= w_hi; ++w) word_score[w] = static_cast<std::uint8_t>(score);
    for (int t = tok_lo; t <= tok_hi; ++t) token_score[t] = static_cast<std::uint8_t>(score);
  }
};

// Splits the name at runs of white space (a word over 127 characters goes
// on as a new word); white space at the end gives no word.
int split_name(const char* name, fcmn_word_list& words) {
  int n = fcmn_words(name, words);
  if (n > 0 && words[n - 1][0] == '\0') --n;
  return n;
}

// True when the words run together spell text exactly.
bool spelled_as_one(const fcmn_word_list& words, int n, const char* text) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t len = std::strlen(words[i]);
    if (std::strncmp(text + at, words[i], len) != 0) return false;
    at += len;
  }
  return text[at] == '\0';
}

// Anchors a name word on the anchor token: exact, then alternate forms,
// then fuzzy; within each, from the name's last word to its first. Returns
// the anchored word, -1 when none matches.
int anchor_word(const thread_record& r, name_match& m, int anchor, int join_limit, bool skip_first_letter) {
  constexpr int kTypes[] = {WORD_MATCH_EXACT, WORD_MATCH_ALTERNATE, WORD_MATCH_FUZZY};
  for (const int type : kTypes) {
    for (int w = m.n - 1; w >= 0; --w) {
      int tok_lo = anchor, tok_hi = anchor, word_lo = w, word_hi = w;
      const int s = word_match_score(r, &m.joins, m.words, WORD_MATCH_BACKWARD, type, r.tokens[anchor].text, &tok_lo,
                                     &tok_hi, join_limit, m.words[w], &word_lo, &word_hi, m.n - 1, skip_first_letter);
      if (s > 0) {
        m.take(word_lo, word_hi, tok_lo, tok_hi, s);
        m.word_lo = word_lo;
        m.word_hi = word_hi;
        m.first = tok_lo;
        m.last = tok_hi;
        return w;
      }
    }
  }
  return -1;
}

// The words not yet matched on one side of the anchored ones, nearest
// first, each against the tokens beyond the matched ones up to bound (low
// backwards, high forwards); a word that matches nothing leaves the tokens
// to the next.
void extend(const thread_record& r, name_match& m, int direction, int bound, bool skip_first_letter) {
  const bool backward = direction == WORD_MATCH_BACKWARD;
  for (int w = backward ? m.word_lo - 1 : m.word_hi + 1; w >= 0 && w < m.n; w += direction) {
    for (int t = (backward ? m.first : m.last) + direction; backward ? t >= bound : t <= bound; t += direction) {
      int tok_lo = t, tok_hi = t, word_lo = w, word_hi = w;
      const int s = word_match_score(r, &m.joins, m.words, direction, WORD_MATCH_GENERAL, r.tokens[t].text, &tok_lo,
                                     &tok_hi, bound, m.words[w], &word_lo, &word_hi, m.n - 1, skip_first_letter);
      if (s > 0) {
        m.take(word_lo, word_hi, tok_lo, tok_hi, s);
        if (backward) {
          m.first = tok_lo;
          w = word_lo;
        } else {
          m.last = tok_hi;
          w = word_hi;
        }
        break;
      }
    }
  }
}

// The 1-based index of the one matched-range token that matched no word;
// 0 when every token matched; -1 when two or more did not.
int skipped_token(const name_match& m) {
  int skipped = 0;
  for (int t = m.first; t <= m.last; ++t) {
    if (m.token_score[t] != 0) continue;
    if (skipped != 0) return -1;
    skipped = t + 1;
  }
  return skipped;
}

int pr_article_score(const char* word) {
  for (const pr_article_score_row& row : pr_article_scores) {
    if (std::strcmp(row.word, word) == 0) return row.score;
  }
  return 0;
}

// The sum of the word scores (n > 1), with the rules for unmatched words;
// the unmatched words go to out.
int word_sum(const thread_record& r, const name_match& m, bool street, bool pr, name_words_result* out) {
  const int n = m.n;
  const bool pr_street = street && pr;
  int sum = 0;

  if (m.word_score[0] != 0) {
    sum += m.word_score[0];
  } else {
    bounded_text(out->first_word, sizeof out->first_word).append(m.words[0]);
    if (pr_street && pr_word_find(m.words[0], '*') != 0) {
      int others = 0;
      for (int w = 1; w < n; ++w) others += m.word_score[w];
      sum += others / (n - 1) * 8 / 10;
    }
  }

  bounded_text middle(out->middle_words, sizeof out->middle_words);
  for (int w = 1; w < n - 1; ++w) {
    if (m.word_score[w] != 0) {
      sum += m.word_score[w];
      continue;
    }
    if (!middle.empty()) middle.push(' ');
    middle.append(m.words[w]);
    if (pr_street && m.word_score[w + 1] != 0 && std::strlen(m.words[w]) < 4) sum += pr_article_score(m.words[w]);
  }

  if (m.word_score[n - 1] != 0) {
    sum += street ? 2 * m.word_score[n - 1] : m.word_score[n - 1];
  } else {
    bounded_text(out->last_word, sizeof out->last_word).append(m.words[n - 1]);
    if (pr_street && n > 2 && m.word_score[n - 2] != 0 && std::strlen(r.tokens[m.last].text) > 3) {
      sum += m.word_score[n - 2];
    }
  }
  return sum;
}

}  // namespace

int name_words_score(const thread_record& r, const char* name, const char* word, int anchor, int limit, bool street,
                     bool pr, name_words_result* out, bool skip_first_letter) {
  *out = name_words_result{};
  const int count = r.analysis.token_count;
  if (name == nullptr || anchor < 0 || anchor >= count) return 0;
  limit = std::min(limit, count - 1);

  name_match m;
  m.n = split_name(name, m.words);
  const int n = m.n;
  if (n == 0) return 0;

  int anchored = 0;  // the name word matched on the anchor token
  if (word != nullptr && word[0] != '\0') {
    // The scraps search: the name must begin with the word, which the
    // anchor token stands for.
    if (std::strcmp(m.words[0], word) != 0) return 0;
    m.take(0, 0, anchor, anchor, 100);
    m.word_lo = m.word_hi = 0;
    m.first = m.last = anchor;
  } else {
    // Run together in the input (MCDONALD for MC DONALD). Spelling the
    // whole token with more than one word also makes the first word a
    // proper prefix of the token, with its first letter.
    if (n > 1 && spelled_as_one(m.words, n, r.tokens[anchor].text)) {
      out->first = out->last = anchor;
      return 90;
    }
    anchored = anchor_word(r, m, anchor, line_start_of(r, limit), skip_first_letter);
    if (anchored < 0) return 0;
  }

  if (m.word_lo == 0 && m.word_hi == n - 1) {
    out->first = m.first;
    out->last = m.last;
    out->third = -m.joins;
    return m.word_score[0];
  }

  // Room for the words not yet matched, and for one skipped token.
  int low = pr ? std::max(line_start_of(r, anchor), 0) : 0;
  low = std::max(low, anchor - (m.word_lo + 1));
  int high = pr ? std::min(limit, line_end(r, anchor)) : limit;
  high = std::min(high, anchor + (n - m.word_hi));

  extend(r, m, WORD_MATCH_BACKWARD, low, skip_first_letter);
  extend(r, m, WORD_MATCH_FORWARD, high, skip_first_letter);

  // A single letter found alone is no evidence for the name.
  if (m.word_score[n - 1] == 0 && std::strlen(m.words[anchored]) == 1) return 0;
  const int third = skipped_token(m);
  if (third < 0) return 0;

  const int sum = word_sum(r, m, street, pr, out);
  const int divisor = n + (street ? 1 : 0) + (third > 0 ? 1 : 0);
  out->first = m.first;
  out->last = m.last;
  out->third = m.joins > 0 ? -m.joins : third;
  return sum / divisor;
}

int city_words_match(const thread_record& r, const char* name) {
  const int city_first = r.analysis.city_first;
  const int city_last = r.analysis.city_last;
  if (name == nullptr || city_first < 0 || city_last < city_first) return 0;
  name_words_result res;
  const int score = name_words_score(r, name, "", city_last, city_last, false, false, &res);
  const bool covers_city = res.first == city_first && res.last == city_last && res.third == 0;
  return score >= 80 && covers_city && name[0] == r.tokens[city_first].text[0] ? 1 : 0;
}

int city_words_hook_match(const char* name) {
  const thread_record* r = current_record();
  return r == nullptr ? 0 : city_words_match(*r, name);
}

int name_words_hook_score(const char* name, const char* word, int anchor, int limit, bool street, bool pr,
                          name_words_result* out) {
  const thread_record* r = current_record();
  if (r == nullptr) {
    *out = name_words_result{};
    return 0;
  }
  return name_words_score(*r, name, word, anchor, limit, street, pr, out);
}
