/*
 * Turns the outcome of one answered request into increments of a counter set; the coding level
 * picks one of three branches, and no count rises by more than one per call.
 */
#include "common/ps3553_counts.h"

namespace {

bool has(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

}  // namespace

void ps3553_count(ps3553_counts& set, char record_type, int coding_level, std::string_view flags, std::string_view elot,
                  bool ews_hit) {
  set.add(PS_CNT);
  if (coding_level >= 3) {
    set.add(PS_ZP4);
    set.add(PS_CRT);
    set.add(PS_ZP5);
    if (record_type == 'H') set.add(has(flags, 'D') ? PS_HDF : PS_HEX);
    if (record_type == 'R') set.add(has(flags, 'D') ? PS_RDF : PS_REX);
    if (has(flags, '.')) set.add(PS_LAX);
    if (!elot.empty() && elot != "D0000") set.add(PS_LOT);
    set.add(PS_DPV);
    if (has(flags, 'G')) set.add(PS_SLK);
    if (has(flags, 'H')) set.add(PS_RDI);
  } else if (coding_level >= 1) {
    set.add(PS_CRT);
    set.add(PS_ZP5);
  } else {
    // Level -1 comes here too: it has no ZIP to count but can still be an EWS hit.
    if (coding_level == 0) set.add(PS_ZP5);
    if (ews_hit) set.add(PS_EWS);
  }
}
