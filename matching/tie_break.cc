// The tie-break driver and the rules that look at one difference between
// the close candidates: unique ZIP, perfect address, deliverability,
// orthographic, ZIP and city changes, directionals and aliases.
#include "matching/tie_break.h"

#include <cstring>

#include "matching/rel_score.h"
#include "matching/resolve_status.h"
#include "matching/thread_record.h"
#include "matching/tie_rules.h"

namespace {

constexpr int BIT_VISIBLY_PERFECT = 43;
constexpr int BIT_PERFECT = 44;
constexpr const char* MATCH_METHOD_PNO_SHIFT = "22";  // PNO_SHIFT_EXACT
constexpr int CLASS_NONPOSTAL_WITHOUT_ZIP = 11;
constexpr int CLASS_ZIP_AND_CITY_DIFFER = 23;
constexpr int CLASS_ZIP_CITY_IN_NONPOSTAL = 25;

// An earlier promotion raised the first above the others and tagged it.
// Of two candidates only the tag is read: there is no third REL to
// compare with.
bool already_decided(const resolution_record& rr) {
  const considered_candidate& first = rr.candidates[0];
  if (rr.considered >= 3 && first.rel <= rr.candidates[2].rel) return false;
  return std::strchr(first.notes, ':') != nullptr;
}

bool box_route_or_military(char type) { return type == 'P' || type == 'R' || type == 'M'; }

// The single exact clean candidate within one REL of the best deliverable
// REL.
int tie_deliverable(thread_record& r) {
  const int best = r.candidates.counters.best_deliverable_rel;
  const int i = only_considered(r.candidates.resolution, [&](const considered_candidate& k, int) {
    return k.rel + 1 >= best && exact_clean(k);
  });
  return i < 0 ? 0 : tie_promote(r, i, ":d");
}

int tie_orthographic(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  if (rr.orthographic_change != rr.considered - 1) return 0;
  for (int i = 0; i < rr.considered; ++i) {
    if (candidate_deliverable(listed(r, i)) && box_route_or_military(rr.candidates[i].record_type)) return 0;
    if (within(rr, i, 2) && delivery_changes(rr.candidates[i]) != delivery_changes(rr.candidates[0])) return 0;
  }
  const int i = only_considered(rr, [&](const considered_candidate& k, int j) {
    return within(rr, j, 2) && !flag(k, BIT_ORTHOGRAPHIC) && clean(k);
  });
  return i < 0 ? 0 : tie_promote(r, i, ":o");
}

// The only exact clean candidate within `margin` of the first without the
// change `bit`, when all others have it.
int without_change(thread_record& r, int bit, int margin, const char* tag) {
  const resolution_record& rr = r.candidates.resolution;
  const int i = only_considered(rr, [&](const considered_candidate& k, int j) {
    return within(rr, j, margin) && exact_clean(k) && !flag(k, bit);
  });
  return i < 0 ? 0 : tie_promote(r, i, tag);
}

int tie_zip_change(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  if (rr.zip_change != rr.considered - 1) return 0;
  const int lastline_class = r.lastline.lastline_class;
  const bool wide = pub28_kinds_present(r) || lastline_class == CLASS_ZIP_AND_CITY_DIFFER ||
                    lastline_class == CLASS_ZIP_CITY_IN_NONPOSTAL;
  return without_change(r, BIT_ZIP_CHANGE, wide ? 2 : 1, ":z");
}

int tie_city_change(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  if (rr.city_change != rr.considered - 1) return 0;
  return without_change(r, BIT_CITY_CHANGE, pub28_kinds_present(r) ? 2 : 1, ":c");
}

int directional_rank(const considered_candidate& k) {
  if (flag(k, BIT_DIR_CHANGE)) return 5;
  if (!flag(k, BIT_DIR_SUFFIX_MISSING)) return 9;
  return flag(k, BIT_DIR_SHIFT) ? 8 : 5;
}

// Some candidates have their directionals apart from the street name: of
// the close exact clean ones without a suffix change, a later one must
// outrank the one taken, else the rule fails.
int tie_directionals(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  if (rr.directionals_not_adjacent == 0 || rr.directionals_not_adjacent == rr.considered) return 0;
  int taken = -1;
  int taken_rank = 0;
  for (int i = 0; i < rr.considered; ++i) {
    const considered_candidate& k = rr.candidates[i];
    if (!within(rr, i, 1) || !exact_clean(k) || flag(k, BIT_SUFFIX_CHANGE)) continue;
    const int rank = directional_rank(k);
    if (taken >= 0 && rank <= taken_rank) return 0;
    taken = i;
    taken_rank = rank;
  }
  return taken < 0 ? 0 : tie_promote(r, taken, ":k");
}

// Among the close exact clean candidates that are not aliases, the first
// wins unless another of the same DPV standing ties with it; one with a DPV
// code displaces one without.
int tie_alias(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  if (rr.alias == 0) return 0;
  int taken = -1;
  bool tied = false;
  for (int i = 0; i < rr.considered; ++i) {
    const considered_candidate& k = rr.candidates[i];
    if (!within(rr, i, 1) || !exact_clean(k) || flag(k, BIT_ALIAS)) continue;
    const bool confirmed = k.dpv_low != 0;
    const bool taken_confirmed = taken >= 0 && rr.candidates[taken].dpv_low != 0;
    if (taken < 0 || (confirmed && !taken_confirmed)) {
      taken = i;
      tied = false;
    } else if (confirmed == taken_confirmed) {
      tied = true;
    }
  }
  return taken < 0 || tied ? 0 : tie_promote(r, taken, ":a");
}

bool changes_street(const considered_candidate& k) {
  return delivery_changes(k) != 0 || flag(k, BIT_ORTHOGRAPHIC);
}

bool other_street(const match_candidate& a, const match_candidate& b) {
  return std::strcmp(a.zip, b.zip) != 0 || std::strcmp(a.street, b.street) != 0 ||
         std::strcmp(a.predir, b.predir) != 0 || std::strcmp(a.suffix, b.suffix) != 0 ||
         std::strcmp(a.postdir, b.postdir) != 0;
}

// Whether the first candidate, which changes the street as written, has a
// rival of another street that reads the input as well: one stopped only
// for changing it twice, within 1 REL; or, when the first moves the ZIP,
// any close one in the written ZIP. The DPV, gap and name rules then pick
// no winner: a delivery point or a small gap does not tell which reading
// the input meant (1321 RDIGE RD beside RIDGE DR; 1540 MAPLE moved away
// from the written ZIP's MAPLE CIR SE).
bool contested(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  const considered_candidate& first = rr.candidates[0];
  if (!changes_street(first)) return false;
  for (int i = 1; i < rr.considered; ++i) {
    const considered_candidate& k = rr.candidates[i];
    if (!other_street(listed(r, 0), listed(r, i))) continue;
    if (within(rr, i, 1) && flag(k, STOP_BIT_K9)) return true;
    if (flag(first, BIT_ZIP_CHANGE) && !flag(k, BIT_ZIP_CHANGE) && exact(k)) return true;
  }
  return false;
}

// The rules for two or more deliverable candidates, in their order; each
// checks its own condition.
constexpr int (*kChangeRules[])(thread_record&) = {
    &tie_orthographic, &tie_zip_change, &tie_directionals, &tie_city_change, &tie_alias,
};

bool first_two_equal(const resolution_record& rr) {
  const considered_candidate& a = rr.candidates[0];
  const considered_candidate& b = rr.candidates[1];
  return exact_clean(a) && exact_clean(b) && a.rel == b.rel;
}

int deliverable_rules(thread_record& r) {
  for (const auto rule : kChangeRules) {
    if (rule(r) == 1) return 1;
  }
  const resolution_record& rr = r.candidates.resolution;
  if (contested(r)) return 0;
  if (rr.several_routes == 0 && tie_dpv(r) == 1) return 1;
  if (rr.directionals_not_adjacent == 0 && tie_gap(r) == 1) return 1;
  if (rr.alternate_highrise == 0 && rr.alias == 0 && tie_name(r) == 1) return 1;
  return first_two_equal(rr) ? tie_equal_rel(r) : 0;
}

// No winner: a tie of two found (or not-found) candidates is named.
void tie_observation(thread_record& r) {
  resolution_record& rr = r.candidates.resolution;
  const auto settled = [](const considered_candidate& k) {
    return exact(k) || flag(k, BIT_NSN) || flag(k, BIT_USX);
  };
  if (!settled(rr.candidates[0]) || !settled(rr.candidates[1])) return;
  const bool k5 = rr.directionals_not_adjacent > 0;
  const int code = rr.candidates[0].rel == rr.candidates[1].rel ? (k5 ? OBS_K5_TIED : OBS_TIED)
                                                                : (k5 ? OBS_K5_CLOSE_TIE : OBS_CLOSE_TIE);
  r.words.observation = static_cast<std::uint8_t>(code);
  rr.outcome = -1;
}

}  // namespace

int tie_unique_zip(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  const auto unique = [](const considered_candidate& k, int) { return exact(k) && flag(k, BIT_UNIQUE_ZIP); };
  int i = only_considered(rr, unique);
  if (i < 0) {
    i = only_considered(rr, [&](const considered_candidate& k, int j) {
      return unique(k, j) && std::strcmp(listed(r, j).carrier_route, "C000") != 0;
    });
  }
  return i < 0 ? 0 : tie_promote(r, i, ":q");
}

int tie_perfect(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  if (r.lastline.lastline_class == CLASS_NONPOSTAL_WITHOUT_ZIP) return 0;
  for (int i = 0; i < rr.considered; ++i) {
    if (flag(rr.candidates[i], BIT_PERFECT)) return tie_promote(r, i, ":s");
  }
  for (int i = 0; i < rr.considered; ++i) {
    if (std::strcmp(listed(r, i).match_method, MATCH_METHOD_PNO_SHIFT) == 0) return 0;
  }
  for (int i = 0; i < rr.considered; ++i) {
    if (flag(rr.candidates[i], BIT_VISIBLY_PERFECT)) return tie_promote(r, i, ":p");
  }
  return 0;
}

bool street_sibling_contests(thread_record& r, const match_candidate& chosen) {
  // Decision: a sibling counts down to 8 REL below the chosen one: a left-out directional or a
  // stop for two changes costs a sibling 5 (1830 PINE: PINE AVE 98, E PINE RD 93), a written
  // directional it contradicts 8 beside a ZIP move (1219 W RIVER ST: W RIVER DR 92, E RIVER ST 84).
  // One stopped for that directional (K5) counts down to 20 below: long forms cost it 12 more
  // (1456 EAST PINE ROAD: E PINE LN 92, W PINE RD 75).
  constexpr int kSiblingMargin = 8;
  constexpr int kStoppedSiblingMargin = 20;
  const auto street_type = [](const match_candidate& c) { return c.type_notes[0] == 'S' || c.type_notes[0] == 'H'; };
  const auto holds_number = [](const match_candidate& c) {
    return address_flag_bit(c.address_flags, BIT_EXACT) && !address_flag_bit(c.address_flags, BIT_NO_ZIP4);
  };
  const std::uint8_t changes = chosen.address_flags[DELIVERY_CHANGE_BYTE] & DELIVERY_CHANGE_MASK;
  if (!street_type(chosen) || (changes == 0 && !address_flag_bit(chosen.address_flags, BIT_ORTHOGRAPHIC))) {
    return false;
  }
  candidate_state& s = r.candidates;
  for (int i = 0; i < s.counters.count; ++i) {
    match_candidate& c = s.items[i];
    // One that contradicts a written directional is a rival only of a chosen one that changes a
    // directional or suffix too: beside a spelling alone it is the worse reading (45 N LAMRA BLVD).
    const bool contradicted = address_flag_bit(c.address_flags, STOP_BIT_K5);
    if (contradicted && changes == 0) continue;
    const int margin = contradicted ? kStoppedSiblingMargin : kSiblingMargin;
    if (&c == &chosen || !street_type(c) || !holds_number(c) || c.rel < chosen.rel - margin) continue;
    // The written ZIP's streets come first: one moved away is no sibling of one that stayed.
    if (address_flag_bit(c.address_flags, BIT_ZIP_CHANGE) && !address_flag_bit(chosen.address_flags, BIT_ZIP_CHANGE)) {
      continue;
    }
    if (std::strcmp(c.street, chosen.street) != 0 || !other_street(c, chosen)) continue;
    // Only a delivery point there makes it a reading of the input: the DPV rule keeps the other.
    const char letter = dpv_letter(r, c);
    if (letter == 'Y' || letter == 'S' || letter == 'D') return true;
  }
  return false;
}

int tie_break(thread_record& r) {
  resolution_record& rr = r.candidates.resolution;
  if (already_decided(rr)) {
    rr.outcome = 1;
    return 1;
  }
  if (rr.unique_table == 1 && tie_unique_zip(r) == 1) return 1;
  if (rr.perfect + rr.visibly_perfect == 1 && tie_perfect(r) == 1) return 1;
  if (rr.deliverable == 1 && rr.several_routes == 0 && tie_deliverable(r) == 1) return 1;
  if (rr.deliverable >= 2) {
    const int decided = deliverable_rules(r);
    if (decided != 0) return decided;
  }
  tie_observation(r);
  return 0;
}
