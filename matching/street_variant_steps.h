// The steps that the street-name variants (street_variants.h) share: one
// variant's edit of the readings with its search, and the edits of the
// street name within its 28 characters.
//
// Thread-safety: the calling thread's record only.
#pragma once

#include <cstdint>

#include "matching/thread_record.h"

// One variant's edit of the readings. The variant rewrites street() (and
// the first unit reading through drop_unit) and searches; when the edit
// ends, chosen_street is put back from its saved copy and, when a unit was
// dropped, the first unit reading from its saved copy and the has-unit
// flag to what it was.
class reading_edit {
 public:
  explicit reading_edit(thread_record& r) : r_(r), has_unit_(r.search.street.has_unit) {}
  ~reading_edit();
  reading_edit(const reading_edit&) = delete;
  reading_edit& operator=(const reading_edit&) = delete;

  street_reading& street() { return r_.parse.chosen_street; }

  // Drops the first unit of the first unit reading: slot 1 moves into
  // slot 0 and the slot count falls by one; with no slot left the address
  // has no unit for this search (has-unit flag cleared).
  // REQUIRES: r.parse.unit_count >= 1 and that reading has a slot.
  void drop_unit();

  // Looks the current reading up by name as written, never by sound, and
  // makes candidates of the rows with match method `method`; filter
  // restricts the rows to the reading's suffix and directionals.
  // Pub28ExecuteSearch's result: 1 when a candidate was kept.
  int search(int method, bool filter);

 private:
  thread_record& r_;
  std::uint8_t has_unit_;
  bool unit_dropped_ = false;
};

// The reading's street name and its tokens are usable.
inline bool has_street_name(const thread_record& r) {
  const street_reading& s = r.parse.chosen_street;
  return s.name[0] != '\0' && s.name_first >= 0 && s.name_first <= s.name_last &&
         s.name_last < r.analysis.token_count;
}

inline void clear_predir(street_reading& s) {
  s.predir_token = -1;
  s.predir[0] = '\0';
}
inline void clear_suffix(street_reading& s) {
  s.suffix_token = -1;
  s.suffix[0] = '\0';
}
inline void clear_postdir(street_reading& s) {
  s.postdir_token = -1;
  s.postdir[0] = '\0';
}

// The first unit reading of the address when it has a unit, else null.
const unit_reading* first_unit(const thread_record& r);

// Appends word to the street name without a blank (joined) or after one;
// false, with the name unchanged, when the name would exceed 28
// characters or the word is empty.
bool name_append_joined(street_reading& s, const char* word);
bool name_append_word(street_reading& s, const char* word);

// Sets the name to the texts of its tokens name_first..name_last joined by
// single blanks, with token `replaced` written as `word`; false, with the
// name unchanged, when that exceeds 28 characters.
bool name_with_full_suffix(const thread_record& r, street_reading& s, int replaced, const char* word);

// The full word of a standard suffix (AVE gives AVENUE), or the suffix
// itself when it has none.
const char* suffix_word(const char* suffix);

// Splits a direction off the end of a grid word: N, S, E or W after a
// digit, or NE, NW, SE or SW after a digit ("1200N" gives 1200 and N).
// False, with the outputs untouched, when the text ends otherwise.
bool split_trailing_direction(const char* text, char (&number)[TOKEN_TEXT_SIZE],
                              char (&direction)[DIRECTIONAL_SIZE]);

// The other form of a suffix's full word that is also written in the
// plural or singular (FOREST gives FORESTS, HEIGHTS gives HEIGHT), or
// null.
const char* plural_variant(const char* word);
