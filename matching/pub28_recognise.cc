// The recognisers of the Publication 28 forms: military, PO box, rural
// route and highway contract, general delivery.
#include <climits>
#include <cstring>

#include "common/word_shape.h"
#include "matching/pub28_form_words.h"
#include "matching/pub28_forms.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"

namespace {

bool pr(const thread_record& r) { return r.common.puerto_rico != 0; }

const char* text(const thread_record& r, int t) { return r.tokens[t].text; }

bool in(const thread_record& r, std::span<const form_word> list, int t) {
  return form_word_in(list, r.tokens[t].text, pr(r));
}

// Gives tokens first..last the form bits.
void mark_form(thread_record& r, int first, int last, std::uint8_t bits) {
  for (int t = first; t <= last; ++t) r.tokens[t].form_flags |= bits;
}

// The box number at token t: its class becomes its kind; false when it is
// no box number.
bool take_box_number(thread_record& r, int t) {
  const int cls = box_number_class(text(r, t));
  if (cls == 0) return false;
  r.tokens[t].kind = static_cast<std::int8_t>(cls);
  return true;
}

bool is_fraction(const thread_record& r, int t) { return r.tokens[t].shape == FCMN_SHAPE_FRACTION; }

// The value of a route number (digits and '.'), up to the int16 range.
std::int16_t route_value(const char* digits) {
  long value = 0;
  for (const char* p = digits; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') continue;
    value = value * 10 + (*p - '0');
    if (value > SHRT_MAX) return SHRT_MAX;  // a route number never reaches this
  }
  return static_cast<std::int16_t>(value);
}

// A route word joined to its number ("HC12", "RR-4"): the number text, or
// null when the rest is not a numeric word.
const char* joined_route_number(const char* word, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (std::strncmp(word, prefix, n) != 0) return nullptr;
  const char* number = word + n;
  if (*number == '-') ++number;
  if (fcmn_is_numeric(number) == 0) return nullptr;
  return number;
}

}  // namespace

int military_recognise(thread_record& r, const char* state_code, int n) {
  if (!same_text(state_code, "AA") && !same_text(state_code, "AE") && !same_text(state_code, "AP")) return 0;
  delivery_forms& f = r.analysis.forms;
  f.military_first = 0;
  int number = -1;
  for (int j = 0; j <= n && number < 0; ++j) {
    const char* word = text(r, j);
    const bool separate_marker = form_word_in(military_box_words, word, false) || same_text(word, "#") ||
                                 same_text(word, "NUM") || same_text(word, "NO");
    if (separate_marker && j + 1 <= n) {
      number = j + 1;
    } else if (word[0] == '#' && word[1] != '\0') {
      number = j;  // the number joined to the '#'
    }
  }
  if (number < 0) {
    // No box marker: the first two tokens, or the one token of a short line.
    f.military_last = static_cast<std::int8_t>(n >= 1 ? 1 : 0);
    return f.military_last + 1;
  }
  f.military_number = static_cast<std::int8_t>(number);
  f.military_last = static_cast<std::int8_t>(number);
  if (number + 1 <= n && is_fraction(r, number + 1)) {
    ++f.military_fraction;
    ++f.military_last;
  }
  return f.military_last + 1;
}

namespace {

// The box number at token t, or after a '#' standing alone at t (PO BOX #
// 125, a number sign Publication 28 allows), within tokens up to last; -1
// when there is none.
int box_number_at(const thread_record& r, int t, int last) {
  if (t <= last && same_text(text(r, t), "#")) ++t;
  return t <= last && box_number_class(text(r, t)) != 0 ? t : -1;
}

// The box-number token of a PO box form at a (n words after it on its
// line), or -1; *bits gets the standard form's bits for "PO BOX number".
int pobox_number(const thread_record& r, int a, int n, std::uint8_t* bits) {
  const int last = a + n;
  if (n > 1 && same_text(text(r, a), "PO") && same_text(text(r, a + 1), "BOX") && box_number_class(text(r, a + 2)) != 0) {
    *bits = FORM_POBOX | FORM_POBOX_STD;
    return a + 2;
  }
  if (n > 1 && in(r, po_first_words, a) && in(r, pobox_box_words, a + 1)) return box_number_at(r, a + 2, last);
  if (n > 2 && in(r, post_words, a) && in(r, office_words, a + 1) && in(r, pobox_box_words, a + 2)) {
    return box_number_at(r, a + 3, last);
  }
  if (n >= 1 && in(r, pobox_one_words, a)) return box_number_at(r, a + 1, last);
  if (n > 1 && same_text(text(r, a), "FIRM") && same_text(text(r, a + 1), "CALLER") &&
      box_number_class(text(r, a + 2)) != 0) {
    return a + 2;
  }
  if (n >= 1 && r.tokens[a].line_first != 0 && in(r, pobox_line_words, a)) return box_number_at(r, a + 1, last);
  return -1;
}

}  // namespace

int pobox_recognise(thread_record& r, int a, int n) {
  std::uint8_t bits = FORM_POBOX;
  const int number = pobox_number(r, a, n, &bits);
  if (number < 0) return 0;
  delivery_forms& f = r.analysis.forms;
  (void)take_box_number(r, number);
  mark_form(r, a, number, bits);
  f.pobox_first = static_cast<std::int8_t>(a);
  f.pobox_last = static_cast<std::int8_t>(number);
  f.pobox_number = static_cast<std::int8_t>(number);
  int taken = number - a + 1;
  if (taken <= n && is_fraction(r, number + 1)) {
    r.tokens[number + 1].kind = KIND_FRACTION;
    mark_form(r, number + 1, number + 1, bits);
    ++f.pobox_fraction;
    ++taken;
  }
  return taken;
}

namespace {

// Puerto Rico: the word holding the route number ends its line, or a box
// word or '#' follows it.
bool route_end_ok(const thread_record& r, int t) {
  if (!pr(r) || r.tokens[t].line_last != 0 || t + 1 >= r.analysis.token_count) return true;
  const char* next = text(r, t + 1);
  return form_word_in(route_box_words, next, true) || next[0] == '#';
}

// The box after a route of `taken` tokens at a: the tokens it adds.
int route_box(thread_record& r, std::uint8_t bits, int n, int a, int taken) {
  delivery_forms& f = r.analysis.forms;
  if (taken > n) return taken;  // nothing follows the route on its line
  const int t = a + taken;
  const char* word = text(r, t);
  int box = -1;
  if (t == a + n) {
    // The last word of the line: only '#' with the number joined.
    if (word[0] == '#' && word[1] != '\0' && box_number_class(word + 1) != 0) box = t;
  } else if (form_word_in(route_box_words, word, pr(r)) || same_text(word, "#") || same_text(word, "NUM") ||
             same_text(word, "NO")) {
    if (take_box_number(r, t + 1)) {
      box = t + 1;
    } else if (t + 2 <= a + n && same_text(text(r, t + 1), "#") && take_box_number(r, t + 2)) {
      box = t + 2;  // BOX # 40
    }
  } else if (word[0] == '#' && word[1] != '\0' && box_number_class(word + 1) != 0) {
    box = t;
  }
  if (box < 0) return taken;
  if (box == t) r.tokens[t].kind = static_cast<std::int8_t>(box_number_class(word + 1));
  mark_form(r, t, box, bits);
  f.route_box_number = static_cast<std::int8_t>(box);
  taken = box - a + 1;
  if (taken <= n && is_fraction(r, box + 1)) {
    r.tokens[box + 1].kind = KIND_FRACTION;
    mark_form(r, box + 1, box + 1, bits);
    ++f.route_fraction;
    ++taken;
  }
  return taken;
}

}  // namespace

int rural_recognise(thread_record& r, int a, int n) {
  if (r.tokens[a].line_first == 0) return 0;
  const char* first = text(r, a);
  auto numeric = [&](int t) { return fcmn_is_numeric(text(r, t)) > 0; };
  std::uint8_t kind = 0;
  std::uint8_t bits = 0;
  int taken = 0;
  const char* number = nullptr;
  const char* joined = nullptr;
  if (n >= 1 && same_text(first, "HC") && numeric(a + 1) && route_end_ok(r, a + 1)) {
    kind = ROUTE_HIGHWAY_CONTRACT, bits = 0x4c, taken = 2, number = text(r, a + 1);
  } else if (n >= 1 && same_text(first, "RR") && numeric(a + 1) && route_end_ok(r, a + 1)) {
    kind = ROUTE_RURAL, bits = 0x44, taken = 2, number = text(r, a + 1);
  } else if ((joined = joined_route_number(first, "HC")) != nullptr && route_value(joined) != 0 &&
             route_end_ok(r, a)) {
    kind = ROUTE_HIGHWAY_CONTRACT, bits = 0x8c, taken = 1, number = joined;
  } else if ((joined = joined_route_number(first, "RR")) != nullptr && route_value(joined) != 0 &&
             route_end_ok(r, a)) {
    kind = ROUTE_RURAL, bits = 0x84, taken = 1, number = joined;
  } else if (n >= 2 && (same_text(first, "HC") || same_text(first, "RR")) && same_text(text(r, a + 1), "#") &&
             numeric(a + 2) && route_end_ok(r, a + 2)) {
    // RR # 5: the number sign before the route number.
    kind = same_text(first, "HC") ? ROUTE_HIGHWAY_CONTRACT : ROUTE_RURAL;
    bits = kind == ROUTE_HIGHWAY_CONTRACT ? 0x0c : 0x04, taken = 3, number = text(r, a + 2);
  } else if (n >= 1 && in(r, hc_dotted_words, a) && numeric(a + 1)) {
    kind = ROUTE_HIGHWAY_CONTRACT, bits = 0x0c, taken = 2, number = text(r, a + 1);
  } else if (n >= 1 && in(r, rural_one_words, a) && numeric(a + 1)) {
    kind = ROUTE_RURAL, bits = 0x04, taken = 2, number = text(r, a + 1);
  } else if (n >= 2 && in(r, highway_words, a) && in(r, contract_words, a + 1) && numeric(a + 2)) {
    kind = ROUTE_HIGHWAY_CONTRACT, bits = 0x0c, taken = 3, number = text(r, a + 2);
  } else if (n >= 3 && in(r, highway_words, a) && in(r, contract_words, a + 1) && in(r, route_words, a + 2) &&
             numeric(a + 3)) {
    // HIGHWAY CONTRACT ROUTE 2.
    kind = ROUTE_HIGHWAY_CONTRACT, bits = 0x0c, taken = 4, number = text(r, a + 3);
  } else if (n >= 2 && in(r, star_words, a) && in(r, star_route_words, a + 1) && numeric(a + 2)) {
    kind = ROUTE_HIGHWAY_CONTRACT, bits = 0x0c, taken = 3, number = text(r, a + 2);
  } else if (n >= 2 && in(r, hc_words, a) && in(r, route_words, a + 1) && numeric(a + 2)) {
    kind = ROUTE_HIGHWAY_CONTRACT, bits = 0x0c, taken = 3, number = text(r, a + 2);
  } else if (n >= 2 && in(r, rural_first_words, a) && in(r, route_words, a + 1) && numeric(a + 2)) {
    kind = ROUTE_RURAL, bits = 0x04, taken = 3, number = text(r, a + 2);
  } else if (n >= 3 && in(r, rural_first_words, a) && in(r, free_words, a + 1) && in(r, delivery_words, a + 2) &&
             numeric(a + 3)) {
    kind = ROUTE_RURAL, bits = 0x04, taken = 4, number = text(r, a + 3);
  } else {
    return 0;
  }
  delivery_forms& f = r.analysis.forms;
  f.route_number = route_value(number);
  f.route_kind = kind;
  mark_form(r, a, a + taken - 1, bits);
  taken = route_box(r, bits, n, a, taken);
  f.route_first = static_cast<std::int8_t>(a);
  f.route_last = static_cast<std::int8_t>(a + taken - 1);
  return taken;
}

int gd_first_word(const char* word, bool puerto_rico) { return form_word_in(gd_first_words, word, puerto_rico); }

int gd_second_word(const char* word, bool puerto_rico) {
  return form_word_in(gd_second_words, word, puerto_rico);
}

int gd_single_word(const char* word) { return form_word_in(gd_single_words, word, false); }

int gd_recognise(thread_record& r, int a, int n) {
  delivery_forms& f = r.analysis.forms;
  auto take = [&](int last, std::uint8_t bits) {
    mark_form(r, a, last, bits);
    f.gd_first = static_cast<std::int8_t>(a);
    f.gd_last = static_cast<std::int8_t>(last);
    return last - a + 1;
  };
  if (n >= 1 && same_text(text(r, a), "GENERAL") && same_text(text(r, a + 1), "DELIVERY")) {
    return take(a + 1, FORM_GD | FORM_GD_STD);
  }
  if (r.tokens[a].line_first == 0) return 0;
  if (n >= 1 && gd_first_word(text(r, a), pr(r)) && gd_second_word(text(r, a + 1), pr(r))) {
    return take(a + 1, FORM_GD);
  }
  if (gd_single_word(text(r, a))) return take(a, FORM_GD);
  return 0;
}
