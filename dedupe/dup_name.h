// Personal names of a coded list as duplicate detection reads them: the
// cleaned name text and its parts (first, middle and last name, suffix).
//
// Thread-safety: no state; any thread may call these functions.
#pragma once

#include <string>

// Longest name that parse_name parses, and longest parts it gives.
constexpr std::size_t DUP_NAME_MAX = 127;
constexpr std::size_t DUP_FIRST_MAX = 15;   // first and middle name
constexpr std::size_t DUP_LAST_MAX = 20;    // a last name of one word
constexpr std::size_t DUP_JOINED_LAST_MAX = 23;  // a particle joined to the last name

// In place: trims and squeezes white space and upper-cases the text; then
// keeps letters, drops hyphens, turns '&' and every other byte into a
// blank, and squeezes the blanks again (none left at either end).
void clean_name(std::string& text);

// The parts of a parsed name; an empty text is an absent part.
struct dup_name_parts {
  std::string first;
  std::string middle;
  std::string last;
  std::string suffix;  // JR, SR, II, III or IV
  int firm_words = 0;  // name words in the firm word table, as a word or an abbreviation
};

// Parses a name (changed in place into the cleaned text without a leading
// "THE "). Returns 0 with *parts filled, or -1 when the name is not parsed:
// empty or longer than DUP_NAME_MAX, no word left after "FAMILY", titles
// and suffixes, or a part longer than its limit. The firm word count is set
// whenever the words were counted, parsed or not; the other parts are
// empty after -1.
int parse_name(std::string& name, dup_name_parts* parts);
