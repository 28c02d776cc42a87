/*
 * Turns a LACSLink status into its reply texts. One constant table holds the statuses, and a
 * single search through it serves both text lookups and the known test, so a new status needs only
 * a new row.
 */
#include "server/lacs_codes.h"

namespace {

struct lacs_texts {
  int status;
  const char* return_code;
  const char* burst_tag;
};

// Status 0 is known and quiet: every address without a LACSLink case has it.
constexpr lacs_texts kTexts[] = {
    {0, "", ""},        {1, "00", "L=N00"}, {2, "14", "L=Y14"}, {3, "01", "L=YA"},
    {4, "92", "L=S92"}, {6, "13", "L=F"},   {7, "", ""},        {8, "", ""},
};

// Statuses 5 and 7 both end in empty texts, but only 5 gives null here and so counts as unknown.
const lacs_texts* texts_of(int status) noexcept {
  for (const lacs_texts& t : kTexts) {
    if (t.status == status) return &t;
  }
  return nullptr;
}

}  // namespace

const char* lacs_return_code(int status) noexcept {
  const lacs_texts* t = texts_of(status);
  return t != nullptr ? t->return_code : "";
}

const char* lacs_burst_tag(int status) noexcept {
  const lacs_texts* t = texts_of(status);
  return t != nullptr ? t->burst_tag : "";
}

bool lacs_status_known(int status) noexcept { return texts_of(status) != nullptr; }
