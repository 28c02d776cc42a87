// The word lists of personal name parsing (dup_name_words.cc).
#pragma once

#include <span>

// Titles that may begin a name.
extern const std::span<const char* const> dup_title_words;
// Words that may end a name after the last name.
struct dup_suffix_row {
  const char* word;
  bool kept;  // true: the name's suffix; false: dropped
};
extern const std::span<const dup_suffix_row> dup_suffix_words;
// Words that join the word after them into one last name (VAN DYKE).
extern const std::span<const char* const> dup_particle_words;
