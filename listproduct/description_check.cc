/*
 * Judges whether an input list fits a file description by comparing a few numbers. read_extent
 * reduces the description to its largest position, its largest length and the position on its
 * "end" line; orvxValidOVD holds these against the caller's record length or field counts, and
 * answer hands back text and result together. Nothing is kept between calls.
 */
#include "listproduct/description_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/words.h"
#include "listproduct/caller_text.h"
#include "listproduct/list_analysis.h"
#include "platform/file.h"

namespace {

// Lines longer than this are read in pieces of this size.
constexpr int kLineChars = 1000;

struct description_extent {
  bool has_end = false;
  int end_position = 0;  // the record length, from the "end" line
  int max_position = 0;
  int max_length = 0;
};

// A word as a number; out-of-range values are held to the int range.
int word_number(const char* word) {
  // strtol gives 0 for a word that is no number. 99999999999 is held to 2147483647, where a plain
  // cast could turn it into a small or negative position.
  const long value = std::strtol(word, nullptr, 10);
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int>(value);
}

bool read_extent(const char* path, description_extent* extent) {
  std::FILE* file = path != nullptr ? platform::open_file(path, "rb") : nullptr;
  if (file == nullptr) return false;
  char line[kLineChars + 1];
  // The rest of an overlong line is read as a line of its own, so its second and third words count
  // as position and length too.
  while (std::fgets(line, sizeof line, file) != nullptr) {
    fcmn_word_list words;
    const int count = fcmn_words(line, words);
    if (count == 0) continue;
    // A missing word counts as 0, which can never raise a maximum.
    const int position = count > 1 ? word_number(words[1]) : 0;
    const int length = count > 2 ? word_number(words[2]) : 0;
    if (position > extent->max_position) extent->max_position = position;
    if (length > extent->max_length) extent->max_length = length;
    // The word must be exactly "end", in lower case; if several lines have it, the last one gives
    // the record length.
    if (std::strcmp(words[0], "end") == 0) {
      extent->has_end = true;
      extent->end_position = position;
    }
  }
  std::fclose(file);
  return true;
}

int32_t answer(char* out, int32_t result, const std::string& text) {
  if (out != nullptr) copy_bounded(out, text, ORVX_MESSAGE_SIZE - 1);
  return result;
}

}  // namespace

int32_t orvxValidOVD(const char* path, char* out, const int32_t* record_length, const int32_t* min_fields,
                     const int32_t* max_fields) {
  // A null pointer counts as 0, so a null record_length means a delimited list.
  const int32_t length = record_length != nullptr ? *record_length : 0;
  const int32_t minimum = min_fields != nullptr ? *min_fields : 0;
  const int32_t maximum = max_fields != nullptr ? *max_fields : 0;
  description_extent d;
  // decision: an unreadable description is incompatible, so no run starts on it
  if (!read_extent(path, &d)) return answer(out, 0, "INVALID: Cannot open file description " + caller_text(path));
  char text[ORVX_MESSAGE_SIZE];
  if (length == 0) {
    // One length above 0 on any line is enough to mark the description as fixed-field.
    if (d.max_length != 0) {
      return answer(out, 0,
                    "INVALID: Delimited-field address list incompatible\n"
                    "with the fixed-field file description selected.");
    }
    // With a largest position of 7, a minimum of 7 fields fits every record and a maximum of 6
    // fits none. A range of 5 to 9 passes with a warning, since some records may fall short.
    if (minimum >= d.max_position) return answer(out, 1, "");
    if (maximum < d.max_position) {
      std::snprintf(text, sizeof text,
                    "INVALID: Delimited-field list max fields per record %d\n"
                    "is less than file description max address field %d.",
                    maximum, d.max_position);
      return answer(out, 0, text);
    }
    std::snprintf(text, sizeof text,
                  "WARNING: Delimited-field list min fields per record %d\n"
                  "is less than file description max address field %d.",
                  minimum, d.max_position);
    return answer(out, 1, text);
  }
  // Without an "end" line there is no record length to compare with.
  if (!d.has_end) {
    return answer(out, 0,
                  "INVALID: Fixed-field address list incompatible\n"
                  "with the delimited-field file description selected.");
  }
  if (d.end_position == length) return answer(out, 1, "");
  std::snprintf(text, sizeof text,
                "INVALID: Fixed-field address list record length %d\n"
                "disagrees with file description record length %d.",
                length, d.end_position);
  return answer(out, 0, text);
}
