// The primary number of a candidate found by the key searches: the first
// unused number on the street name's lines, else before or after them.
#include <algorithm>

#include "matching/delivery_parse.h"
#include "matching/record_text.h"
#include "matching/token_lines.h"
#include "matching/usage_notes.h"
#include "matching/usage_steps.h"

namespace {

bool primary_candidate(const thread_record& r, int t) {
  return token_unused(r, t) && r.tokens[t].kind > 0 && r.tokens[t].name_number == 0;
}

int first_candidate(const thread_record& r, int from, int to) {
  for (int t = from; t <= to; ++t) {
    if (primary_candidate(r, t)) return t;
  }
  return -1;
}

// The first candidate on the name's lines, else before them, else after
// them; a candidate without name tokens looks over the whole delivery part.
int find_primary(const thread_record& r, const phy_candidate& c) {
  const int last = r.analysis.delivery_last;
  if (c.first_name_token < 0) return first_candidate(r, 0, last);
  const int start = line_start(r, c.first_name_token);
  const int end = std::min(line_end(r, c.last_name_token), last);
  int t = first_candidate(r, start, end);
  if (t < 0) t = first_candidate(r, 0, start - 1);
  if (t < 0) t = first_candidate(r, end + 1, last);
  return t;
}

// Joins token u to the number (before it when `before`): a fraction after
// a blank, another number as number_pair_join does; false when the result
// passes 10 characters.
bool join_token(const thread_record& r, int u, bool before, char (&number)[PRIMARY_NUMBER_MAX + 1]) {
  const char* text = r.tokens[u].text;
  const bool fraction = r.tokens[u].kind == KIND_FRACTION;
  char joined[PRIMARY_NUMBER_MAX + 1];
  const bool ok = before ? number_pair_join(text, number, fraction, PRIMARY_NUMBER_MAX, joined)
                         : number_pair_join(number, text, fraction, PRIMARY_NUMBER_MAX, joined);
  if (ok) copy_cut(number, sizeof number, joined);
  return ok;
}

bool same_line_after(const thread_record& r, int t, int u) {
  for (int i = t; i < u; ++i) {
    if (r.tokens[i].line_last != 0) return false;
  }
  return true;
}

// Elsewhere a fraction right after the number on its line joins it.
// Returns the token joined, -1 none.
int fraction_after(thread_record& r, int t, char (&number)[PRIMARY_NUMBER_MAX + 1]) {
  const int u = t + 1;
  if (u > r.analysis.delivery_last || !same_line_after(r, t, u) || !token_unused(r, u) ||
      r.tokens[u].kind != KIND_FRACTION || !join_token(r, u, false, number)) {
    return -1;
  }
  take_token(r, u);
  return u;
}

// Puerto Rico numbers are written in parts ("5 B", "5 # 2", "B 5"): the
// next number right after it on its line, or two tokens after it past a
// number marker or '#' word (both taken); else the number word right
// before it; else any unused word of a number kind right after it.
// Returns the outermost token joined, -1 none.
int pr_number_join(thread_record& r, int t, char (&number)[PRIMARY_NUMBER_MAX + 1]) {
  const int last = r.analysis.delivery_last;
  if (t + 1 <= last && same_line_after(r, t, t + 1) && primary_candidate(r, t + 1) && join_token(r, t + 1, false, number)) {
    take_token(r, t + 1);
    return t + 1;
  }
  if (t + 2 <= last && same_line_after(r, t, t + 2) && primary_candidate(r, t + 2) && token_unused(r, t + 1)) {
    const input_token& between = r.tokens[t + 1];
    if (((between.mark_flags & MARK_NUMBER) != 0 || begins_with_hash(between)) && join_token(r, t + 2, false, number)) {
      take_tokens(r, t + 1, t + 2);
      return t + 2;
    }
  }
  if (t > 0 && r.tokens[t].line_first == 0 && primary_candidate(r, t - 1) && r.tokens[t - 1].text[0] != 'C' &&
      join_token(r, t - 1, true, number)) {
    take_token(r, t - 1);
    return t - 1;
  }
  if (t + 1 <= last && same_line_after(r, t, t + 1) && token_unused(r, t + 1) && r.tokens[t + 1].kind != KIND_NONE &&
      r.tokens[t + 1].name_number == 0 && join_token(r, t + 1, false, number)) {
    take_token(r, t + 1);
    return t + 1;
  }
  return -1;
}

}  // namespace

void usage_primary(thread_record& r, phy_candidate& c) {
  const int t = find_primary(r, c);
  if (t < 0) return;
  usage_positions& p = r.search.positions;
  p.primary_first = p.primary_last = static_cast<std::int8_t>(t);
  take_token(r, t);
  if (t > 0 && r.tokens[t].line_first == 0 && (r.tokens[t - 1].mark_flags & MARK_NUMBER) != 0 &&
      token_unused(r, t - 1)) {
    take_token(r, t - 1);
  }
  char number[PRIMARY_NUMBER_MAX + 1];
  copy_cut(number, sizeof number, r.tokens[t].text);
  const int joined = r.common.puerto_rico != 0 ? pr_number_join(r, t, number) : fraction_after(r, t, number);
  if (joined >= 0) widen_span(p.primary_first, p.primary_last, joined);
  copy_cut(c.a.primary, sizeof c.a.primary, number);
  usage_heading(c.a, " IDENTIFY PRIMARY");
  usage_span_item(c.a, " PRIMARY NUMBER (%s) IDENTIFIED", number, p.primary_first, p.primary_last);
}
