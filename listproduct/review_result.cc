/*
 * Turns a result code field into a result number from its first character and second word, and
 * turns counts indexed by those numbers into tab-separated lines of text.
 */
#include "listproduct/review_result.h"

#include <cstdio>

#include "matching/observation.h"

namespace {

// The second blank-separated word of the field.
std::string second_word(std::string_view field) {
  size_t start = field.find(' ');
  if (start == std::string_view::npos) return "";
  // A run of blanks separates like a single one, and a field with only blanks after its first word
  // gives "".
  start = field.find_first_not_of(' ', start);
  if (start == std::string_view::npos) return "";
  const size_t end = field.find(' ', start);
  return std::string(field.substr(start, end == std::string_view::npos ? end : end - start));
}

}  // namespace

int review_result(std::string_view field) {
  if (field.empty()) return kNotForReview;
  const std::string word = second_word(field);
  switch (field[0]) {
    case '0':
    case '1': return observation_code(word.c_str());
    case '2': return word == "SKIPPED" ? kResultSkipped : kResultNoDelivery;
    case '3': return word == "SKIPPED" ? kResultSkipped : kResultDpvInvalid;
    default: return kNotForReview;
  }
}

std::string review_summary(const std::array<int32_t, kReviewResults>& counts) {
  std::string summary;
  char line[96];
  for (int r = 0; r < kReviewResults; ++r) {
    if (counts[r] == 0) continue;
    // The last three numbers are named here because the observation numbers end at 44, so
    // observation_name is asked only for those.
    const char* name = r == kResultSkipped      ? "SKIPPED"
                       : r == kResultNoDelivery ? "NDEL"
                       : r == kResultDpvInvalid ? "DPV Invalid"
                                                : observation_name(r);
    std::snprintf(line, sizeof line, "%s\t%d\t%d\r\n", name, counts[r], r);
    summary += line;
  }
  return summary;
}
