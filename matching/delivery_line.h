// The delivery-line driver: from the tokens of an address to its searches.
//
// match_delivery_line resolves the last line, finds the delivery line,
// stops the addresses that have none (with the observation that says why,
// and no search), reads the delivery lines (tokenize_line) and runs the
// searches (engine_stages.h). Works on the record it is given, the calling
// thread's.
#pragma once

struct thread_record;

// Matches the delivery line. `name_line` is the request's name line (null
// or empty when there is none). Returns 1 when the address may be a
// swapped one: the name line is not empty, and either no delivery-line
// element was found (<PHY_NO_PRIMARY>), or the searches ran and chose no
// candidate for a street ('S') or highrise ('H') delivery line; else 0.
int match_delivery_line(thread_record& r, const char* name_line);

// 1 when the token line that begins at token `first` is a landmark line (a
// delivery line without a leading number, landmark_lines.cc).
int landmark_line(const thread_record& r, int first);

// One landmark line: its first words (empty: any), and whether the token
// after the first word must be of number kind 1.
struct landmark_row {
  bool puerto_rico;  // true: Puerto Rico only; false: elsewhere only
  const char* words[4];
  bool next_digits;
};
constexpr int LANDMARK_ROWS = 12;
extern const landmark_row landmark_rows[LANDMARK_ROWS];
