// The equal-REL rule of the tie-break: the first two candidates are exact,
// clean and of equal REL. Highrises of one building are told apart by the
// alternate highrise (":h") and the unit (":m"); a street with a misplaced
// number beats a highrise with a derived one (":x"); readings of one
// delivery line by the last line (":l") or the city and DPV (":w").
#include <cstring>

#include "common/similarity.h"
#include "matching/thread_record.h"
#include "matching/tie_rules.h"

namespace {

constexpr int CITY_SUM_MIN = 130;  // of the two city similarities, to decide by the last line

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool same_street_and_numbers(const match_candidate& a, const match_candidate& b) {
  return same(a.primary, b.primary) && same(a.predir, b.predir) && same(a.street, b.street) &&
         same(a.suffix, b.suffix) && same(a.postdir, b.postdir) && same(a.secondary, b.secondary) &&
         same(a.previous_secondary, b.previous_secondary);
}

bool dp_alternate_noted(const considered_candidate& k) { return std::strchr(k.notes, '@') != nullptr; }

// Every considered candidate within 2 of the first is a highrise, with at
// most one alternate highrise, one delivery point alternate and one plain
// record: the alternate highrise wins beside a delivery point alternate,
// else the plain one.
int tie_alt_highrise(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  int alternate = -1;
  int dp_alternate = -1;
  int plain = -1;
  for (int i = 0; i < rr.considered && within(rr, i, 2); ++i) {
    const considered_candidate& k = rr.candidates[i];
    if (k.record_type != 'H') return 0;
    int& kind = flag(k, BIT_ALT_HIGHRISE) ? alternate : flag(k, BIT_DP_ALTERNATE) ? dp_alternate : plain;
    if (kind >= 0) return 0;
    kind = i;
  }
  const int winner = dp_alternate >= 0 ? alternate : plain;
  return winner < 0 ? 0 : tie_promote(r, winner, ":h");
}

// The unit rule: the reference's pool record and the records cloned after
// it from the same base lead to the one written with the designator "#";
// its candidate wins when the reference's REL group is one address.
int tie_highrise_unit(thread_record& r, bool dp_choice, int reference) {
  const resolution_record& rr = r.candidates.resolution;
  const match_candidate& ref = listed(r, reference);
  const int start = ref.first_pool_index;
  if (start < 0) return 0;
  const int base = r.pool[start].base_index;
  int hash = -1;
  for (int q = start; q < r.pool_state.used && q < PHY_POOL_SIZE && hash < 0; ++q) {
    if (r.pool[q].base_index != base) return 0;
    if (same(r.pool[q].a.unit, "#")) hash = q;
  }
  if (hash < 0) return 0;
  for (int j = reference + 1; j < rr.considered && rr.candidates[j].rel == ref.rel; ++j) {
    if (dp_choice && flag(rr.candidates[j], BIT_DP_ALTERNATE)) continue;
    const match_candidate& c = listed(r, j);
    if (!same(c.zip, ref.zip) || !same_street_and_numbers(c, ref)) return 0;
  }
  for (int i = 0; i < r.candidates.counters.count; ++i) {
    if (r.candidates.items[i].first_pool_index == hash) return tie_promote(r, r.candidates.items[i], ":m");
  }
  return 0;
}

// Both first candidates are highrises. 1 promoted; -1 with 32
// "<MULTIPLE_HRISE>"; 0 when the candidates of the reference's REL are not
// all the same highrise record (the delivery-line comparison follows).
int both_highrises(thread_record& r) {
  resolution_record& rr = r.candidates.resolution;
  int reference = 1;
  bool dp_choice = false;
  int noted = 0;
  for (int i = 0; i < rr.considered; ++i) noted += dp_alternate_noted(rr.candidates[i]) ? 1 : 0;
  if (noted > 0 && noted < rr.considered) {
    for (int i = 0; i < rr.considered && rr.candidates[i].rel == rr.candidates[0].rel && !dp_choice; ++i) {
      if (dp_alternate_noted(rr.candidates[i])) continue;
      reference = i;
      dp_choice = true;
    }
  }
  const considered_candidate& ref = rr.candidates[reference];
  for (int j = reference + 1; j < rr.considered && rr.candidates[j].rel == ref.rel; ++j) {
    const considered_candidate& k = rr.candidates[j];
    if (dp_choice && dp_alternate_noted(k)) continue;
    if (k.record_type != 'H' || !same(k.notes, ref.notes)) return 0;
  }
  if (rr.alternate_highrise > 0 && tie_alt_highrise(r) == 1) return 1;
  if (tie_highrise_unit(r, dp_choice, reference) == 1) return 1;
  r.words.observation = OBS_MULTIPLE_HRISE;
  rr.outcome = -1;
  return -1;
}

// A street with a misplaced primary number beside a highrise with a
// derived one: the street.
int street_over_highrise(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  if (rr.considered != 2) return 0;
  const int street = rr.candidates[0].record_type == 'S' ? 0 : 1;
  const considered_candidate& s = rr.candidates[street];
  const considered_candidate& h = rr.candidates[1 - street];
  if (s.record_type != 'S' || h.record_type != 'H') return 0;
  if (!flag(s, BIT_MISPLACED_PRIMARY) || !flag(h, BIT_DERIVED_PRIMARY)) return 0;
  return tie_promote(r, street, ":x");
}

// The exact clean candidate whose city is most like the input's city and
// the resolved one, alone at its sum, close to the first, and not a
// non-postal city over a candidate's non-default one.
int tie_last_line(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  int best = -1;
  int best_sum = 0;
  bool shared = false;
  for (int i = 0; i < rr.considered; ++i) {
    if (!exact_clean(rr.candidates[i])) continue;
    const char* city = listed(r, i).city;
    const int sum = similarity(city, r.lastline.city_text) + similarity(city, r.lastline.city_name);
    if (best < 0 || sum > best_sum) {
      best = i;
      best_sum = sum;
      shared = false;
    } else if (sum == best_sum) {
      shared = true;
    }
  }
  if (best < 0 || best_sum < CITY_SUM_MIN || shared || !within(rr, best, 1)) return 0;
  const considered_candidate& k = rr.candidates[best];
  if (flag(k, BIT_NON_POSTAL_CITY) && !flag(k, BIT_NON_DEFAULT_CITY)) {
    for (int i = 0; i < rr.considered; ++i) {
      if (flag(rr.candidates[i], BIT_NON_DEFAULT_CITY)) return 0;
    }
  }
  return tie_promote(r, best, ":l");
}

// "L" among the notes, after the record type letter.
bool lacs_noted(const considered_candidate& k) {
  return k.notes[0] != '\0' && std::strchr(k.notes + 1, 'L') != nullptr;
}

bool city_qualifies(const considered_candidate& k) {
  return exact_clean(k) && !flag(k, BIT_CITY_CHANGE) && !flag(k, BIT_NON_POSTAL_CITY);
}

// Two readings of one place, neither LACS-flagged: the only one without a
// city change or non-postal city, or of two such the only one DPV confirms.
int tie_city_dpv(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  if (rr.considered != 2) return 0;
  const considered_candidate& a = rr.candidates[0];
  const considered_candidate& b = rr.candidates[1];
  const match_candidate& ca = listed(r, 0);
  const match_candidate& cb = listed(r, 1);
  if (a.rel != b.rel || a.record_type != b.record_type) return 0;
  if (!same(ca.city, cb.city) || !same(ca.state, cb.state)) return 0;
  if (lacs_noted(a) || lacs_noted(b)) return 0;
  const bool qa = city_qualifies(a);
  const bool qb = city_qualifies(b);
  if (qa && qb) {
    if ((a.dpv_low != 0) == (b.dpv_low != 0)) return 0;
    return tie_promote(r, a.dpv_low != 0 ? 0 : 1, ":w");
  }
  if (qa == qb) return 0;
  return tie_promote(r, qa ? 0 : 1, ":w");
}

// The first candidates of the first REL read one delivery line: the last
// line or the city and DPV decide, else 31 "<MULTIPLE_DLINE>".
int same_delivery_line(thread_record& r) {
  resolution_record& rr = r.candidates.resolution;
  const match_candidate& first = listed(r, 0);
  for (int j = 1; j < rr.considered && rr.candidates[j].rel == first.rel; ++j) {
    const match_candidate& c = listed(r, j);
    if (!same_street_and_numbers(c, first) || !same(c.unit, first.unit)) return 0;
  }
  if (tie_last_line(r) == 1 || tie_city_dpv(r) == 1) return 1;
  r.words.observation = OBS_MULTIPLE_DLINE;
  rr.outcome = -1;
  return -1;
}

}  // namespace

int tie_equal_rel(thread_record& r) {
  const resolution_record& rr = r.candidates.resolution;
  if (rr.candidates[0].record_type == 'H' && rr.candidates[1].record_type == 'H') {
    const int decided = both_highrises(r);
    if (decided != 0) return decided;
  } else if (street_over_highrise(r) == 1) {
    return 1;
  }
  return same_delivery_line(r);
}
