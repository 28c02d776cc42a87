/*
 * Answers range questions about tokens from two sources: the line table, with its first and last
 * token per line, and the first and last marks on the tokens themselves. Table lookups run from
 * the last line backwards, so the later line wins if two hold the same token. Two helpers edit or
 * join text.
 */
#include "matching/token_lines.h"

#include "common/bounded_text.h"
#include "matching/thread_record.h"

int line_of_token(const thread_record& r, int t) {
  for (int i = r.lines.line_count - 1; i >= 0; --i) {
    const token_line& line = r.lines.lines[i];
    if (t >= line.first && t <= line.last) return i;
  }
  return 0;
}

int line_start(const thread_record& r, int t) {
  if (t < 0 || t >= r.analysis.token_count) return 0;
  for (int i = t; i >= 0; --i) {
    if (r.tokens[i].line_first != 0) return i;
  }
  return 0;
}

int line_start_of(const thread_record& r, int t) {
  for (int i = r.lines.line_count - 1; i >= 0; --i) {
    const token_line& line = r.lines.lines[i];
    if (t >= line.first && t <= line.last) return line.first;
  }
  return -1;
}

int line_end(const thread_record& r, int t) {
  const int count = r.analysis.token_count;
  if (t < 0) return -1;
  // A t at or beyond the token count comes back unchanged.
  int i = t;
  while (i < count - 1 && r.tokens[i].line_last == 0) ++i;
  return i;
}

int run_end(const thread_record& r, int t) {
  if (t < 0) return -1;
  for (int i = t; i < r.analysis.token_count; ++i) {
    if (r.tokens[i].line_last != 0 || i == r.analysis.delivery_last) return i;
  }
  return -1;
}

void remove_char(char* text, char c) {
  char* out = text;
  for (const char* p = text; *p != '\0'; ++p) {
    // out never passes p, so no unread character is overwritten.
    if (*p != c) *out++ = *p;
  }
  *out = '\0';
}

bool join_tokens(const thread_record& r, int first, int last, char* out, std::size_t size) {
  bounded_text text(out, size);
  for (int t = first; t <= last; ++t) {
    if (t > first) text.push(' ');
    text.append(r.tokens[t].text);
  }
  return !text.truncated();
}
