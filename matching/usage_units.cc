// Unit designators and secondary numbers of a candidate: designators of
// the unit list with the number after them, numbers left over after the
// street, and a secondary number written as two '#' tokens.
#include <cstdio>
#include <cstring>

#include "common/bounded_text.h"
#include "matching/record_text.h"
#include "matching/usage_notes.h"
#include "matching/usage_steps.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void set_secondary(thread_record& r, int unit, int first, int last) {
  usage_positions& p = r.search.positions;
  p.secondary_first[unit] = static_cast<std::int8_t>(first);
  p.secondary_last[unit] = static_cast<std::int8_t>(last);
  take_tokens(r, first, last);
}

// The unit whose secondary number comes next: 0, 1, or -1 when both have one.
int next_free_unit(const thread_record& r) {
  const usage_positions& p = r.search.positions;
  if (p.secondary_first[0] < 0) return 0;
  return p.secondary_first[1] < 0 ? 1 : -1;
}

// A token that may be a secondary number standing without a designator.
bool implicit_candidate(const thread_record& r, int t) {
  const input_token& tok = r.tokens[t];
  if (!token_unused(r, t) || (tok.kind == KIND_NONE && begins_with_hash(tok))) return false;
  if (tok.kind > 0) return tok.kind != KIND_ORDINAL;
  if (tok.kind == KIND_NONE || tok.line_first != 0 || t == 0 || !token_unused(r, t - 1)) return false;
  const input_token& before = r.tokens[t - 1];
  return (before.mark_flags & MARK_NUMBER) != 0 || begins_with_hash(before);
}

void one_implicit(thread_record& r, phy_candidate& c, int t) {
  const int unit = next_free_unit(r);
  set_secondary(r, unit, t, t);
  if (unit == 0) copy_cut(c.a.secondary, sizeof c.a.secondary, r.tokens[t].text);
  usage_heading(c.a, " IDENTIFY IMPLICIT SECONDARY");
  usage_item(c.a, " SECONDARY NUMBER (%s) IDENTIFIED USING %d", r.tokens[t].text, t + 1);
  if (t > 0 && token_unused(r, t - 1) && same_text(r.tokens[t - 1].text, "#")) {
    r.search.positions.unit[unit] = static_cast<std::int8_t>(t - 1);
    take_token(r, t - 1);
    usage_item(c.a, " UNIT POUND SIGN IDENTIFIED USING %d", t);
  }
}

void several_implicit(thread_record& r, phy_candidate& c, const int* candidates, int count) {
  for (int i = 0; i < count; ++i) {
    const int unit = next_free_unit(r);
    if (unit < 0) return;
    const int t = candidates[i];
    const char* text = r.tokens[t].text;
    if (begins_with_hash(r.tokens[t])) {
      set_secondary(r, unit, t, t);
      usage_heading(c.a, " IDENTIFY MULTIPLE IMPLICIT SECONDARY");
      usage_item(c.a, " SECONDARY NUMBER W/ LEADING '#' (%s) USING %d", text, t + 1);
    } else if (t > 0 && token_unused(r, t - 1) && begins_with_hash(r.tokens[t - 1])) {
      r.search.positions.unit[unit] = static_cast<std::int8_t>(t - 1);
      take_token(r, t - 1);
      set_secondary(r, unit, t, t);
      usage_heading(c.a, " IDENTIFY MULTIPLE IMPLICIT SECONDARY");
      usage_item(c.a, " SECONDARY NUMBER W/ PRECEEDING '#' (%s) USING %d", text, t + 1);
    } else {
      continue;
    }
    if (unit == 0) copy_cut(c.a.secondary, sizeof c.a.secondary, text);
  }
}

// The number tokens the parse paired with designator t, when the number is
// not the token after it ("3RD FL": lists write the floor's ordinal before
// its designator) and every token of it is unused; false otherwise.
bool paired_number(const thread_record& r, int t, int* first, int* last, const char** text) {
  for (int i = 0; i < r.parse.unit_count; ++i) {
    const unit_reading& u = r.parse.unit_readings[i];
    for (int s = 0; s < u.slots && s < 2; ++s) {
      if (u.designator[s] != t || u.number_first[s] < 0 || u.number_first[s] == t + 1) continue;
      for (int n = u.number_first[s]; n <= u.number_last[s]; ++n) {
        if (!token_unused(r, n)) return false;
      }
      *first = u.number_first[s];
      *last = u.number_last[s];
      *text = u.number[s];
      return true;
    }
  }
  return false;
}

// A lone letter ending the line right after the secondary number t belongs
// to it ("APT 20 C" is apartment 20C); -1 when there is none.
int trailing_letter(const thread_record& r, int t) {
  const int next = t + 1;
  if (r.tokens[t].line_last != 0 || next > r.analysis.delivery_last || !token_unused(r, next)) return -1;
  const input_token& tok = r.tokens[next];
  const bool letter = tok.text[0] >= 'A' && tok.text[0] <= 'Z' && tok.text[1] == '\0';
  return letter && tok.line_last != 0 ? next : -1;
}

// Takes the secondary number of `unit` after its designator t: the token
// after it (with a trailing lone letter), or the number the parse paired
// with it. Returns false when there is none.
bool explicit_number(thread_record& r, phy_candidate& c, int unit, int t) {
  const int next = t + 1;
  int first = -1;
  int last = -1;
  const char* paired = nullptr;
  if (r.tokens[t].line_last == 0 && next <= r.analysis.delivery_last && token_unused(r, next) &&
      r.tokens[next].kind != KIND_NONE) {
    first = last = next;
  } else if (!paired_number(r, t, &first, &last, &paired)) {
    return false;
  }
  if (paired == nullptr) {
    copy_cut(c.a.secondary, sizeof c.a.secondary, r.tokens[next].text);
    if (const int letter = trailing_letter(r, next); letter >= 0) {
      last = letter;
      const std::size_t used = std::strlen(c.a.secondary);
      std::snprintf(c.a.secondary + used, sizeof c.a.secondary - used, "%s", r.tokens[letter].text);
    }
  } else {
    copy_cut(c.a.secondary, sizeof c.a.secondary, paired);
  }
  set_secondary(r, unit, first, last);
  usage_span_item(c.a, " SECONDARY NUMBER (%s) IDENTIFIED", c.a.secondary, first, last);
  return true;
}

}  // namespace

void usage_explicit_secondary(thread_record& r, phy_candidate& c) {
  const token_list& units = r.analysis.lists.unit;
  int found = 0;
  for (int i = 0; i < units.count; ++i) {
    const int t = units.tokens[i];
    const input_token& tok = r.tokens[t];
    if (t > r.analysis.delivery_last || !token_unused(r, t) || tok.kind == KIND_MIXED) continue;
    usage_heading(c.a, " IDENTIFY EXPLICIT SECONDARY NUMBER SEQUENCE");
    if (found == 2) {
      usage_item(c.a, " WARNING: MORE THAN TWO UNIT TYPES (%s) AT %d", tok.text, t + 1);
      continue;
    }
    const int unit = found++;
    r.search.positions.unit[unit] = static_cast<std::int8_t>(t);
    take_token(r, t);
    copy_cut(c.a.unit, sizeof c.a.unit, tok.std_form);
    usage_item(c.a, " UNIT TYPE (%s) IDENTIFIED USING %d", tok.std_form, t + 1);
    (void)explicit_number(r, c, unit, t);
  }
}

void usage_implicit_secondary(thread_record& r, phy_candidate& c) {
  if (r.search.positions.secondary_first[1] >= 0) return;
  int candidates[MAX_TOKENS];
  int count = 0;
  for (int t = 0; t <= r.analysis.delivery_last && t < MAX_TOKENS; ++t) {
    if (implicit_candidate(r, t)) candidates[count++] = t;
  }
  if (count == 1) {
    one_implicit(r, c, candidates[0]);
  } else if (count > 1) {
    several_implicit(r, c, candidates, count);
  }
}

bool usage_segmented_secondary(thread_record& r, phy_candidate& c) {
  if (r.search.positions.secondary_first[0] >= 0) return false;
  const token_list& hashes = r.analysis.lists.hash;
  for (int i = hashes.count - 1; i > 0; --i) {
    const int first = hashes.tokens[i - 1];
    const int second = hashes.tokens[i];
    const input_token& b = r.tokens[second];
    if (second != first + 1 || second > r.analysis.delivery_last || b.line_last == 0 || b.kind == KIND_NONE ||
        !token_unused(r, first) || !token_unused(r, second)) {
      continue;
    }
    const char* left = r.tokens[first].text + (begins_with_hash(r.tokens[first]) ? 1 : 0);
    const char* right = b.text + (begins_with_hash(b) ? 1 : 0);
    const std::size_t n = std::strlen(left);
    const bool same_class = n > 0 && is_digit(left[n - 1]) == is_digit(right[0]);
    bounded_text joined(c.a.secondary, sizeof c.a.secondary);
    joined.append(left);
    if (same_class) joined.push('-');
    joined.append(right);
    set_secondary(r, 0, first, second);
    usage_heading(c.a, " IDENTIFY SEGMENTED SECONDARY");
    usage_span_item(c.a, " SECONDARY (%s) IDENTIFIED", c.a.secondary, first, second);
    return true;
  }
  return false;
}
