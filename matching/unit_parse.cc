// The secondary units at the end of a delivery line.
#include <cstdio>
#include <cstring>
#include <utility>

#include "matching/delivery_parse.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"

namespace {

void designator_text_of(const input_token& tok, char (&out)[DESIGNATOR_SIZE]) {
  copy_cut(out, sizeof out, tok.std_form[0] != '\0' ? tok.std_form : tok.text);
}

void swap_slots(unit_reading& u) {
  std::swap(u.designator[0], u.designator[1]);
  std::swap(u.number_first[0], u.number_first[1]);
  std::swap(u.number_last[0], u.number_last[1]);
  std::swap(u.designator_text[0], u.designator_text[1]);
  std::swap(u.number[0], u.number[1]);
}

// '#' alone, and outside Puerto Rico the number markers that lists write
// for it ("NO 12", "NUM 12"): Publication 28 writes them all "# 12".
bool number_sign(const thread_record& r, const input_token& tok) {
  if (same_text(tok.text, "#")) return true;
  return r.common.puerto_rico == 0 && (tok.mark_flags & MARK_NUMBER) != 0;
}

// '#' joined to its number ("#12"): the sign and the number of a unit in
// one token, whose whole text is the secondary number.
bool joined_number_sign(const input_token& tok) {
  return tok.text[0] == '#' && tok.text[1] != '\0' && tok.kind == KIND_DIGITS;
}

// A word that ends the street before a unit written after it: a suffix or
// a directional.
bool street_end_word(const input_token& tok) { return (tok.word_flags & (WORD_SUFFIX | WORD_DIRECTIONAL)) != 0; }

// The floor as lists write it, "3RD FL" or "2ND FLOOR": the ordinal before
// a floor designator that ends the range, when the ordinal begins its line
// or follows a word that is neither a number nor a directional (so that
// "50 W 3RD FL" keeps 3RD as its street name).
bool ordinal_floor(const thread_record& r, bool shift, int t) {
  const input_token& tok = r.tokens[t];
  if (!shift || tok.line_first != 0 || !same_text(tok.std_form, "FL")) return false;
  const input_token& ordinal = r.tokens[t - 1];
  if (ordinal.kind != KIND_ORDINAL) return false;
  if (ordinal.line_first != 0) return true;
  const input_token& before = r.tokens[t - 2];
  return before.kind <= 0 && (before.word_flags & WORD_DIRECTIONAL) == 0;
}

// Suffixes whose streets carry a route number after them ("COUNTY ROAD 12",
// "US HIGHWAY 1", Publication 28's local highways).
constexpr const char* kRouteSuffixes[] = {"HWY", "RD", "RTE", "EXPY", "FWY", "LOOP", "TPKE", "PIKE", "PKWY", "SPUR", "SKWY"};

// A bare number ending the range after a suffix ("50 W 34TH ST 12"), the
// range beginning with a primary number: an implicit secondary number.
// Not after a route suffix, not after a street named by an ordinal
// ("6TH AVE 820", whose number is the primary), and not in Puerto Rico,
// where numbers follow names.
bool implicit_secondary(const thread_record& r, int first, int last) {
  if (r.common.puerto_rico != 0 || last - first < 2) return false;
  const input_token& number = r.tokens[last];
  const input_token& suffix = r.tokens[last - 1];
  if (number.kind != KIND_DIGITS || number.text[0] == '#' || number.line_first != 0) return false;
  if (r.tokens[first].kind <= 0 || (suffix.word_flags & WORD_SUFFIX) == 0) return false;
  if (ordinal_name_before_number(r, first, last)) return false;
  if (std::strlen(number.text) > SECONDARY_NUMBER_MAX) return false;
  for (const char* route : kRouteSuffixes) {
    if (same_text(suffix.std_form, route)) return false;
  }
  return true;
}

// The token before the unit of slot s: where the range left for another
// unit ends.
int before_unit(const unit_reading& u, int s, int t) {
  int lowest = u.designator[s] >= 0 ? u.designator[s] : t;
  if (u.number_first[s] >= 0 && u.number_first[s] < lowest) lowest = u.number_first[s];
  return lowest - 1;
}

// Looks for a unit ending the range first..last into slot s: at the end
// token (the token before a trailing fraction) and the token before it,
// and two tokens back when a lone letter ends the range ("APT 20 C": the
// letter is left over). Slot 0 also takes a bare number after a suffix.
// Returns the token where the range left for another unit ends, or -2
// when no unit was found.
int find_unit(thread_record& r, unit_reading& u, int s, int first, int last) {
  const int start = fraction_tail(r, last) != 0 ? last - 1 : last;
  const bool shift = last > first;
  const input_token& end = r.tokens[start];
  const bool lone_letter = start == last && end.text[0] >= 'A' && end.text[0] <= 'Z' && end.text[1] == '\0';
  const int lowest = lone_letter && end.line_first == 0 ? start - 2 : start - 1;
  for (int t = start; t >= lowest && t >= first; --t) {
    if (unit_number(r, shift, t, t < start - 1 ? t + 1 : last, &u.designator[s], u.designator_text[s],
                    &u.number_first[s], &u.number_last[s], u.number[s]) != 0) {
      return before_unit(u, s, t);
    }
  }
  if (s == 0 && implicit_secondary(r, first, last)) {
    u.designator[0] = -1;
    u.designator_text[0][0] = '\0';
    u.number_first[0] = u.number_last[0] = static_cast<std::int8_t>(last);
    copy_cut(u.number[0], sizeof u.number[0], r.tokens[last].text);
    return last - 1;
  }
  return -2;
}

}  // namespace

int unit_number(thread_record& r, bool shift, int t, int last, std::int8_t* designator,
                char (&designator_text)[DESIGNATOR_SIZE], std::int8_t* number_first, std::int8_t* number_last,
                char (&number)[TOKEN_TEXT_SIZE]) {
  input_token& tok = r.tokens[t];
  int unit = -1;
  int number_at = t + 1;  // the first token of the secondary number
  const bool joined_sign = joined_number_sign(tok);
  const bool sign = joined_sign || number_sign(r, tok);
  if (sign) {
    if (joined_sign) number_at = t;
    if (joined_sign || (t < last && r.tokens[t + 1].kind != KIND_NONE)) {
      unit = t;
      if (shift && t > 0 && tok.line_first == 0) {
        const input_token& before = r.tokens[t - 1];
        if ((before.word_flags & WORD_UNIT) != 0 && (before.word_flags & WORD_UNIT_NO_NUMBER) == 0) unit = t - 1;
      }
    }
  } else if ((tok.word_flags & WORD_UNIT) != 0) {
    if (t < last) {
      const input_token& next = r.tokens[t + 1];
      if ((next.word_flags & WORD_SUFFIX) == 0 && next.kind != KIND_NONE) unit = t;
    } else if (t == last && ordinal_floor(r, shift, t)) {
      // Publication 28 reads "11TH FL" as FL 11: the floor's number is the
      // ordinal's digits, without its ending.
      const input_token& ordinal = r.tokens[t - 1];
      const std::size_t digits = std::strspn(ordinal.text, "0123456789");
      if (digits == 0 || digits > SECONDARY_NUMBER_MAX) return 0;
      *designator = static_cast<std::int8_t>(t);
      designator_text_of(tok, designator_text);
      *number_first = *number_last = static_cast<std::int8_t>(t - 1);
      std::snprintf(number, sizeof number, "%.*s", static_cast<int>(digits), ordinal.text);
      return 1;
    } else if (t == last && ((tok.word_flags & WORD_UNIT_NO_NUMBER) != 0 ||
                             (shift && tok.line_first == 0 && (tok.word_flags & WORD_SUFFIX) == 0 &&
                              street_end_word(r.tokens[t - 1])))) {
      // A designator that takes no number, or one written without its
      // number after the street ("50 W 34TH ST UNIT").
      *designator = static_cast<std::int8_t>(t);
      designator_text_of(tok, designator_text);
      *number_first = *number_last = -1;
      number[0] = '\0';
      return 1;
    }
  }
  if (unit < 0) return 0;
  // Joined in the whole buffer, so that a number too long for a unit is
  // refused here rather than cut to fit.
  char text[TOKEN_TEXT_SIZE];
  int joined = 0;
  if (joined_sign) {
    copy_cut(text, sizeof text, tok.text);
  } else {
    joined = fraction_join(r, number_at, true, text, sizeof text);
  }
  if (std::strlen(text) > SECONDARY_NUMBER_MAX) return 0;
  if (unit != t && !joined_sign && same_text(tok.text, "#")) {
    tok.mark_flags |= MARK_CITY_PREFIX;  // on a '#': a '#' after a unit designator
  }
  *designator = static_cast<std::int8_t>(unit);
  if (sign && unit == t) {
    copy_cut(designator_text, sizeof designator_text, "#");
  } else {
    designator_text_of(r.tokens[unit], designator_text);
  }
  *number_first = static_cast<std::int8_t>(number_at);
  *number_last = static_cast<std::int8_t>(joined != 0 ? number_at + 1 : number_at);
  std::memcpy(number, text, sizeof text);
  return 1;
}

int unit_parse(thread_record& r, unit_reading& u, int first, int last, int* used) {
  u = unit_reading{};
  *used = 0;
  if (first > last) return 0;
  int end = find_unit(r, u, 0, first, last);
  if (end == -2) return 0;
  u.slots = 1;
  if (end >= first) {
    const int second_end = find_unit(r, u, 1, first, end);
    if (second_end != -2) {
      u.slots = 2;
      end = second_end;
    } else {
      u.designator[1] = u.number_first[1] = u.number_last[1] = -1;
      u.designator_text[1][0] = u.number[1][0] = '\0';
    }
  }
  *used = last - end;
  if (u.slots == 2) {
    swap_slots(u);  // slot 1 was found first at the end; put them in address order
    if (u.number_first[0] < 0 && u.number_first[1] < 0) {
      // Two designators without numbers: the later one is the number of the earlier.
      u.number_first[0] = u.number_last[0] = u.designator[1];
      copy_cut(u.number[0], sizeof u.number[0], r.tokens[u.designator[1]].text);
      u.designator[1] = -1;
      u.designator_text[1][0] = '\0';
      u.slots = 1;
    }
  }
  return u.slots;
}
