/*
 * Builds the footnote text with a chain of conditions in which the first match wins. The order
 * counts because the conditions overlap: a byte of 64 or one with (v & 7) == 4 also has (v & 3) ==
 * 0, so the general not-confirmed branch must come after them. The military variant settles the
 * type letter and passes the rest on.
 */
#include "common/dpv_footnotes.h"

#include <string_view>

#include "common/bounded_text.h"

namespace {

bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

}  // namespace

char* dpv_footnotes(char* out, std::size_t out_size, std::uint8_t v, char t, char* vacant,
                    char* no_stat) noexcept {
  // Set before the chain, so that branches which do not touch them leave blanks.
  if (vacant != nullptr) *vacant = ' ';
  if (no_stat != nullptr) *no_stat = ' ';
  bounded_text text(out, out_size);
  const bool unconfirmed_type = t == 'G' || t == 'M' || t == 'U';

  if (((v & 3) == 3 || v == 64) && unconfirmed_type) {
    text.append(t == 'G' ? "Y  AAG1" : t == 'M' ? "Y  AAF1" : "Y  AAU1");
  } else if (v == 64) {
    text.append("   AA");
  } else if ((v & 7) == 4) {
    text.append(v == 20 || v == 52 ? "   A1M1" : v == 36 ? "   A1P1" : "   A1");
  } else if ((v & 3) == 0) {
    text.append("N NAA");
    text.append((v & 32) != 0 ? "P1" : (v & 16) != 0 ? "M3" : is_one_of(t, "PRp") ? "P3" : "M3");
  } else {
    const char confirmation = (v & 3) == 3 ? 'Y' : (v & 2) != 0 ? 'S' : 'D';
    text.push(confirmation);
    text.push((v & 4) != 0 ? 'Y' : unconfirmed_type ? ' ' : 'N');
    text.append(" AA");
    text.append(confirmation == 'Y' ? "BB" : confirmation == 'S' ? "CC" : "N1");
    if ((v & 4) != 0) text.append((v & 8) != 0 ? "RR" : "R1");
    if (vacant != nullptr) *vacant = (v & 64) != 0 ? 'Y' : 'N';
    if (no_stat != nullptr) *no_stat = (v & 32) != 0 ? 'Y' : 'N';
  }
  return out;
}

char* dpv_footnotes_mil(char* out, std::size_t out_size, char* vacant, char* no_stat, int unique_zip, char t,
                        const char* state, std::uint8_t v) noexcept {
  const std::string_view st = state == nullptr ? std::string_view() : state;
  char type = t;
  // Tested first, so a unique ZIP gives 'U' even for a street record in "AE".
  if (unique_zip != 0) {
    type = 'U';
  } else if (t == 'S' && (st == "AA" || st == "AE" || st == "AP")) {
    type = 'M';
  }
  return dpv_footnotes(out, out_size, v, type, vacant, no_stat);
}
