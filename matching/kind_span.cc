/*
 * Maps a kind letter to its bit in the kinds mask, finds the one other form the mask holds and
 * stores that form's token range in the record's token analysis. Marking selects the span first
 * and then writes the usage positions and scores. The span text is read from the stored range, so
 * it belongs to the latest selection. The test for the coded form uses no stored span; it compares
 * the lines on which the two forms begin.
 */
#include "matching/kind_span.h"

#include "matching/delivery_parse.h"
#include "matching/rel_score.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"
#include "matching/usage_cost.h"

namespace {

constexpr int SCORE_DUAL_EXEMPT = -90;

struct form_span {
  int first = -1;
  int last = -1;
};

// The kinds-mask bit of a kind letter; 0 for a letter without one.
std::uint8_t kind_bit(char letter) {
  switch (letter) {
    case TYPE_POBOX: return KINDS_POBOX;
    case TYPE_STREET: return KINDS_STREET;
    case TYPE_ROUTE: return KINDS_ROUTE;
    case TYPE_GD: return KINDS_GD;
    default: return 0;
  }
}

form_span form_of(const delivery_forms& f, std::uint8_t bit) {
  switch (bit) {
    case KINDS_POBOX: return {f.pobox_first, f.pobox_last};
    case KINDS_STREET: return {f.street_first, f.street_last};
    case KINDS_ROUTE: return {f.route_first, f.route_last};
    case KINDS_GD: return {f.gd_first, f.gd_last};
    default: return {};
  }
}

// The one form the mask holds besides `bit`; 0 when it holds another set.
std::uint8_t other_kind(std::uint8_t mask, std::uint8_t bit) {
  const std::uint8_t rest = mask & static_cast<std::uint8_t>(~bit);
  // Street and PO box without the street bit leave exactly KINDS_POBOX. A third form or an extra
  // bit such as KINDS_STREET_BOX matches no single kind and gives 0.
  return rest == KINDS_POBOX || rest == KINDS_STREET || rest == KINDS_ROUTE || rest == KINDS_GD ? rest : 0;
}

void clear_span(token_analysis& a) {
  a.kind_span_first = -1;
  a.kind_span_last = -1;
}

}  // namespace

int select_kind_span(thread_record& r, char letter) {
  token_analysis& a = r.analysis;
  const std::uint8_t mask = a.forms.form_bits;
  const std::uint8_t bit = kind_bit(letter);
  // Leaves before anything is written, so the span, letter and span_failed of an earlier call stay
  // in force.
  if (bit == 0 || (mask & bit) == 0) return 0;
  a.kind_letter = letter;
  const std::uint8_t other = other_kind(mask, bit);
  const int start = other != 0 ? form_of(a.forms, other).first : -1;
  if (start < 0) {
    clear_span(a);
    return 0;
  }
  if (start > a.delivery_last) {
    clear_span(a);
    a.span_failed = 1;
    return 0;
  }
  const int own = form_of(a.forms, bit).first;
  a.kind_span_first = static_cast<std::int8_t>(start);
  // With a street at 0-2, a box at 3-5 and delivery_last 5, the street's span is 3-5 and the box's
  // is 0-2. The end comes from this kind's own start, not from the other form's last token, so
  // words between the two forms fall into the span.
  a.kind_span_last = static_cast<std::int8_t>(own >= start ? own - 1 : a.delivery_last);
  a.span_failed = 0;
  return 1;
}

void mark_kind_span(thread_record& r, char letter) {
  // Without kinds the selection does not run, and the stored span stays as it was.
  if (!pub28_kinds_present(r) || select_kind_span(r, letter) == 0) return;
  const token_analysis& a = r.analysis;
  for (int t = a.kind_span_first; t <= a.kind_span_last && t < MAX_TOKENS; ++t) {
    r.search.positions.taken[t] = TAKEN_DUAL_EXEMPTION;
    r.tokens[t].rel_score = SCORE_DUAL_EXEMPT;
  }
}

void span_text(const thread_record& r, char* out, std::size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  const token_analysis& a = r.analysis;
  if (a.kind_span_first < 0 || a.kind_span_last < a.kind_span_first) return;
  (void)join_tokens(r, a.kind_span_first, a.kind_span_last, out, size);  // a cut text is still the span's
}

// Decision: of two forms on different lines only the lower one is searched; the upper stays in the reply as the span text.
bool kind_is_coded(const thread_record& r, char letter) {
  if (!pub28_kinds_present(r)) return true;
  const delivery_forms& f = r.analysis.forms;
  const std::uint8_t bit = kind_bit(letter);
  if (bit == 0 || (f.form_bits & bit) == 0) return true;
  const std::uint8_t other = other_kind(f.form_bits, bit);
  const int own = form_of(f, bit).first;
  const int theirs = other != 0 ? form_of(f, other).first : -1;
  // With no single other form, or a form without a first token, there are no two lines to compare.
  if (own < 0 || theirs < 0) return true;
  return line_of_token(r, own) >= line_of_token(r, theirs);
}
