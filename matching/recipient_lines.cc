#include "matching/recipient_lines.h"

#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"

namespace {

// First words of an attention line: it names a person, never the firm.
constexpr const char* kAttentionWords[] = {"ATTN", "ATTENTION", "C/O"};

bool is_delivery_token(const input_token& t) {
  return t.kind > 0 || t.form_flags != 0 || (t.word_flags & (WORD_UNIT | WORD_HASH)) != 0;
}

bool holds_delivery_form(const thread_record& r, const token_line& line) {
  for (int t = line.first; t >= 0 && t <= line.last && t < r.analysis.token_count; ++t) {
    if (is_delivery_token(r.tokens[t])) return true;
  }
  return false;
}

bool attention_line(const thread_record& r, const token_line& line) {
  for (const char* word : kAttentionWords) {
    if (same_text(r.tokens[line.first].text, word)) return true;
  }
  return false;
}

// A line right below a line with a number that ends with a street suffix
// continues that street ("123 MARTIN LUTHER::KING BLVD").
bool continues_street(const thread_record& r, const line_table& lines, int i) {
  if (i == 0 || !holds_delivery_form(r, lines.lines[i - 1])) return false;
  return (r.tokens[lines.lines[i].last].word_flags & WORD_SUFFIX) != 0;
}

// The token lines before the last line.
int lines_before_last(const line_table& lines) {
  return lines.lastline_line >= 0 ? lines.lastline_line : lines.line_count;
}

}  // namespace

int mark_recipient_lines(thread_record& r) {
  if (r.common.puerto_rico != 0) return 0;
  line_table& lines = r.lines;
  const int before = lines_before_last(lines);
  bool delivery = false;
  for (int i = 0; i < before; ++i) {
    if (lines.lines[i].first >= 0 && holds_delivery_form(r, lines.lines[i])) delivery = true;
  }
  if (!delivery) return 0;
  int count = 0;
  bool firm = false;
  for (int i = 0; i < before; ++i) {
    token_line& line = lines.lines[i];
    if (line.first < 0 || line.role != ROLE_NONE || holds_delivery_form(r, line)) continue;
    if (continues_street(r, lines, i)) continue;
    line.role = ROLE_RECIPIENT;
    ++count;
    // Decision: a firm line of the address is the firm name even beside a name line, which names a person on most lists.
    if (!firm && !attention_line(r, line)) {
      (void)join_tokens(r, line.first, line.last, r.firm_line, sizeof r.firm_line);  // a cut name still finds a firm
      firm = true;
    }
  }
  return count;
}

void take_recipient_lines(thread_record& r) {
  const line_table& lines = r.lines;
  const int before = lines_before_last(lines);
  for (int i = 0; i < before; ++i) {
    const token_line& line = lines.lines[i];
    if (line.role != ROLE_RECIPIENT) continue;
    // A token the kind span exempts already stays as it is.
    for (int t = line.first; t >= 0 && t <= line.last && t < MAX_TOKENS; ++t) {
      if (r.search.positions.taken[t] == 0) r.search.positions.taken[t] = 1;
    }
  }
}
