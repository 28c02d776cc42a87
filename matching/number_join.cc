// Joining number tokens: a number and its fraction, and a number made of
// two tokens.
#include <cstring>
#include <utility>

#include "matching/delivery_parse.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "A B" into out when it fits in size bytes with its NUL.
bool join_blank(const char* a, const char* b, char* out, std::size_t size) {
  const std::size_t na = std::strlen(a);
  const std::size_t nb = std::strlen(b);
  // The two extra bytes are the blank and the NUL. Nothing is written on failure, so the caller
  // can still fill out another way.
  if (na + 1 + nb + 1 > size) return false;
  std::memcpy(out, a, na);
  out[na] = ' ';
  std::memcpy(out + na + 1, b, nb + 1);
  return true;
}

}  // namespace

// Here most counts characters without the NUL, so out needs most + 1 bytes. Unless blank is set or
// b is empty, a must not be empty, because its last character is read.
bool number_pair_join(const char* a, const char* b, bool blank, std::size_t most, char* out) {
  const std::size_t na = std::strlen(a);
  const std::size_t nb = std::strlen(b);
  // A dash keeps apart two parts that would otherwise blend, digit against digit or non-digit
  // against non-digit: "12" and "34" give "12-34", but "12" and "B" give "12B".
  const bool dash = !blank && nb > 0 && is_digit(a[na - 1]) == is_digit(b[0]);
  const std::size_t n = na + nb + (blank || dash ? 1 : 0);
  if (n > most) return false;
  // The tail is moved before the head is written, so out may be the same buffer as a or b.
  std::memmove(out + na + (n - na - nb), b, nb + 1);
  if (blank || dash) out[na] = blank ? ' ' : '-';
  std::memmove(out, a, na);
  return true;
}

// Returns 1 when t was joined with its neighbour on the same line. Otherwise, also when the pair
// does not fit, out receives the text of t alone, cut to size, and the result is 0.
int fraction_join(const thread_record& r, int t, bool forward, char* out, std::size_t size) {
  const input_token& tok = r.tokens[t];
  if (forward) {
    if (tok.line_last == 0 && t + 1 < r.analysis.token_count && r.tokens[t + 1].kind == KIND_FRACTION &&
        join_blank(tok.text, r.tokens[t + 1].text, out, size)) {
      return 1;
    }
  } else if (tok.line_first == 0 && t > 0 && tok.kind == KIND_FRACTION && r.tokens[t - 1].kind > 0 &&
             join_blank(r.tokens[t - 1].text, tok.text, out, size)) {
    return 1;
  }
  copy_cut(out, size, tok.text);
  return 0;
}

int fraction_tail(const thread_record& r, int t) {
  const input_token& tok = r.tokens[t];
  return tok.kind == KIND_FRACTION && tok.line_first == 0 && t > 0 && r.tokens[t - 1].kind > 0;
}

// Collects up to two tokens from *position towards *other, both ends included. On success the two
// become the lower and upper token used, equal for a single token; on a 0 return they are
// unchanged.
int joined_number(const thread_record& r, int* position, int* other, int direction, char (&out)[TOKEN_TEXT_SIZE]) {
  const bool pr = r.common.puerto_rico != 0;
  int found[2];
  int count = 0;
  bool stepped_marker = false;
  for (int t = *position; count < 2 && (direction > 0 ? t <= *other : t >= *other); t += direction) {
    if (t < 0 || t >= r.analysis.token_count) break;
    const input_token& tok = r.tokens[t];
    if ((tok.mark_flags & MARK_NUMBER) != 0) {
      // In Puerto Rico mode a forward search steps over one number marker; a second one ends it.
      if (pr && direction > 0 && !stepped_marker) {
        stepped_marker = true;
        continue;
      }
      break;
    }
    if (tok.kind == KIND_NONE) break;
    if (tok.kind == KIND_SHORT_WORD && (tok.word_flags & WORD_DIRECTIONAL) != 0 && tok.line_first == 0) break;
    found[count++] = t;
  }
  if (count == 0) return 0;
  int first = found[0];
  int last = count == 2 ? found[1] : found[0];
  if (first > last) std::swap(first, last);
  const input_token& a = r.tokens[first];
  if (count == 1) {
    const bool plain = a.kind == KIND_SHORT_WORD && (a.word_flags & (WORD_SUFFIX | WORD_DIRECTIONAL)) == 0 &&
                       !(pr && a.pr_flags != 0);
    if (!plain || std::strlen(a.text) > PRIMARY_NUMBER_MAX) return 0;
    copy_cut(out, sizeof out, a.text);
  } else {
    const input_token& b = r.tokens[last];
    if (a.kind == KIND_SHORT_WORD && b.kind == KIND_SHORT_WORD) return 0;
    // Two tokens were found, so last is at least 1 and this index is valid.
    const input_token& before_b = r.tokens[last - 1];
    const bool street_prefix_before = (before_b.pr_flags & PR_STREET_PREFIX) == PR_STREET_PREFIX;
    // In Puerto Rico mode a second token that directly follows a street prefix on the same line is
    // not joined to the number.
    if (!(b.line_first != 0 || !pr || !street_prefix_before)) return 0;
    if (!number_pair_join(a.text, b.text, false, PRIMARY_NUMBER_MAX, out)) return 0;
  }
  *position = first;
  *other = last;
  return 1;
}
