/*
 * Finds the state of the last line in three ways: by a two-letter code, by the names of the ZIP's
 * own state, or by a state name grown leftwards word by word. Each way picks its tokens from the
 * ZIP or state token in r.analysis, so those must be set beforehand. Codes read from the text are
 * resolved through state_of_code, which prefers the key already held for the ZIP over the state
 * table. The result is written by set_city_state only after the last check has passed, so a failed
 * attempt leaves the record free for the next one.
 */
#include "matching/lastline_state.h"

#include <cstdint>
#include <cstring>

#include "common/bounded_text.h"
#include "common/state_names.h"
#include "common/state_table.h"
#include "matching/name_word_score.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "matching/token_lines.h"

namespace {

// Capitals only: a lower-case code is refused before any table is asked.
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

// The state of `code` for the last line: the ZIP's own when the code is
// the found ZIP's state, else the state table's (loaded or not). False
// for a code the table does not know.
bool state_of_code(const thread_record& r, bool zip_found, const char* code, int* key) {
  // The test for an empty code keeps it from matching a ZIP whose state is still unknown, and so
  // from taking that ZIP's key.
  if (zip_found && code[0] != '\0' && same_text(code, r.zip_cz.state_code)) {
    *key = r.zip_cz.state_key;
    return true;
  }
  return state_key_of(code, key) != 0;
}

void set_city_state(thread_record& r, const char* code, int key, int score, int first, int last) {
  copy_cut(r.city_cz.state_code, sizeof r.city_cz.state_code, code);
  r.city_cz.state_key = key;
  r.city_cz.state_score = score;
  r.analysis.state_first = static_cast<std::int8_t>(first);
  r.analysis.state_last = static_cast<std::int8_t>(last);
}

// The token that may hold a state code; -1 none.
int code_candidate(const thread_record& r, bool zip_found) {
  const token_analysis& a = r.analysis;
  if (a.zip_token >= 0) {
    const int c = a.zip_token - 1;
    if (c < 0) return -1;
    // A ZIP alone on its line: only its own state's code, on a later line.
    // Read from the tokens alone the ZIP's state is unknown (empty), and any
    // code may stand there.
    const char* zip_state = r.zip_cz.state_code;
    if (r.tokens[a.zip_token].line_first != 0 &&
        (c <= r.lines.lines[0].last || !zip_found ||
         (zip_state[0] != '\0' && !same_text(r.tokens[c].text, zip_state)))) {
      return -1;
    }
    return c;
  }
  // A state token that opens its line has no code before it on that line. Otherwise the code is
  // expected just before it: with the state token at 3, token 2 is the candidate.
  if (a.state_token >= 0) return r.tokens[a.state_token].line_first != 0 ? -1 : a.state_token - 1;
  return a.token_count - 1;
}

}  // namespace

int state_by_code(thread_record& r, bool zip_found) {
  if (r.analysis.token_count == 0) return 0;
  const int c = code_candidate(r, zip_found);
  if (c < 0) return 0;
  const char* word = r.tokens[c].text;
  char code[STATE_CODE_SIZE] = {};
  bool split = false;
  if (std::strlen(word) == 2) {
    copy_cut(code, sizeof code, word);
  } else if (std::strlen(word) == 1 && r.tokens[c].line_first == 0 && c > 0 && std::strlen(r.tokens[c - 1].text) == 1) {
    // Two single letters on one line are joined in reading order: "N" at token 4 and "Y" at token
    // 5 give "NY", with range 4 to 5 and score 90. The line_first test above keeps letters of
    // different lines apart.
    code[0] = r.tokens[c - 1].text[0];
    code[1] = word[0];
    split = true;
  } else {
    return 0;
  }
  if (!is_letter(code[0]) || !is_letter(code[1])) return 0;
  int key = -1;
  if (!state_of_code(r, zip_found, code, &key)) return 0;
  const int score = split ? 90 : 100;
  set_city_state(r, code, key, score, split ? c - 1 : c, c);
  // Of the three ways, only this one stores its score with the ZIP as well.
  r.zip_cz.state_score = score;
  return 1;
}

int state_from_zip_names(thread_record& r) {
  // Negative both when there is no ZIP token (-1) and when the ZIP is the first token, so nothing
  // stands before it.
  const int t = r.analysis.zip_token - 1;
  if (t < 0 || r.zip_cz.state_code[0] == '\0') return 0;
  char names[STATE_NAMES_SIZE];
  state_names(r.zip_cz.state_code, names, sizeof names);
  int best = 65;  // a name must score above this
  name_words_result best_range;
  // Walks the comma-separated names. The step over a name includes its comma, while after the last
  // name it lands on the terminator and ends the loop.
  for (const char* name = names; *name != '\0';) {
    const char* comma = std::strchr(name, ',');
    const std::size_t n = comma != nullptr ? static_cast<std::size_t>(comma - name) : std::strlen(name);
    char one[STATE_NAMES_SIZE] = {};
    std::memcpy(one, name, n);
    name_words_result got;
    const int score = name_words_score(r, one, "", t, t, false, false, &got);
    // Strictly greater, so 65 itself is not enough and of two equal names the earlier one stays.
    if (score > best) {
      best = score;
      best_range = got;
    }
    name += comma != nullptr ? n + 1 : n;
  }
  if (best_range.first < 0) return 0;
  set_city_state(r, r.zip_cz.state_code, r.zip_cz.state_key, best, best_range.first, best_range.last);
  return 1;
}

int state_by_name(thread_record& r, bool zip_found) {
  const token_analysis& a = r.analysis;
  int end = -1;
  if (zip_found) {
    end = a.zip_token - 1;
    if (end < 0 || r.tokens[end].line_last != 0) return 0;
  } else {
    end = (a.state_token >= 0 ? a.state_token : a.token_count) - 1;
  }
  if (end < 0) return 0;

  char text[STATE_NAMES_SIZE] = {};
  const char* best_code = "";
  int best = 0;
  int best_first = -1;
  for (int t = end; t >= line_start(r, end); --t) {
    // The longer text is built in a second buffer because the old text is appended behind the new
    // word; writing in place would destroy it before it was read.
    char grown[sizeof text];
    bounded_text writer(grown, sizeof grown);
    writer.append(r.tokens[t].text);
    if (text[0] != '\0') writer.push(' ');
    writer.append(text);
    if (writer.truncated()) break;  // longer than any state name
    std::memcpy(text, grown, sizeof text);
    int score = 0;
    int continuation = 0;
    const char* code = state_code_of(text, &score, &continuation);
    if (score == 0) break;
    // The bonus lets the ZIP's own state win over a somewhat better match: 90 becomes 105 and
    // beats another state's 100. The cap to 100 comes only when the score is stored, so it can't
    // blur this comparison.
    if (zip_found && code[0] != '\0' && same_text(code, r.zip_cz.state_code)) score += 15;
    // Each round adds a word on the left, so a tie goes to the longer name.
    if (score >= best) {
      best = score;
      best_code = code;
      best_first = t;
    }
    if (continuation == 0) break;
  }
  int key = -1;
  if (best == 0 || !state_of_code(r, zip_found, best_code, &key)) return 0;
  set_city_state(r, best_code, key, best < 100 ? best : 100, best_first, end);
  return 1;
}
