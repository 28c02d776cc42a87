// The street part beside the Publication 28 forms, the kinds mask and the
// secondary hint.
#include <cstring>

#include "matching/delivery_forms.h"
#include "matching/pub28_forms.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"

// Decides which two delivery forms share an address and whether its numbers hint at a secondary
// unit. pub28_summary counts the PO box, route and general delivery forms already recorded in the
// analysis, then offers candidate tokens to street_span, which cuts the tokens beside such a form
// into a possible street part. The accepted span is written back to the forms, so the form fields
// must be filled before the call. secondary_hint changes nothing and works from the token table
// and the number and hash lists alone.
int street_span(thread_record& r, int t, int* first, int* last) {
  const delivery_forms& f = r.analysis.forms;
  int form_first = -1;
  int form_last = -1;
  // The first form present in this order bounds the span. pub28_summary calls only with fewer than
  // two forms, so there at most one is set.
  if (f.pobox_first >= 0) {
    form_first = f.pobox_first, form_last = f.pobox_last;
  } else if (f.route_first >= 0) {
    form_first = f.route_first, form_last = f.route_last;
  } else if (f.gd_first >= 0) {
    form_first = f.gd_first, form_last = f.gd_last;
  }
  if (form_first < 0) {
    *first = line_start(r, t);
    *last = line_end(r, t);
  } else if (t < form_first) {
    *first = line_start(r, t);
    *last = form_first - 1;
  } else if (t > form_last) {
    *first = form_last + 1;
    *last = line_end(r, t);
  } else {
    // The token lies inside the form itself. The outputs stay untouched, and the caller's -1 tells
    // it that no span was tried.
    return 0;
  }
  // A street part needs at least two tokens.
  if (*last - *first + 1 < 2) return 0;
  const token_list& words = r.analysis.lists.street_word;
  // Beside a PO box, a suffix word with the standard form STA rules the span out; other suffixes
  // do not.
  if (f.pobox_first >= 0) {
    for (int i = 0; i < words.count; ++i) {
      const input_token& tok = r.tokens[words.tokens[i]];
      const bool inside = words.tokens[i] >= *first && words.tokens[i] <= *last;
      if (inside && (tok.word_flags & WORD_SUFFIX) != 0 && std::strcmp(tok.std_form, "STA") == 0) return 0;
    }
  }
  // The span needs a number: a first token of any kind but KIND_NONE, or a later all-digit token
  // that is not a name word.
  if (r.tokens[*first].kind != KIND_NONE) return 1;
  for (int i = *first; i <= *last; ++i) {
    if (r.tokens[i].kind == KIND_DIGITS && r.tokens[i].name_word == 0) return 1;
  }
  return 0;
}

int pub28_summary(thread_record& r) {
  token_analysis& a = r.analysis;
  delivery_forms& f = a.forms;
  const bool pobox = f.pobox_first >= 0;
  const bool route = f.route_first >= 0;
  const bool gd = f.gd_first >= 0;
  int forms = pobox + route + gd;
  if (forms < 2) {
    // The range -1 to -2 is empty, so no token is skipped before a first span has been tried.
    int tried_first = -1;
    int tried_last = -2;
    for (int t = 0; t < f.street_bound && t < a.token_count; ++t) {
      // Another token of a rejected span would give the same span again.
      if (t >= tried_first && t <= tried_last) continue;
      const input_token& tok = r.tokens[t];
      const bool candidate = tok.name_word != 0 || (tok.word_flags & (WORD_SUFFIX | WORD_DIRECTIONAL | WORD_UNIT)) != 0 ||
                             tok.pr_flags != 0;
      if (!candidate) continue;
      int first = -1;
      int last = -1;
      const int found = street_span(r, t, &first, &last);
      if (first >= 0) tried_first = first, tried_last = last;
      if (found != 0) {
        f.street_first = static_cast<std::int8_t>(first);
        f.street_last = static_cast<std::int8_t>(last);
        break;
      }
    }
    if (f.street_first >= 0) {
      // With no other form, the street takes all tokens before street_bound. It then counts as one
      // form, so only a box beside it can bring the total to two.
      if (forms == 0) {
        f.street_first = 0;
        f.street_last = static_cast<std::int8_t>(f.street_bound - 1);
      }
      ++forms;
      const token_list& boxes = a.lists.box_word;
      if (boxes.count > 0) {
        // Only the first box word is looked at. In "123 MAIN ST BOX 45" the line begins with a
        // number and a number follows BOX, so street and box make two forms.
        const int box = boxes.tokens[0];
        const int begins = line_start(r, box);
        if (r.tokens[begins].kind > 0 && box + 1 < a.token_count && r.tokens[box + 1].kind > 0) {
          f.street_box_first = f.street_box_last = static_cast<std::int8_t>(box);
          ++forms;
        }
      }
    }
  }
  // One form alone, or three together, has no kinds mask.
  if (forms != 2) return 0;
  int bits = 0;
  if (pobox) bits |= KINDS_POBOX;
  if (route) bits |= KINDS_ROUTE;
  if (gd) bits |= KINDS_GD;
  if (f.street_box_first >= 0) bits |= KINDS_STREET_BOX;
  if (f.street_first >= 0) bits |= KINDS_STREET;
  return bits;
}

int secondary_hint(const thread_record& r) {
  const token_analysis& a = r.analysis;
  int units = 0;
  for (int t = 0; t <= a.delivery_last && t + 1 < a.token_count; ++t) {
    const input_token& tok = r.tokens[t];
    const bool marker = (tok.word_flags & WORD_UNIT) != 0 || tok.text[0] == '#';
    // A marker counts only when a token with a kind follows it on the same line.
    if (marker && tok.line_last == 0 && r.tokens[t + 1].kind != KIND_NONE) ++units;
  }
  int hyphenated = 0;
  int lettered = 0;
  const token_list& numbers = a.lists.number;
  for (int i = 0; i < numbers.count; ++i) {
    const input_token& tok = r.tokens[numbers.tokens[i]];
    // Only a number that begins its line can be a hyphenated or lettered primary number.
    if (tok.line_first == 0) continue;
    if (tok.kind == KIND_MIXED && std::strchr(tok.text, '-') != nullptr) ++hyphenated;
    if (tok.kind == KIND_NUMBER_LETTERS) ++lettered;
  }
  if (hyphenated != 0 || lettered != 0) return units == 0 ? 3 : 2;
  const token_list& hashes = a.lists.hash;
  if (hashes.count == 2) return 1;
  // A single hash must be followed directly by the first two numbers: hash at token 3, numbers at
  // 4 and 5.
  if (hashes.count == 1 && numbers.count >= 2 && numbers.tokens[0] == hashes.tokens[0] + 1 &&
      numbers.tokens[1] == hashes.tokens[0] + 2) {
    return 4;
  }
  return 0;
}
