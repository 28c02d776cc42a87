// The result number of a coded list record for the results review, and the
// review's summary of counts per result.
//
// Result numbers (0 to 47), from the result code field (its first character
// the category digit, its second blank-separated word a result name):
//   | category | result                                                    |
//   |----------|-----------------------------------------------------------|
//   | 0, 1     | the observation number of the second word (0 to 44); a    |
//   |          | name outside the table gives 45, counted as skipped       |
//   | 2        | 45 "SKIPPED" when the second word is SKIPPED, else 46     |
//   |          | "NDEL"                                                    |
//   | 3        | 45 "SKIPPED" when the second word is SKIPPED, else 47     |
//   |          | "DPV Invalid"                                             |
//   | other    | not for review (-1)                                       |
//
// Pure functions; any thread may call them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kReviewResults = 48;
constexpr int kResultSkipped = 45;
constexpr int kResultNoDelivery = 46;
constexpr int kResultDpvInvalid = 47;
constexpr int kNotForReview = -1;

// The result number of a result code field, or kNotForReview.
int review_result(std::string_view result_code);

// The summary: "%s\t%d\t%d\r\n" (name, count, number) for each result with a
// non-zero count, in increasing order, 45 to 47 named SKIPPED, NDEL and
// DPV Invalid.
std::string review_summary(const std::array<int32_t, kReviewResults>& counts);
