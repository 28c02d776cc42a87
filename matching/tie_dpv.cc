// The DPV rule of the tie-break (":v"): of the close exact candidates, the
// only one whose delivery point DPV confirms wins.
#include <cctype>
#include <cstring>

#include "common/dpv_footnotes.h"
#include "matching/observation.h"
#include "matching/thread_record.h"
#include "matching/tie_rules.h"
#include "refdata/dpv_interface.h"

namespace {

constexpr std::uint8_t DPV_ENDS_RULE = 128;
// The one stop that leaves a candidate to the DPV rule: directionals not
// adjacent (K5).
constexpr std::uint8_t STOPS_BUT_K5 = static_cast<std::uint8_t>(~(1u << (STOP_BIT_K5 - 8 * STOP_BYTE)));

bool numeric_zip4(const char* zip4) {
  if (std::strlen(zip4) != 4) return false;
  for (const char* p = zip4; *p != '\0'; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

bool takes_part(const resolution_record& rr, int i, const match_candidate& c) {
  const considered_candidate& k = rr.candidates[i];
  return within(rr, i, 1) && exact(k) && (k.address_flags[STOP_BYTE] & STOPS_BUT_K5) == 0 && numeric_zip4(c.zip4);
}

std::uint8_t look_up(const thread_record& r, const match_candidate& c) {
  // The record type letter and its flag letter: 'D' for a default range.
  const char type[3] = {c.type_notes[0], flag(c.address_flags, BIT_DEFAULT_RANGE) ? 'D' : '\0', '\0'};
  return dpv_interface(type, c.carrier_route, c.zip, c.zip4, c.primary, c.unit, c.secondary,
                       observation_name(r.words.observation), r.words.pmb[0] != '\0',
                       flag(c.address_flags, BIT_UNIQUE_ZIP));
}

// 'Y', 'S', 'D', 'N' or a blank: the first character of the footnote text.
char confirmation(const match_candidate& c) {
  char footnotes[kDpvFootnoteSize];
  const char type = flag(c.address_flags, BIT_UNIQUE_ZIP) ? 'U' : c.type_notes[0];
  return dpv_footnotes(footnotes, sizeof footnotes, c.dpv_result, type, nullptr, nullptr)[0];
}

}  // namespace

char dpv_letter(thread_record& r, match_candidate& c) {
  if (c.dpv_result == kDpvNotComputed) c.dpv_result = look_up(r, c);
  return confirmation(c);
}

int tie_dpv(thread_record& r) {
  resolution_record& rr = r.candidates.resolution;
  int winner = -1;
  int confirmed = 0;
  bool partly = false;
  for (int i = 0; i < rr.considered; ++i) {
    match_candidate& c = listed(r, i);
    if (!takes_part(rr, i, c)) continue;
    const char letter = dpv_letter(r, c);
    rr.candidates[i].dpv_low = c.dpv_result & kDpvConfirmed;
    if (c.dpv_result == DPV_ENDS_RULE) return 0;
    if (letter == 'Y') {
      ++confirmed;
      winner = i;
    } else if (letter == 'S' || letter == 'D') {
      partly = true;
    }
  }
  if (confirmed != 1) return 0;
  // A partly confirmed rival keeps a street, or any candidate beside an
  // alternate highrise with a derived number, from winning.
  if (partly && (rr.candidates[winner].record_type == 'S' || rr.alternate_highrise_derived > 0)) return 0;
  return tie_promote(r, winner, ":v");
}
