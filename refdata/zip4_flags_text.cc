/*
 * Compares an entry's number with the candidate's and turns an evaluated entry into its flags
 * letters; the comparison's outcome can reach the text as the "modified" argument.
 */
#include "refdata/zip4_flags_text.h"

#include <cstring>

#include "common/bounded_text.h"

bool zip4_numbers_differ(std::string_view entry, std::string_view candidate, bool puerto_rico) {
  if (!puerto_rico) return entry != candidate;
  if (candidate.empty()) return false;
  int hyphen_steps = 0;
  std::size_t i = 0, j = 0;
  while (i < entry.size() && j < candidate.size()) {
    const char a = entry[i], b = candidate[j];
    if (a == b) {
      ++i;
      ++j;
    } else if (a != '-' && b != '-') {
      return true;
    } else {
      ++hyphen_steps;
      i += a == '-' ? 2 : 1;
      j += b == '-' ? 2 : 1;
    }
  }
  // One hyphen step is tolerated, two are not: 1-2-3 against 123 steps at the first '-' (to 3 and
  // 2), again at the second, and so differs.
  return hyphen_steps >= 2;
}

void zip4_flags_text(const zip4_entry_result& r, bool modified, char* out, std::size_t size) {
  bounded_text text(out, size);
  const uint16_t f = r.flags;
  if (r.non_delivery || r.ambiguous) {
    // Ambiguity wins when both flags are set. Zip4Lookup searches the finished text for "USX" to
    // return -1, so the spelling must stay in step with it.
    text.append(r.ambiguous ? "USX" : "ND2");
    if ((f & kZip4CodeFirm) != 0) text.push('F');
    if ((f & kZip4CodeBldg) != 0) text.push('B');
    return;
  }
  if (modified) text.push('M');
  if (r.chosen && r.hit.city_key >= 0) text.push('+');
  if ((f & kZip4CodeAltr) != 0) text.push('@');
  if ((f & kZip4NotAllDigits) != 0) text.push('A');
  if ((f & kZip4DefaultHit) != 0) {
    text.push('D');
  } else if ((f & kZip4NumberGiven) != 0) {
    text.push('U');
  }
  if ((f & kZip4MarkedL) != 0) text.push('L');
  if (r.chosen && std::strcmp(r.hit.addon, "NDEL") == 0) text.push('N');
  if ((f & kZip4CodeBldg) != 0) text.push('B');
  if ((f & kZip4CodeFirm) != 0) text.push('F');
}
