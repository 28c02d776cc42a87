// The primary-number word test, the box-number class and the box and
// number-marker marks.
#include <cstring>

#include "common/pub28_words.h"
#include "common/word_shape.h"
#include "matching/pub28_form_words.h"
#include "matching/pub28_forms.h"
#include "matching/thread_record.h"

namespace {

// Sorts single words into number kinds and box-number classes, and marks the words that introduce
// a box or a number. token_kind and box_number_class look only at the text and shape they are
// given. box_word_mark works on the record: it sets flags on the token, adds it to the hash and
// number-marker lists, and asks token_kind about the word after BOC. The letter test accepts
// capitals only, so text is expected in upper case.
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Letters, digits, '-' and '.' only: 1 with a digit, 0 without, -1 when
// another character occurs.
int dashed_word(const char* text) {
  // "12-34" gives 1, "A-B" gives 0 and "1/2" gives -1.
  bool digit = false;
  for (const char* p = text; *p != '\0'; ++p) {
    if (is_digit(*p)) {
      digit = true;
    } else if (!is_letter(*p) && *p != '-' && *p != '.') {
      return -1;
    }
  }
  return digit ? 1 : 0;
}

}  // namespace

// The result and the kind are separate answers: a word that is no number returns 0 but can still
// set KIND_SHORT_WORD or KIND_NOT_NUMBER.
int token_kind(const char* text, int shape, bool puerto_rico, std::int8_t* kind) {
  *kind = KIND_NONE;
  const std::size_t length = std::strlen(text);
  if (shape == FCMN_SHAPE_OTHER && text[0] == '#') {
    if (length < 2 || length > 11) return 0;  // '#' alone, or more than 10 characters after it
    *kind = KIND_DIGITS;
    return 1;
  }
  // This limit comes after the '#' test because "#1234567890" has 11 characters and is still
  // accepted there.
  if (length > 10) return 0;
  // The shape value is stored as the kind, so the two sets of constants must keep matching values
  // over this range.
  if (shape >= FCMN_SHAPE_DIGITS && shape <= FCMN_SHAPE_NUMBER_LETTERS) {
    *kind = static_cast<std::int8_t>(shape);
    return 1;
  }
  if (shape == FCMN_SHAPE_LETTERS) {
    if ((length == 1 || length == 2) && city_prefix_word(text, puerto_rico ? CITY_PREFIX_SPANISH : 0) == 0) {
      // At this length the comparison matches only "BO" itself, which keeps KIND_NONE in Puerto
      // Rico.
      if (!(puerto_rico && std::strncmp(text, "BO", 2) == 0)) *kind = KIND_SHORT_WORD;
      return 0;
    }
    if (std::strcmp(text, "ADM") == 0 || std::strcmp(text, "ONE") == 0) *kind = KIND_NOT_NUMBER;
    return 0;
  }
  if (shape == FCMN_SHAPE_OTHER) {
    const int dashed = dashed_word(text);
    if (dashed == 1) {
      *kind = KIND_MIXED;
      return 1;
    }
    if (dashed == 0) *kind = KIND_NOT_NUMBER;
  }
  return 0;
}

int box_number_class(const char* text) {
  if (text[0] == '\0') return 0;
  if (fcmn_is_numeric(text) > 0) return 1;
  if (fcmn_alnum_len(text, ".-", 1) > 0) return 2;
  const std::size_t length = std::strlen(text);
  // The length limit applies only to the letters-only class -1; the two tests above have already
  // returned.
  if (length > 10) return 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (!is_letter(*p)) return 0;
  }
  return -1;
}

// Returns 1 for a box mark, 9 for a number marker and 0 for neither.
int box_word_mark(thread_record& r, int t) {
  input_token& tok = r.tokens[t];
  delivery_token_lists& lists = r.analysis.lists;
  const bool pr = r.common.puerto_rico != 0;
  if (std::strcmp(tok.text, "BOX") == 0) {
    tok.mark_flags |= MARK_BOX | MARK_BOX_WORD;
    return 1;
  }
  if (std::strcmp(tok.text, "BOC") == 0) {
    if (tok.line_last == 0 && t + 1 < r.analysis.token_count) {
      const input_token& next = r.tokens[t + 1];
      std::int8_t kind = 0;
      // A short word makes token_kind return 0, so its kind is tested as well.
      if (token_kind(next.text, next.shape, pr, &kind) != 0 || kind == KIND_SHORT_WORD) {
        tok.mark_flags |= MARK_BOX;
        return 1;
      }
    }
    return 0;
  }
  if (form_word_in(box_mark_words, tok.text, pr)) {
    tok.mark_flags |= MARK_BOX;
    return 1;
  }
  if (tok.text[0] == '#') {
    tok.word_flags |= WORD_HASH;
    lists.add(lists.hash, t);
    if (tok.text[1] == '\0') {
      tok.mark_flags |= MARK_NUMBER;
      lists.add(lists.number_marker, t);
    }
    // A '#' token alone on its line is reported like a box word, otherwise as a number marker.
    return (tok.line_first != 0 && tok.line_last != 0) ? 1 : 9;
  }
  if (form_word_in(number_marker_words, tok.text, pr)) {
    tok.mark_flags |= MARK_NUMBER;
    lists.add(lists.number_marker, t);
    return 9;
  }
  return 0;
}
