// The old address lines of the LACSLink index and the lines of the
// converted addresses.
#include <cstdio>
#include <cstring>

#include "common/bounded_text.h"
#include "matching/lacs_convert.h"
#include "refdata/lacs_format.h"

namespace {

bool empty(const char* s) { return s == nullptr || s[0] == '\0'; }
const char* text(const char* s) { return s == nullptr ? "" : s; }

bool is_aeiou(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// Removes from name, from its last character back to its second, vowels
// that follow a character other than a blank, until `excess` are gone.
// Returns the number removed.
int drop_vowels(char* name, int excess) {
  int removed = 0;
  for (int i = static_cast<int>(std::strlen(name)) - 1; i >= 1 && removed < excess; --i) {
    if (!is_aeiou(name[i]) || name[i - 1] == ' ') continue;
    std::memmove(name + i, name + i + 1, std::strlen(name + i));
    ++removed;
  }
  return removed;
}

// A route or military line: the name and " BOX " with the number, if any.
void box_line(char* out, std::size_t size, const char* name, const char* primary) {
  bounded_text line(out, size);
  line.append(text(name));
  if (!empty(primary)) {
    line.append(" BOX ");
    line.append(primary);
  }
}

}  // namespace

int lax_join(char* out, std::size_t size, const lax_line_parts& p) {
  bounded_text line(out, size);
  line.append(text(p.primary));
  const auto part = [&line](const char* s) {
    if (empty(s)) return;
    line.push(' ');
    line.append(s);
  };
  part(p.predir);
  line.push(' ');
  line.append(text(p.street));
  part(p.suffix);
  part(p.postdir);
  part(p.designator);
  part(p.secondary);
  return static_cast<int>(line.size());
}

int lax_line(char* out, std::size_t size, char type, const lax_line_parts& p, bool shaped) {
  if (type == 'M' || type == 'R') {
    box_line(out, size, p.street, p.primary);
    return 0;
  }
  if (type == 'P') {
    bounded_text(out, size).appendf("PO BOX %s", text(p.primary));
    return 0;
  }
  if (!shaped) {
    (void)lax_join(out, size, p);
    return 0;
  }
  lax_line_parts q = p;
  if (!empty(p.designator) && !empty(p.secondary)) q.designator = "#";
  const int n = lax_join(out, size, q);
  constexpr int kMax = lacs_format::kKeyLineSize;
  if (n <= kMax) return 0;
  char name[LAX_LINE_BUFFER];
  std::snprintf(name, sizeof name, "%s", text(p.street));
  if (n - drop_vowels(name, n - kMax) != kMax) {
    if (size > 0) out[0] = '\0';
    return -1;
  }
  q.street = name;
  (void)lax_join(out, size, q);
  return 0;
}
