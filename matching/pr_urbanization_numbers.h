// The numbers that may end a Puerto Rico urbanization name although they
// are not small (pr_urbanization_numbers.cc).
#pragma once

struct pr_urbanization_number {
  const char* city;    // the city of the work record
  const char* before;  // the word before the number
  const char* number;  // the number as written
};

constexpr int PR_URBANIZATION_NUMBERS = 6;
extern const pr_urbanization_number pr_urbanization_numbers[PR_URBANIZATION_NUMBERS];
