// The alternate reading of the single street reading: the same line read
// with a word that the reading took as directional, suffix or part of the
// number given back to the street name.
#include <cstring>

#include "matching/delivery_parse.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"

namespace {

// Picks why the line deserves a second reading; the first test that holds wins, so a split number
// hides a rewritten directional or suffix. With 100 5 AVE read as number 100 5 and name AVE, the
// split leaves 5 AVE for the street.
int reason_of(const thread_record& r, const street_reading& s) {
  const auto token = [&](int t) -> const input_token& { return r.tokens[t]; };
  if (s.predir[0] == '\0' && s.number_first >= 0 && s.number_last - s.number_first == 1 &&
      token(s.number_first).line_first != 0 && s.name_first >= 0 &&
      (token(s.name_first).word_flags & (WORD_SUFFIX | WORD_DIRECTIONAL)) != 0) {
    return ALT_SPLIT_NUMBER;
  }
  // A text that differs from the reading's means the word was standardized, as NORTH to N, and may
  // really belong to the name.
  if (s.predir_token >= 0 && !same_text(token(s.predir_token).text, s.predir)) return ALT_PREDIR;
  if (s.suffix_token >= 0 && !same_text(token(s.suffix_token).text, s.suffix)) return ALT_SUFFIX;
  if (s.postdir_token >= 0 && !same_text(token(s.postdir_token).text, s.postdir)) return ALT_POSTDIR;
  if (r.parse.unit_count > 0) {
    const int number = r.parse.unit_readings[0].number_first[0];
    if (number >= 0 && token(number).kind == KIND_NOT_NUMBER) return ALT_UNIT_NUMBER;
  }
  return ALT_NONE;
}

// A directional written in its Publication 28 standard form.
bool standard_directional(const input_token& tok) {
  // N passes but NORTH does not, so a spelled-out word stays in the name when the line is read
  // again.
  return (tok.word_flags & (WORD_DIRECTIONAL | WORD_PUB28_DIRECTIONAL)) ==
             (WORD_DIRECTIONAL | WORD_PUB28_DIRECTIONAL) &&
         same_text(tok.text, tok.std_form);
}

}  // namespace

// Leaves chosen_street as it is and builds the result in alt_street. Some ALT_NONE returns come
// after alt_street was partly written, so it may be used only when another reason is returned.
int street_alternate(thread_record& r) {
  const street_reading& s = r.parse.chosen_street;
  const int reason = reason_of(r, s);
  if (reason == ALT_NONE) return ALT_NONE;
  street_reading& alt = r.parse.alt_street;
  alt = s;
  if (reason == ALT_SPLIT_NUMBER) {
    alt.number_last = alt.number_first;
    copy_cut(alt.number, sizeof alt.number, r.tokens[alt.number_first].text);
  }
  if (alt.number_first < 0) return ALT_NONE;
  const int line_first = line_start(r, alt.number_first);
  const int line_last = line_end(r, alt.number_first);
  int first = line_first;
  int last = line_last;
  // The number must stand at the edge of its line, first when it precedes the street and last when
  // it follows. Words beyond it would otherwise drop out of the new reading unnoticed.
  if (alt.number_after == 0) {
    if (alt.number_first != line_first) return ALT_NONE;
    first = alt.number_last + 1;
  } else {
    if (alt.number_last != line_last) return ALT_NONE;
    last = alt.number_first - 1;
  }
  // Ends the street before the first unit word, so NORTH MAIN ST APT 4 is read up to ST. A unit
  // word in first place leaves nothing, which the check of first against last below turns into
  // ALT_NONE.
  if (reason >= ALT_PREDIR && reason <= ALT_POSTDIR) {
    for (int t = first; t <= last; ++t) {
      if ((r.tokens[t].word_flags & WORD_UNIT) != 0) {
        last = t - 1;
        break;
      }
    }
  }
  // The copy still holds the old reading's parts, which would claim tokens that now go to the
  // name.
  alt.urb_first = alt.urb_last = -1;
  alt.predir_token = alt.suffix_token = alt.postdir_token = -1;
  alt.predir[0] = alt.suffix[0] = alt.postdir[0] = '\0';
  if (first > last) return ALT_NONE;
  // Each part is taken only while first < last, so one word remains for the name: N ST gives
  // predir N and name ST. The postdirectional goes before the suffix because it stands outside it,
  // as in MAIN ST N.
  if (first < last && standard_directional(r.tokens[first])) {
    alt.predir_token = static_cast<std::int8_t>(first);
    copy_cut(alt.predir, sizeof alt.predir, r.tokens[first].text);
    ++first;
  }
  if (first < last && standard_directional(r.tokens[last])) {
    alt.postdir_token = static_cast<std::int8_t>(last);
    copy_cut(alt.postdir, sizeof alt.postdir, r.tokens[last].text);
    --last;
  }
  if (first < last && (r.tokens[last].word_flags & (WORD_SUFFIX | WORD_SUFFIX_STD)) == (WORD_SUFFIX | WORD_SUFFIX_STD)) {
    alt.suffix_token = static_cast<std::int8_t>(last);
    copy_cut(alt.suffix, sizeof alt.suffix, r.tokens[last].text);
    --last;
  }
  // Counts the words and the blanks between them, 8 for OLD MILL, before anything is written,
  // because the copy loop below has no bound of its own.
  std::size_t length = 0;
  for (int t = first; t <= last; ++t) length += std::strlen(r.tokens[t].text) + (t > first ? 1 : 0);
  if (length > STREET_NAME_MAX) return ALT_NONE;
  char* out = alt.name;
  for (int t = first; t <= last; ++t) {
    if (t > first) *out++ = ' ';
    const std::size_t n = std::strlen(r.tokens[t].text);
    std::memcpy(out, r.tokens[t].text, n);
    out += n;
  }
  *out = '\0';
  alt.name_first = static_cast<std::int8_t>(first);
  alt.name_last = static_cast<std::int8_t>(last);
  return reason;
}
