/*
 * Builds the standard lines of a street candidate and compares them with the lines stored for the
 * input. The last line, the delivery line and the change bits decide whether the address is at
 * least visibly perfect; the auxiliary lines, four more address bits and the Puerto Rico bits
 * decide whether it is perfect. The outcome is returned and also left in the record as an address
 * bit and the perfect mark.
 */
#include "matching/perfect_address.h"

#include <cstring>
#include <string>

#include "common/address_lines.h"
#include "matching/rel_score.h"
#include "matching/score_marks.h"
#include "matching/thread_record.h"

namespace {

constexpr int BIT_VISIBLY_PERFECT = 43;
constexpr int BIT_PERFECT = 44;
constexpr int BIT_PR_NO_URBANIZATION = 46;
constexpr int BIT_PR_URBANIZATION = 47;

// Stored line n, counted from 1; empty outside the stored lines.
const char* stored_line(const thread_record& r, int n) {
  return n >= 1 && n <= r.lines.text_count ? r.lines.texts[n - 1] : "";
}

// Compares only as many characters as the input line has, so an input that ends early agrees when
// the built line begins with it. An empty input line agrees with any candidate.
bool last_line_agrees(const thread_record& r, const candidate_address& a) {
  char line[kAddressLineSize];
  ams_line_lst(line, sizeof line, r.apz_cz.city_name, r.apz_cz.state_code, r.apz_cz.zip_code, a.zip4);
  const char* input = stored_line(r, r.lines.text_count);
  return std::strncmp(line, input, std::strlen(input)) == 0;
}

std::string delivery_text(const thread_record& r) {
  if (!pub28_kinds_present(r)) return stored_line(r, r.lines.text_count - 1);
  std::string text;
  const delivery_forms& f = r.analysis.forms;
  for (int t = f.street_first; t >= 0 && t <= f.street_last && t < r.analysis.token_count; ++t) {
    if (!text.empty()) text += ' ';
    text += r.tokens[t].text;
  }
  return text;
}

bool aux_lines_agree(const thread_record& r, const candidate_address& a, const address_line_area& area) {
  const int n = r.lines.text_count;
  if (n <= 2) return true;
  if (a.urbanization[0] != '\0') {
    if (std::strcmp(area.two, stored_line(r, n - 2)) != 0) return false;
    return area.three[0] == '\0' || n < 4 || std::strcmp(area.three, stored_line(r, n - 3)) == 0;
  }
  return area.two[0] == '\0' || std::strcmp(area.two, stored_line(r, n - 1)) == 0;
}

}  // namespace

int perfect_address(thread_record& r, const phy_candidate& c) {
  const candidate_address& a = c.a;
  const bool last_line = last_line_agrees(r, a);
  address_line_area area{};
  (void)ams_line_set(area, a.record_type, a.urbanization, a.shadow, a.firm, a.primary, a.predir, a.street, a.suffix,
                     a.postdir, a.unit, a.secondary, a.previous_secondary, r.words.pmb, r.apz_cz.state_code,
                     r.words.last_line_index, 0);
  const bool delivery = delivery_text(r) == area.one;
  const bool changed = any_address_flag_bit(r.address_flags, 32, 39);

  int result = ADDRESS_NOT_PERFECT;
  const bool pr_corroborated = r.common.puerto_rico == 0 ||
                               address_flag(r, a.urbanization[0] != '\0' ? BIT_PR_URBANIZATION : BIT_PR_NO_URBANIZATION);
  // A candidate that fails only on the auxiliary lines, bits 2, 4, 5 or 26, or the Puerto Rico bit
  // falls to the next branch, so bits 43 and 44 are not both set by one call.
  if (last_line && delivery && aux_lines_agree(r, a, area) && !changed && !address_flag(r, 2) &&
      !address_flag(r, 4) && !address_flag(r, 5) && !address_flag(r, 26) && pr_corroborated) {
    result = ADDRESS_PERFECT;
    address_flag_set(r, BIT_PERFECT);
  } else if (last_line && delivery && !changed) {
    result = ADDRESS_VISIBLY_PERFECT;
    address_flag_set(r, BIT_VISIBLY_PERFECT);
  }
  if (result != ADDRESS_NOT_PERFECT && r.apz_cz.unique_zip == 0) r.words.perfect = 1;
  return result;
}
