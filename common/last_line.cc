/*
 * Splits a last line from its end backward: the last word is tried as the ZIP part, the word
 * before it becomes the state and the rest is joined into the city. The outputs are emptied first
 * and the ZIP is filled before the state is checked, so a failed state check has to clear it
 * again.
 */
#include "common/last_line.h"

#include <cstring>
#include <string>

#include "common/text.h"
#include "common/words.h"

namespace {

bool all_digits(const char* text, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

}  // namespace

bool read_zip_part(const char* word, char (&zip)[AMS_ZIP_SIZE], char (&zip4)[AMS_ZIP4_SIZE]) {
  const std::size_t len = std::strlen(word);
  if (len == 5 && all_digits(word, 5)) {
    std::memcpy(zip, word, 5);
    zip[5] = '\0';
    zip4[0] = '\0';
    return true;
  }
  if (len == 9 && all_digits(word, 9)) {
    std::memcpy(zip, word, 5);
    zip[5] = '\0';
    std::memcpy(zip4, word + 5, 4);
    zip4[4] = '\0';
    return true;
  }
  // The length is tested first, so word[5] and the four characters from word + 6 lie inside the
  // word.
  if (len == 10 && word[5] == '-' && all_digits(word, 5) && all_digits(word + 6, 4)) {
    std::memcpy(zip, word, 5);
    zip[5] = '\0';
    std::memcpy(zip4, word + 6, 4);
    zip4[4] = '\0';
    return true;
  }
  return false;
}

int ams_parse_last(const char* line, char* city, std::size_t city_size, char (&state)[AMS_STATE_SIZE],
                   char (&zip)[AMS_ZIP_SIZE], char (&zip4)[AMS_ZIP4_SIZE]) {
  if (city_size > 0) city[0] = '\0';
  state[0] = zip[0] = zip4[0] = '\0';
  if (line == nullptr) return 0;
  // Fixed-field lists pad the line with blanks: they are no word.
  std::string text(line);
  text.resize(static_cast<std::size_t>(fcmn_rtrim(text.data())));
  fcmn_word_list words;
  const int count = fcmn_words(text.c_str(), words);
  if (count == 0 || words[count - 1][0] == '-') return 0;

  int state_index = count - 1;
  // "NEW YORK NY 10001" has 4 words: the index drops from 3 to 2, leaving words 0 and 1 for the
  // city.
  if (read_zip_part(words[count - 1], zip, zip4)) --state_index;
  if (state_index < 1 || std::strlen(words[state_index]) != 2) {
    zip[0] = zip4[0] = '\0';
    return 0;
  }
  // The third byte is the word's NUL.
  std::memcpy(state, words[state_index], 3);
  std::string joined;
  for (int i = 0; i < state_index; ++i) {
    if (i > 0) joined += ' ';
    joined += words[i];
  }
  if (city_size > 0) {
    const std::size_t n = joined.size() < city_size - 1 ? joined.size() : city_size - 1;
    std::memcpy(city, joined.data(), n);
    city[n] = '\0';
  }
  return 1;
}
