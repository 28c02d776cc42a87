/*
 * Lets a street-name variant change the record's live readings, search them and leave them as they
 * were. A reading_edit is made first, the name helpers or drop_unit rewrite the readings, search
 * looks them up, and the destructor copies the saved readings back, even when a helper refused and
 * no search ran. The name helpers measure before they write, so a refusal leaves the name whole.
 */
#include "matching/street_variant_steps.h"

#include <cstring>

#include "common/pub28_words.h"
#include "matching/record_text.h"
#include "matching/street_searches.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool fits_name(std::size_t length) { return length <= STREET_NAME_MAX; }

}  // namespace

// Relies on the saved copies still holding the readings from before the edit; the has-unit flag
// returns to the value the constructor took.
reading_edit::~reading_edit() {
  street_reading_copy(r_.parse.chosen_street, r_.parse.chosen_saved);
  if (!unit_dropped_) return;
  unit_reading_copy(r_.parse.unit_readings[0], r_.parse.unit_saved[0]);
  r_.search.street.has_unit = has_unit_;
}

void reading_edit::drop_unit() {
  unit_reading& u = r_.parse.unit_readings[0];
  unit_dropped_ = true;
  u.designator[0] = u.designator[1];
  u.number_first[0] = u.number_first[1];
  u.number_last[0] = u.number_last[1];
  std::memcpy(u.designator_text[0], u.designator_text[1], sizeof u.designator_text[0]);
  std::memcpy(u.number[0], u.number[1], sizeof u.number[0]);
  u.designator[1] = u.number_first[1] = u.number_last[1] = -1;
  u.designator_text[1][0] = '\0';
  u.number[1][0] = '\0';
  if (u.slots > 0) --u.slots;
  // With two slots filled, the second unit is now the first and the flag stays set.
  if (u.slots == 0) r_.search.street.has_unit = 0;
}

int reading_edit::search(int method, bool filter) {
  street_lookup_mode mode;
  mode.filter = filter;
  mode.no_fallback = true;
  return Pub28ExecuteSearch(r_, method, mode, urbanization_condition{}, nullptr);
}

// The pointer shows the live reading, so text taken through it must be copied out before drop_unit
// overwrites slot 0.
const unit_reading* first_unit(const thread_record& r) {
  if (r.parse.unit_count == 0 || r.parse.unit_readings[0].slots == 0) return nullptr;
  return &r.parse.unit_readings[0];
}

bool name_append_joined(street_reading& s, const char* word) {
  const std::size_t n = std::strlen(s.name);
  const std::size_t w = std::strlen(word);
  if (w == 0 || !fits_name(n + w)) return false;
  std::memcpy(s.name + n, word, w + 1);
  return true;
}

bool name_append_word(street_reading& s, const char* word) {
  const std::size_t n = std::strlen(s.name);
  const std::size_t w = std::strlen(word);
  if (w == 0 || !fits_name(n + 1 + w)) return false;
  s.name[n] = ' ';
  std::memcpy(s.name + n + 1, word, w + 1);
  return true;
}

bool name_with_full_suffix(const thread_record& r, street_reading& s, int replaced, const char* word) {
  if (s.name_first < 0 || s.name_last >= r.analysis.token_count) return false;
  const auto text = [&](int t) { return t == replaced ? word : r.tokens[t].text; };
  std::size_t length = 0;
  // Each token after the first adds a blank: MT VERNON with MOUNT gives 5 + 1 + 6 = 12.
  for (int t = s.name_first; t <= s.name_last; ++t) length += std::strlen(text(t)) + (t > s.name_first ? 1 : 0);
  if (!fits_name(length)) return false;
  char* out = s.name;
  for (int t = s.name_first; t <= s.name_last; ++t) {
    if (t > s.name_first) *out++ = ' ';
    const std::size_t n = std::strlen(text(t));
    std::memcpy(out, text(t), n);
    out += n;
  }
  *out = '\0';
  return true;
}

// The fallback is the caller's own pointer, so a word got from a reading's suffix must be copied
// before clear_suffix empties it.
const char* suffix_word(const char* suffix) {
  const char* word = ams_suffix_word(suffix);
  return word != nullptr ? word : suffix;
}

bool split_trailing_direction(const char* text, char (&number)[TOKEN_TEXT_SIZE],
                              char (&direction)[DIRECTIONAL_SIZE]) {
  const std::size_t n = std::strlen(text);
  std::size_t letters = 0;
  // In 300SW the W follows a letter, so this test fails and the pair test takes SW, leaving 300.
  if (n >= 2 && std::strchr("NSEW", text[n - 1]) != nullptr && is_digit(text[n - 2])) {
    letters = 1;
  } else if (n >= 3 && (text[n - 2] == 'N' || text[n - 2] == 'S') && (text[n - 1] == 'E' || text[n - 1] == 'W') &&
             is_digit(text[n - 3])) {
    letters = 2;
  } else {
    return false;
  }
  std::memcpy(number, text, n - letters);
  number[n - letters] = '\0';
  copy_cut(direction, sizeof direction, text + n - letters);
  return true;
}
