// The secondary units at the end of a delivery line.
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

// Looks for a unit ending the range first..last into slot s: at the end
// token (the token before a trailing fraction) and the token before it.
// Returns the token where the range left for another unit ends, or -2
// when no unit was found.
int find_unit(thread_record& r, unit_reading& u, int s, int first, int last) {
  const int start = fraction_tail(r, last) != 0 ? last - 1 : last;
  const bool shift = last > first;
  for (int t = start; t >= start - 1 && t >= first; --t) {
    if (unit_number(r, shift, t, last, &u.designator[s], u.designator_text[s], &u.number_first[s],
                    &u.number_last[s], u.number[s]) != 0) {
      return u.designator[s] < t ? t - 2 : t - 1;  // the designator moved before the '#'
    }
  }
  return -2;
}

}  // namespace

int unit_number(thread_record& r, bool shift, int t, int last, std::int8_t* designator,
                char (&designator_text)[DESIGNATOR_SIZE], std::int8_t* number_first, std::int8_t* number_last,
                char (&number)[TOKEN_TEXT_SIZE]) {
  input_token& tok = r.tokens[t];
  int unit = -1;
  if (std::strcmp(tok.text, "#") == 0) {
    if (t < last && r.tokens[t + 1].kind != KIND_NONE) {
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
    } else if (t == last && (tok.word_flags & WORD_UNIT_NO_NUMBER) != 0) {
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
  const int joined = fraction_join(r, t + 1, true, text, sizeof text);
  if (std::strlen(text) > SECONDARY_NUMBER_MAX) return 0;
  if (unit != t) tok.mark_flags |= MARK_CITY_PREFIX;  // on a '#': a '#' after a unit designator
  *designator = static_cast<std::int8_t>(unit);
  designator_text_of(r.tokens[unit], designator_text);
  *number_first = static_cast<std::int8_t>(t + 1);
  *number_last = static_cast<std::int8_t>(joined != 0 ? t + 2 : t + 1);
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
