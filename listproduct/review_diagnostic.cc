// The result code field of a record corrected in the results review.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "listproduct/caller_text.h"
#include "listproduct/review_exports.h"

namespace {

constexpr int32_t kServiceRdi = 0x20;
constexpr int32_t kServiceLacs = 0x40;
constexpr int32_t kServiceElot = 0x10;
// The longest field this builds: category, six tags of at most a column
// each; the caller's buffer holds kReviewTextSize bytes.
constexpr std::size_t kDiagnosticChars = kReviewTextSize - 1;

// The text from its third character on ("" when shorter).
std::string_view from_third(std::string_view s) { return s.size() > 2 ? s.substr(2) : std::string_view(); }

// The LACSLink tag of a Q value, looked for from its third character on:
// the first row that applies.
const char* lacs_value(std::string_view q) {
  const std::string_view rest = from_third(q);
  if (rest.find('L') != std::string_view::npos) return "N00";
  if (rest.find('.') == std::string_view::npos) return nullptr;
  struct lacs_row {
    const char* digits;
    const char* value;
  };
  static constexpr lacs_row kRows[] = {{"92", "S92"}, {"01", "YA"}, {"00", "N00"}, {"13", "F"}, {"14", "Y14"}};
  for (const lacs_row& r : kRows) {
    if (rest.find(r.digits) != std::string_view::npos) return r.value;
  }
  return nullptr;
}

}  // namespace

int32_t orvxEnhanceDiagnostic(char* out, const int32_t* services, const char* dpv_flag, const char* dpv_flag2,
                              const char* m_value, const char* q_value, const char* f_value, const char* r_value,
                              const char* d_value, const char* elot_value) {
  if (out == nullptr) return 0;
  const int32_t svcs = services != nullptr ? *services : 0;
  const std::string q = caller_text(q_value);
  const std::string f = caller_text(f_value);
  const char* category = caller_text(dpv_flag).starts_with('Y')    ? "4av"
                         : caller_text(dpv_flag2).starts_with('Y') ? "6an"
                                                                  : "7aa";
  std::string field = std::string(category) + " M=" + caller_text(m_value) + " Q=" + q +
                      " F=" + (f.size() > 3 ? f.substr(3) : "") + " R=" + caller_text(r_value) +
                      " D=" + caller_text(d_value);
  if ((svcs & kServiceRdi) != 0 && from_third(q).find('H') != std::string_view::npos) field += " RDI";
  if (q.starts_with('H')) {
    if (from_third(q).find('G') != std::string_view::npos) {
      field += " S=A";
    } else if (from_third(q).find('D') != std::string_view::npos) {
      field += " S=00";
    }
  }
  if ((svcs & kServiceLacs) != 0) {
    if (const char* lacs = lacs_value(q)) field += std::string(" L=") + lacs;
  }
  if ((svcs & kServiceElot) != 0) {
    const std::string elot = caller_text(elot_value);
    field += " E=" + elot.substr(0, 5) + " C=" + (elot.size() > 5 ? elot.substr(5) : "");
  }
  copy_bounded(out, field, kDiagnosticChars);
  return 0;
}
