// pub28_analysis: the walk over the delivery part that recognises the
// Publication 28 forms and classifies every other token.
#include <cstdlib>
#include <cstring>

#include "common/pub28_words.h"
#include "matching/pub28_forms.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"
#include "matching/word_class.h"

namespace {

// Whether number token t belongs to a street name: after a suffix word or
// a name word on its line (in Puerto Rico: after CALLE or AVE taken as a
// street prefix). A directional written as its word (EAST 14 ST) is a name
// word too, but the number after it names a numbered street as after E:
// it keeps its ordinal form (14TH), or the street is never found.
std::uint8_t name_number(const thread_record& r, int t) {
  if (r.tokens[t].line_first != 0) return 0;
  const input_token& before = r.tokens[t - 1];
  if (r.common.puerto_rico == 0) {
    const bool directional = (before.word_flags & WORD_DIRECTIONAL) != 0;
    return (before.word_flags & WORD_SUFFIX) != 0 || (before.name_word != 0 && !directional);
  }
  return (before.pr_flags & PR_STREET_PREFIX) == PR_STREET_PREFIX &&
         (same_text(before.pr_value, "CALLE") || same_text(before.pr_value, "AVE"));
}

// The ordinal form of a number of digits (111 gives 111ST, 12 gives 12TH);
// false when the text is not one.
bool ordinal_of(const char* text, char (&out)[FORM_TEXT_SIZE]) {
  if (text[0] == '#') ++text;
  const std::size_t n = std::strlen(text);
  if (n == 0 || n > 10 || std::strspn(text, "0123456789") != n) return false;
  const unsigned long long value = std::strtoull(text, nullptr, 10);
  const char* ending = "TH";
  if (value < 4 || value > 20) {
    switch (text[n - 1]) {
      case '1':
        ending = "ST";
        break;
      case '2':
        ending = "ND";
        break;
      case '3':
        ending = "RD";
        break;
      default:
        break;
    }
  }
  std::memcpy(out, text, n);
  std::memcpy(out + n, ending, 3);
  return true;
}

// Classifies token t, which no form took.
// Whether number_list holds a token of t's line before t. Only a number
// of its own line makes a plain number a numbered street: a unit line
// above the street line ("APT 12::50 W 34TH ST") leaves 50 the primary
// number.
bool number_before_on_line(const thread_record& r, int t) {
  const token_list& numbers = r.analysis.lists.number;
  for (int u = t - 1; u >= 0 && r.tokens[u + 1].line_first == 0; --u) {
    for (int i = 0; i < numbers.count; ++i) {
      if (numbers.tokens[i] == u) return true;
    }
  }
  return false;
}

void classify_token(thread_record& r, int t) {
  input_token& tok = r.tokens[t];
  delivery_token_lists& lists = r.analysis.lists;
  const bool pr = r.common.puerto_rico != 0;
  bool recognised = false;

  std::int8_t kind = 0;
  if (token_kind(tok.text, tok.shape, pr, &kind) != 0) {
    tok.kind = kind;
    const bool had_number = number_before_on_line(r, t);
    lists.add(lists.number, t);
    if (t > 0) tok.name_number = name_number(r, t);
    if (kind > 0 && kind != KIND_ORDINAL && tok.name_number == 0) {
      char ordinal[FORM_TEXT_SIZE];
      if (!pr && kind == KIND_DIGITS && had_number) {
        // A further plain number may be a numbered street: it stays a name word.
        if (ordinal_of(tok.text, ordinal)) token_add_form(r, t, ordinal, FORM_KIND_ORDINAL);
      } else {
        recognised = true;
      }
    }
  } else {
    tok.kind = kind;
    const input_token* before = t > 0 ? &r.tokens[t - 1] : nullptr;
    if (before != nullptr && (before->word_flags & WORD_UNIT) != 0 && before->line_last == 0) {
      tok.kind = KIND_SHORT_WORD;
    }
  }

  const int box = box_word_mark(r, t);
  if (box != 0) recognised = true;
  if (box == 1) lists.add(lists.box_word, t);

  if (city_prefix_word(tok.text, pr ? CITY_PREFIX_SPANISH : CITY_PREFIX_ENGLISH) != 0) {
    tok.mark_flags |= MARK_CITY_PREFIX;
  }

  bool name = false;
  if (tok.kind <= 0 || tok.kind == KIND_ORDINAL) {
    const int cls = classify_word(r, t);
    if ((cls & CLASS_UNIT) != 0) lists.add(lists.unit, t);
    if ((cls & CLASS_STREET) != 0) lists.add(lists.street_word, t);
    if (cls != 0) {
      const bool worded = (tok.word_flags & (WORD_SUFFIX | WORD_DIRECTIONAL | WORD_UNIT)) != 0;
      const bool spelled_out = worded && tok.std_form[0] != '\0' && !same_text(tok.std_form, tok.text);
      const bool full_suffix = (tok.word_flags & WORD_SUFFIX) != 0 && (tok.mark_flags & MARK_SUFFIX_FULL) != 0;
      const bool trailing_pr = tok.line_last != 0 && tok.pr_flags != 0;
      if (spelled_out || full_suffix || trailing_pr) {
        name = true;
      } else {
        recognised = true;
      }
    }
  }
  if (name || !recognised) {
    tok.name_word = 1;
    lists.add(lists.name_word, t);
  }

  char equivalent[FORM_TEXT_SIZE];
  if (word_equivalent(tok.text, pr, equivalent, sizeof equivalent) != 0) {
    token_add_form(r, t, equivalent, FORM_KIND_EQUIVALENT);
  }
}

}  // namespace

void pub28_analysis(thread_record& r, const char* state_code) {
  token_analysis& a = r.analysis;
  delivery_forms& f = a.forms;
  const int count = a.token_count;

  const int ends_delivery = a.state_first >= 0 ? a.state_first : a.zip_token;
  a.delivery_last = static_cast<std::int8_t>(ends_delivery >= 0 ? ends_delivery - 1 : -1);
  const int bound = ends_delivery >= 0 ? ends_delivery : count - 1;
  if (bound >= 0) {
    f.street_bound = static_cast<std::int8_t>(r.lines.line_count == 1 ? bound - 1 : line_start(r, bound));
  }

  for (int i = 0; i <= a.delivery_last;) {
    const int last = line_end(r, i) < a.delivery_last ? line_end(r, i) : a.delivery_last;
    const int n = last - i;
    int taken = i == 0 ? military_recognise(r, state_code, n) : 0;
    if (taken == 0) taken = pobox_recognise(r, i, n);
    if (taken == 0) taken = rural_recognise(r, i, n);
    if (taken == 0) taken = gd_recognise(r, i, n);
    if (taken != 0) {
      i += taken;
      continue;
    }
    classify_token(r, i);
    ++i;
  }

  // A word after a unit designator or '#' is read as no number.
  for (int i = 0; i < a.delivery_last; ++i) {
    const input_token& tok = r.tokens[i];
    if (((tok.word_flags & WORD_UNIT) != 0 || same_text(tok.text, "#")) && r.tokens[i + 1].kind == KIND_NONE) {
      r.tokens[i + 1].kind = KIND_NOT_NUMBER;
    }
  }

  f.secondary_hint = static_cast<std::uint8_t>(secondary_hint(r));
  f.form_bits = static_cast<std::uint8_t>(pub28_summary(r));
}
