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
  const bool fraction_next = t < r.analysis.delivery_last && token_unused(r, t + 1) &&
                             r.tokens[t + 1].kind == KIND_FRACTION;
  if (fraction_next && fraction_join(r, t, true, number, sizeof number) != 0) {
    p.primary_last = static_cast<std::int8_t>(t + 1);
    take_token(r, t + 1);
  } else {
    copy_cut(number, sizeof number, r.tokens[t].text);
  }
  copy_cut(c.a.primary, sizeof c.a.primary, number);
  usage_heading(c.a, " IDENTIFY PRIMARY");
  usage_span_item(c.a, " PRIMARY NUMBER (%s) IDENTIFIED", number, p.primary_first, p.primary_last);
}
