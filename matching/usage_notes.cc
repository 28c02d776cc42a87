#include "matching/usage_notes.h"

#include <cstdarg>
#include <cstdio>

#include "common/bounded_text.h"

namespace {

constexpr char kHeadingMark = 0x1E;
constexpr char kItemMark = 0x1D;

// Appends the marks and the formatted text at the note end, cut at the end
// of the note text, and moves the note end past them.
void append_note(candidate_address& a, bool item, const char* format, va_list args) {
  if (a.note_text == nullptr || a.note_end == nullptr || a.note_text_size == 0) return;
  const auto used = static_cast<std::size_t>(a.note_end - a.note_text);
  if (used + 1 >= a.note_text_size) return;
  char body[256];
  std::vsnprintf(body, sizeof body, format, args);
  bounded_text out(a.note_end, a.note_text_size - used);
  out.push(kHeadingMark);
  if (item) out.push(kItemMark);
  out.append(body);
  a.note_end += out.size();
}

}  // namespace

void usage_heading(candidate_address& a, const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_note(a, false, format, args);
  va_end(args);
}

void usage_item(candidate_address& a, const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_note(a, true, format, args);
  va_end(args);
}

void usage_span_item(candidate_address& a, const char* lead, const char* text, int first, int last) {
  char head[160];
  std::snprintf(head, sizeof head, lead, text);
  if (last > first) {
    usage_item(a, "%s USING %d - %d", head, first + 1, last + 1);
  } else {
    usage_item(a, "%s USING %d", head, first + 1);
  }
}
