// A street line read as primary number, directionals, name and suffix.
#include <cstring>

#include "matching/delivery_parse.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"

namespace {

// Puerto Rico: the best expected urbanization (score 75 or more) that ends
// the range and begins after its second token.
void trailing_urbanization(const thread_record& r, street_reading& s, int first, int last) {
  // Index of the best qualifying entry so far; it stays -1 while none qualifies, and the reading
  // is then left unchanged.
  int best = -1;
  for (int i = 0; i < r.urb.counts.expurb && i < URB_LIST_SIZE; ++i) {
    const urb_match& u = r.urb.expurb[i];
    // The entry must start at first + 2 or later, so at least two tokens stay in front of it for
    // number and name. The strict score comparison keeps the earlier entry on a tie.
    if (u.score >= 75 && u.last == last && u.first > first + 1 &&
        (best < 0 || u.score > r.urb.expurb[best].score)) {
      best = i;
    }
  }
  if (best < 0) return;
  s.urb_first = static_cast<std::int8_t>(r.urb.expurb[best].first);
  s.urb_last = static_cast<std::int8_t>(last);
  // With a range of tokens 0 to 4 and an urbanization on 3 to 4, the name now ends at 2, so a
  // number after the name is looked for at token 2.
  s.name_last = static_cast<std::int8_t>(r.urb.expurb[best].first - 1);
}

// The primary number before the name, or after it; false when neither.
bool primary_number(const thread_record& r, street_reading& s, char (&number)[TOKEN_TEXT_SIZE]) {
  const bool pr = r.common.puerto_rico != 0;
  const int a = s.name_first;
  // A number in front wins over one at the end, unless the front token is an ordinal that belongs
  // to the name.
  if (r.tokens[a].kind > 0 && !ordinal_name_before_number(r, a, s.name_last)) {
    s.number_first = static_cast<std::int8_t>(a);
    const bool fraction = fraction_join(r, a, true, number, sizeof number) != 0;
    s.number_last = static_cast<std::int8_t>(fraction ? a + 1 : a);
    s.name_first = static_cast<std::int8_t>(s.number_last + 1);
    return true;
  }
  const int n = s.name_last;
  // Nothing in the reading has been changed when this returns false, so joined_primary starts from
  // the same span.
  if (n < a || r.tokens[n].kind <= 0) return false;
  s.number_after = 1;
  s.number_last = static_cast<std::int8_t>(n);
  // A join here reaches backwards: with n = 3 the number covers tokens 2 to 3 and the name ends at
  // 1.
  s.number_first = static_cast<std::int8_t>(fraction_join(r, n, false, number, sizeof number) != 0 ? n - 1 : n);
  s.name_last = static_cast<std::int8_t>(s.number_first - 1);
  const int marker = s.number_first - 1;
  if (pr && marker >= s.name_first && (r.tokens[marker].mark_flags & MARK_NUMBER) != 0) {
    int position = marker - 1;
    int other = s.name_first;
    // A separate buffer keeps the number already read intact if the join fails.
    char joined[TOKEN_TEXT_SIZE];
    if (position >= other && joined_number(r, &position, &other, -1, joined) != 0) {
      std::memcpy(number, joined, sizeof joined);
      s.number_first = static_cast<std::int8_t>(position);
      s.number_last = static_cast<std::int8_t>(other);
      s.name_last = static_cast<std::int8_t>(position - 1);
    } else {
      s.number_first = static_cast<std::int8_t>(marker);  // the marker belongs to the number
      s.name_last = static_cast<std::int8_t>(marker - 1);
    }
  }
  return true;
}

// Puerto Rico: a number joined from the name's first or last tokens.
bool joined_primary(const thread_record& r, street_reading& s, char (&number)[TOKEN_TEXT_SIZE]) {
  // joined_number takes both indexes by address, and on success they are read back as the first
  // and last token of the number.
  int position = s.name_first;
  int other = s.name_last;
  if (joined_number(r, &position, &other, 1, number) != 0) {
    s.name_first = static_cast<std::int8_t>(other + 1);
  } else {
    // The failed attempt from the front may have moved both indexes, so they are set again, with
    // their roles swapped for the search from the end.
    position = s.name_last;
    other = s.name_first;
    if (joined_number(r, &position, &other, -1, number) == 0) return false;
    s.name_last = static_cast<std::int8_t>(position - 1);
  }
  s.number_first = static_cast<std::int8_t>(position);
  s.number_last = static_cast<std::int8_t>(other);
  s.number_joined = 1;
  return true;
}

}  // namespace

bool ordinal_name_before_number(const thread_record& r, int first, int last) {
  // The range is checked before any token is read. Two tokens are not enough: an ordinal at 0 with
  // digits at 1 gives false, so the ordinal itself can be taken as the number.
  if (r.common.puerto_rico != 0 || first < 0 || last <= first + 1 || last >= r.analysis.token_count) return false;
  const input_token& number = r.tokens[last];
  return r.tokens[first].kind == KIND_ORDINAL && number.kind == KIND_DIGITS && number.text[0] != '#' &&
         number.line_first == 0;
}

int street_parse(thread_record& r, street_reading& s, int first, int last) {
  // Clears what an earlier call left. On a result of 0 spans, directionals or suffix may already
  // be set; name and number are written only after the last check.
  s = street_reading{};
  if (first < 0 || first > last || last >= r.analysis.token_count) return 0;
  const bool pr = r.common.puerto_rico != 0;
  s.name_first = static_cast<std::int8_t>(first);
  s.name_last = static_cast<std::int8_t>(last);
  if (pr) trailing_urbanization(r, s, first, last);

  char number[TOKEN_TEXT_SIZE] = {};
  // The joined form is tried only in Puerto Rico and only once the plain number has failed.
  if (!primary_number(r, s, number) && !(pr && joined_primary(r, s, number))) return 0;

  const auto token = [&](int t) -> const input_token& { return r.tokens[t]; };
  // Words are peeled off in the order post-directional, suffix, pre-directional, each only while
  // another name token remains. For 50 W 34TH ST the name span goes from 1-3 to 1-2 to 2-2,
  // leaving 34TH; for 100 NORTH ST the suffix goes first and NORTH stays as the name.
  if (s.name_first < s.name_last && (token(s.name_last).word_flags & WORD_DIRECTIONAL) != 0) {
    s.postdir_token = s.name_last;
    copy_cut(s.postdir, sizeof s.postdir, token(s.name_last).std_form);
    --s.name_last;
  }
  if (s.name_first < s.name_last) {
    const input_token& last_word = token(s.name_last);
    // Puerto Rico keeps UN as a name word in a name of two words.
    const bool pr_union = pr && s.name_last - s.name_first == 1 &&
                          (last_word.word_flags & (WORD_SUFFIX | WORD_SUFFIX_STD)) == (WORD_SUFFIX | WORD_SUFFIX_STD) &&
                          std::strcmp(last_word.text, "UN") == 0;
    // A word whose standard form is CMNS stays part of the name.
    if ((last_word.word_flags & WORD_SUFFIX) != 0 && std::strcmp(last_word.std_form, "CMNS") != 0 && !pr_union) {
      s.suffix_token = s.name_last;
      copy_cut(s.suffix, sizeof s.suffix, last_word.std_form);
      --s.name_last;
    }
  }
  if (s.name_first < s.name_last && (token(s.name_first).word_flags & WORD_DIRECTIONAL) != 0) {
    s.predir_token = s.name_first;
    copy_cut(s.predir, sizeof s.predir, token(s.name_first).std_form);
    ++s.name_first;
  }

  // A street reading has a name of at most 28 characters and a number of at most 10.
  if (s.name_first > s.name_last) return 0;
  // Counts one space between words, so 4 and 5 letters make 10. The copy below has no bounds check
  // of its own and relies on this length being tested first.
  std::size_t length = 0;
  for (int t = s.name_first; t <= s.name_last; ++t) {
    length += std::strlen(token(t).text) + (t > s.name_first ? 1 : 0);
  }
  if (length > STREET_NAME_MAX || std::strlen(number) > PRIMARY_NUMBER_MAX) return 0;
  char* out = s.name;
  for (int t = s.name_first; t <= s.name_last; ++t) {
    if (t > s.name_first) *out++ = ' ';
    const std::size_t n = std::strlen(token(t).text);
    std::memcpy(out, token(t).text, n);
    out += n;
  }
  *out = '\0';
  std::memcpy(s.number, number, sizeof number);
  return 1;
}
