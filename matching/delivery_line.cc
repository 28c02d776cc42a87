#include "matching/delivery_line.h"

#include <cstring>

#include "matching/delivery_parse.h"
#include "matching/engine_stages.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"

namespace {

// Splits the token line in which the last line begins, when the delivery
// part ends inside it, and records the line where the last line begins.
void split_last_line(thread_record& r) {
  line_table& lines = r.lines;
  const int begins = r.analysis.delivery_last + 1;
  int found = -1;
  for (int i = 0; i < lines.line_count; ++i) {
    if (lines.lines[i].first >= 0 && lines.lines[i].first <= begins) found = i;
  }
  if (found < 0) return;
  token_line& line = lines.lines[found];
  if (line.first < begins && line.last >= begins && lines.line_count < TOKEN_LINES) {
    for (int i = lines.line_count; i > found + 1; --i) lines.lines[i] = lines.lines[i - 1];
    token_line tail = line;
    tail.first = static_cast<std::int8_t>(begins);
    line.last = static_cast<std::int8_t>(begins - 1);
    lines.lines[found + 1] = tail;
    ++lines.line_count;
    ++found;
  }
  lines.lastline_line = static_cast<std::int8_t>(found);
}

// Marks the start of the delivery line: a landmark line when no line
// begins with a number, else undoes a stray "B0".
void choose_delivery_line(thread_record& r) {
  const line_table& lines = r.lines;
  const bool pr = r.common.puerto_rico != 0;
  const int before = lines.lastline_line >= 0 ? lines.lastline_line : lines.line_count;
  int counted = 0;
  for (int i = 0; i < before; ++i) {
    const token_line& line = lines.lines[i];
    if (r.tokens[line.first].kind > 0 || (pr && r.tokens[line.last].kind > 0)) ++counted;
  }
  if (counted == 0) {
    for (int i = before - 1; i >= 0; --i) {
      const int first = lines.lines[i].first;
      if (landmark_line(r, first) != 0) {
        r.tokens[first].kind = KIND_MIXED;
        r.analysis.lists.add(r.analysis.lists.number, first);
        return;
      }
    }
    return;
  }
  for (int t = 0; t <= r.analysis.delivery_last; ++t) {
    const input_token& tok = r.tokens[t];
    if (tok.kind == KIND_MIXED && same_text(tok.text, "B0") && (tok.line_first == 0 || counted > 1)) {
      r.tokens[t].kind = KIND_NONE;
      return;
    }
  }
}

// A line of "BUZON" and one more word: a mailbox without an address.
bool lone_buzon(const thread_record& r) {
  const token_list& boxes = r.analysis.lists.box_word;
  for (int i = 0; i < boxes.count; ++i) {
    const int t = boxes.tokens[i];
    if (same_text(r.tokens[t].text, "BUZON") && r.tokens[t].line_first != 0 && t + 1 < r.analysis.token_count &&
        r.tokens[t].line_last == 0 && r.tokens[t + 1].line_last != 0) {
      return true;
    }
  }
  return false;
}

// Any evidence of a delivery line: a number, a Publication 28 form, or a
// token of negative kind.
bool delivery_evidence(const thread_record& r) {
  const token_analysis& a = r.analysis;
  const delivery_forms& f = a.forms;
  if (a.lists.number.count > 0 || f.pobox_first >= 0 || f.gd_first >= 0 || f.route_first >= 0 ||
      f.military_first >= 0) {
    return true;
  }
  for (int t = 0; t <= a.delivery_last; ++t) {
    if (r.tokens[t].kind < 0) return true;
  }
  return false;
}

bool has_text(const char* text) { return text != nullptr && text[0] != '\0'; }

}  // namespace

int landmark_line(const thread_record& r, int first) {
  if (first < 0 || first >= r.analysis.token_count) return 0;
  if (std::strlen(r.tokens[first].text) > 10) return 0;
  const bool pr = r.common.puerto_rico != 0;
  const char* words[4] = {"", "", "", ""};
  for (int k = 0, t = first; k < 4 && t < r.analysis.token_count; ++k, ++t) {
    words[k] = r.tokens[t].text;
    if (r.tokens[t].line_last != 0) break;
  }
  const bool next_digits = r.tokens[first].line_last == 0 && first + 1 < r.analysis.token_count &&
                           r.tokens[first + 1].kind == KIND_DIGITS;
  for (const landmark_row& row : landmark_rows) {
    if (row.puerto_rico != pr) continue;
    bool match = true;
    for (int k = 0; k < 4 && match; ++k) {
      if (row.words[k][0] != '\0' && !same_text(row.words[k], words[k])) match = false;
    }
    if (match && (!row.next_digits || next_digits)) return 1;
  }
  return 0;
}

int match_delivery_line(thread_record& r, const char* name_line) {
  const engine_stages stages = installed_engine_stages();
  const bool named = has_text(name_line);
  if (stages.resolve_lastline(r) == 0) {
    return named && r.words.chosen < 0 &&
           (r.analysis.record_type == TYPE_STREET || r.analysis.record_type == TYPE_HIGHRISE);
  }
  split_last_line(r);
  choose_delivery_line(r);
  if (r.analysis.delivery_last < 0) {
    r.words.observation = OBS_NO_DEL_LINE;
  } else if (lone_buzon(r)) {
    r.words.observation = OBS_CASS_STOP_K0;
  } else if (delivery_evidence(r)) {
    tokenize_line(r);
    if (stages.search_contexts == nullptr) {
      // No searches without the reference data: the address stops here,
      // with nothing decided, and it is no swapped one since nothing was
      // searched.
      r.words.chosen = CHOSEN_STOPPED;
      return 0;
    }
    stages.search_contexts(r);
    return named && r.words.chosen < 0 &&
           (r.analysis.record_type == TYPE_STREET || r.analysis.record_type == TYPE_HIGHRISE);
  } else {
    r.words.observation = OBS_PHY_NO_PRIMARY;
  }
  r.words.chosen = CHOSEN_STOPPED;
  return named && r.words.observation == OBS_PHY_NO_PRIMARY;
}
