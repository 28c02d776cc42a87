// The Puerto Rico steps of the token usage: the word before an
// urbanization, numbers that float beside the primary or secondary number,
// an urbanization read in reverse, and the words that trail an
// urbanization.
#include <cstring>

#include "common/bounded_text.h"
#include "matching/delivery_parse.h"
#include "matching/record_text.h"
#include "matching/token_lines.h"
#include "matching/urbanization_candidates.h"
#include "matching/usage_notes.h"
#include "matching/usage_steps.h"

namespace {

// The ZIP whose addresses write a word MINI as their primary number.
constexpr const char* kMiniZip = "00612";
// Longest results of a floating number joined before a primary number,
// after it, and joined with a secondary number.
constexpr std::size_t FLOATING_PREPEND_MAX = 9;
constexpr std::size_t FLOATING_APPEND_MAX = PRIMARY_NUMBER_MAX;
constexpr std::size_t FLOATING_SECONDARY_MAX = 8;

// A token that may float into a number: unused, within the delivery part,
// not part of the street name, a number word (or MINI in its ZIP) of at
// most 10 characters.
bool floating_token(const thread_record& r, int t) {
  if (t < 0 || t > r.analysis.delivery_last || !token_unused(r, t)) return false;
  const input_token& tok = r.tokens[t];
  if (tok.name_number != 0 || std::strlen(tok.text) > PRIMARY_NUMBER_MAX) return false;
  return tok.kind != KIND_NONE || (std::strcmp(tok.text, "MINI") == 0 && std::strcmp(r.apz_cz.zip_code, kMiniZip) == 0);
}

bool assign_floating_primary(thread_record& r, phy_candidate& c) {
  if (c.a.primary[0] != '\0') return false;
  for (int t = 0; t <= r.analysis.delivery_last; ++t) {
    if (!floating_token(r, t)) continue;
    usage_positions& p = r.search.positions;
    p.primary_first = p.primary_last = static_cast<std::int8_t>(t);
    take_token(r, t);
    copy_cut(c.a.primary, PRIMARY_NUMBER_MAX + 1, r.tokens[t].text);
    usage_heading(c.a, " LAST DITCH ALPHABETIC NUMBER ASSIGNMENT");
    usage_item(c.a, " PRIMARY NUMBER (%s) USING %d", c.a.primary, t + 1);
    return true;
  }
  return false;
}

// What a floating number joins: the number's one token, its text in the
// candidate, the longest result before it and after it, and the words of
// the notes.
struct floating_target {
  int token;
  char* text;
  std::size_t prepend_most;
  std::size_t append_most;
  const char* what;  // "PRIMARY NUMBER" or "SECONDARY NUMBER"
};

// Joins the floating token right before the number on its line, else the
// one right after it; returns the token joined, -1 when none.
int join_floating(thread_record& r, phy_candidate& c, const floating_target& n) {
  const input_token& number = r.tokens[n.token];
  const bool blank = number.kind == KIND_FRACTION;
  char joined[TOKEN_TEXT_SIZE];
  const char* how = nullptr;
  int used = -1;
  if (number.line_first == 0 && floating_token(r, n.token - 1) &&
      number_pair_join(r.tokens[n.token - 1].text, n.text, blank, n.prepend_most, joined)) {
    used = n.token - 1;
    how = " PREPENDED TO %s (%s) RESULTING IN (%s) USING %d";
  } else if (number.line_last == 0 && floating_token(r, n.token + 1) &&
             number_pair_join(n.text, r.tokens[n.token + 1].text, blank, n.append_most, joined)) {
    used = n.token + 1;
    how = " APPENDED TO %s (%s) RESULTING IN (%s) USING %d";
  }
  if (used < 0) return -1;
  take_token(r, used);
  std::strcpy(n.text, joined);
  usage_heading(c.a, " LAST DITCH FLOATING NUMBER");
  usage_item(c.a, how, n.what, r.tokens[used].text, joined, used + 1);
  return used;
}

}  // namespace

bool usage_floating_number(thread_record& r, phy_candidate& c) {
  bool changed = assign_floating_primary(r, c);
  usage_positions& p = r.search.positions;
  if (c.a.record_type[0] == TYPE_STREET && p.primary_first >= 0 && p.primary_first == p.primary_last) {
    const floating_target primary{p.primary_first, c.a.primary, FLOATING_PREPEND_MAX, FLOATING_APPEND_MAX,
                                  "PRIMARY NUMBER"};
    const int used = join_floating(r, c, primary);
    if (used >= 0) {
      widen_span(p.primary_first, p.primary_last, used);
      changed = true;
    } else {
      // Decision: the marker is the number's own only while the number
      // stays one token ("12 #" with the line ending).
      const int marker = p.primary_last + 1;
      if (r.tokens[p.primary_last].line_last == 0 && marker <= r.analysis.delivery_last &&
          token_unused(r, marker) && (r.tokens[marker].mark_flags & MARK_NUMBER) != 0 &&
          r.tokens[marker].line_last != 0) {
        take_token(r, marker);
        p.trailing_marker = 1;
        changed = true;
      }
    }
  }
  if (p.secondary_first[0] >= 0 && p.secondary_first[0] == p.secondary_last[0]) {
    const floating_target secondary{p.secondary_first[0], c.a.secondary, FLOATING_SECONDARY_MAX,
                                    FLOATING_SECONDARY_MAX, "SECONDARY NUMBER"};
    const int used = join_floating(r, c, secondary);
    if (used >= 0) {
      widen_span(p.secondary_first[0], p.secondary_last[0], used);
      changed = true;
    }
  }
  return changed;
}

bool usage_reversed_urb(thread_record& r, phy_candidate& c) {
  if (c.urb_entry < 0 || c.urb_entry >= r.urb.counts.expurb || c.last_name_token < 0) return false;
  const urb_match u = r.urb.expurb[c.urb_entry];
  if (u.first < c.last_name_token || line_of_token(r, u.first) != line_of_token(r, c.last_name_token)) return false;
  usage_positions& p = r.search.positions;
  const usage_positions before = p;
  const std::int16_t entry = c.urb_entry;
  const std::uint8_t from_list = c.counters[0];
  for (int t = u.first; t <= u.last; ++t) --p.taken[t];
  c.urb_entry = -1;
  c.counters[0] = 0;
  if (find_trailing_urbanization(r, c, c.last_name_token + 1) == 1) {
    usage_heading(c.a, " REVERSED DEVIOUS URBANIZATION");
    usage_span_item(c.a, " URBANIZATION (%s)", c.a.urbanization, r.urb.counts.identified_first,
                    r.urb.counts.identified_last);
    return true;
  }
  p = before;
  c.urb_entry = entry;
  c.counters[0] = from_list;
  return false;
}

bool usage_urb_shadow(thread_record& r, phy_candidate& c) {
  if (c.urb_entry < 0 || c.urb_entry >= r.urb.counts.expurb || c.a.shadow[0] != '\0') return false;
  const urb_match& u = r.urb.expurb[c.urb_entry];
  if (r.tokens[u.last].line_last != 0) return false;
  const int end = line_end(r, u.last);
  for (int t = u.last + 1; t <= end; ++t) {
    if (!token_unused(r, t) || r.tokens[t].kind > 0) return false;
  }
  if (!join_tokens(r, u.last + 1, end, c.a.shadow, sizeof c.a.shadow)) {
    c.a.shadow[0] = '\0';
    return false;
  }
  take_tokens(r, u.last + 1, end);
  usage_heading(c.a, " EXPLICIT URB TRAILING SHADOW");
  usage_item(c.a, " REMOVED FROM CONSIDERATION TOKENS (%s)", c.a.shadow);
  return true;
}

void usage_irrational_urbanization(thread_record& r, phy_candidate& c, const urb_match& u) {
  if (u.first <= 0 || r.tokens[u.first].line_first != 0 || r.tokens[u.last].line_last == 0) return;
  const int t = u.first - 1;
  const input_token& before = r.tokens[t];
  if (before.line_first == 0 || before.kind > 0) return;
  usage_positions& p = r.search.positions;
  p.urb_first = p.urb_last = static_cast<std::int8_t>(t);
  take_token(r, t);
  copy_cut(c.a.shadow, sizeof c.a.shadow, before.text);
  usage_heading(c.a, " IDENTIFY IRRATIONAL URBANIZATION");
  usage_span_item(c.a, " UNSUPPORTED AMS-II URBANIZATION (%s) IDENTIFIED", before.text, t, t);
}
