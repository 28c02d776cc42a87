#include "matching/highrise_step.h"

#include <cstdio>
#include <cstring>

#include "common/delivery_point.h"
#include "common/log.h"
#include "common/word_shape.h"
#include "matching/candidate_eval.h"
#include "matching/candidate_zip4.h"
#include "matching/firm_candidates.h"
#include "matching/highrise_candidates.h"
#include "matching/record_text.h"
#include "matching/score_marks.h"
#include "matching/thread_record.h"
#include "matching/token_usage.h"
#include "matching/usage_cost.h"
#include "refdata/highrise_lookups.h"
#include "refdata/zip4_block.h"

namespace {

constexpr const char* kWhere = "HgrAt_step()";

// The secondary token pair of the address: the designator and number
// tokens of slot 0 of the first unit reading, -1 each when there is none.
void set_secondary_tokens(thread_record& r) {
  std::int8_t* pair = r.search.street.secondary_tokens;
  pair[0] = pair[1] = -1;
  if (r.parse.unit_count == 0 || r.parse.unit_readings[0].slots == 0) return;
  pair[0] = r.parse.unit_readings[0].designator[0];
  pair[1] = r.parse.unit_readings[0].number_first[0];
}

// A clone of base taking primary as its primary number and `part` as its
// secondary number: in front of a secondary it already has when part is
// all digits (a suite number before its letter), appended otherwise. Its
// secondary rewrite count rises by 1. Returns its index or -1 (logged).
int split_clone(thread_record& r, int base, const char* primary, const char* part) {
  const int q = clone_candidate(r, base, r.pool[base].a.record_type[0], -1);
  if (q < 0) {
    NUVLogErr(0, kWhere, "GetPhyc()", nullptr);
    return -1;
  }
  phy_candidate& c = r.pool[q];
  char secondary[sizeof c.a.secondary];
  if (c.a.secondary[0] == '\0') {
    std::snprintf(secondary, sizeof secondary, "%s", part);
  } else if (fcmn_is_numeric(part) != 0) {
    std::snprintf(secondary, sizeof secondary, "%s%s", part, c.a.secondary);
  } else {
    std::snprintf(secondary, sizeof secondary, "%s%s", c.a.secondary, part);
  }
  copy_cut(c.a.primary, sizeof c.a.primary, primary);
  copy_cut(c.a.secondary, sizeof c.a.secondary, secondary);
  c.a.primary_rule = 0;
  ++c.counters[2];
  return q;
}

// Probes primary/part on base and, on 'F' or 'B', dispatches a split clone.
// Returns 1 when a candidate was kept.
int try_split(thread_record& r, int base, const char* primary, const char* part) {
  int firm = 0;
  int building = 0;
  if (hgr_probe(r, base, primary, part, &firm, &building) == 0) return 0;
  const int q = split_clone(r, base, primary, part);
  return q < 0 ? 0 : hgr_dispatch(r, q, firm, building);
}

// 12B read as primary 12 with secondary B, when the lookup took 12B for
// 12 ('A') and the parse has a single street reading.
int split_trailing_letter(thread_record& r, int base) {
  const candidate_address& a = r.pool[base].a;
  const std::size_t n = std::strlen(a.primary);
  if (!note_has(a, "A") || r.parse.street_count >= 2 || n < 2 || std::strchr(a.primary, ' ') != nullptr) return 0;
  char primary[sizeof a.primary];
  copy_cut(primary, sizeof primary, a.primary);
  const char part[2] = {primary[n - 1], '\0'};
  primary[n - 1] = '\0';
  return try_split(r, base, primary, part);
}

// A primary number the parse joined from a pair of number tokens (12 and 3
// read as 12-3) tried as the pair's first token with the second as
// secondary number.
int split_number_pair(thread_record& r, int base) {
  const candidate_address& a = r.pool[base].a;
  if (a.secondary[0] != '\0' || r.parse.street_count == 0) return 0;
  const street_reading& s = r.parse.street_readings[0];
  if (s.number_joined == 0 || s.number_first < 0 || s.number_last <= s.number_first) return 0;
  if (std::strcmp(a.primary, s.number) != 0) return 0;
  const input_token& first = r.tokens[s.number_first];
  const char* primary = first.std_form[0] != '\0' ? first.std_form : first.text;
  return try_split(r, base, primary, r.tokens[s.number_last].text);
}

// With several readings, the primary number split at its '-' (or
// before its last character) into primary and secondary.
int split_primary(thread_record& r, int base) {
  const candidate_address& a = r.pool[base].a;
  const std::size_t n = std::strlen(a.primary);
  if (n < 2) return 0;
  char primary[sizeof a.primary];
  copy_cut(primary, sizeof primary, a.primary);
  char* dash = std::strchr(primary, '-');
  char* part = dash != nullptr ? dash + 1 : primary + n - 1;
  char second[sizeof a.primary];
  copy_cut(second, sizeof second, part);
  *(dash != nullptr ? dash : part) = '\0';
  if (primary[0] == '\0' || second[0] == '\0') return 0;
  // With a secondary of its own only the two-reading parse tries the split.
  if (a.secondary[0] != '\0' && r.parse.street_count != 2) return 0;
  return try_split(r, base, primary, second);
}

// The primary number tried as the secondary number of the street: for
// the alternate buildings and the default secondary numbers.
int primary_as_secondary(thread_record& r, int base, int zip_key, int svc) {
  const int q = clone_candidate(r, base, r.pool[base].a.record_type[0], -1);
  if (q < 0) {
    NUVLogErr(0, kWhere, "GetPhyc()", nullptr);
    return 0;
  }
  candidate_address& a = r.pool[q].a;
  copy_cut(a.secondary, sizeof a.secondary, a.primary);
  a.primary[0] = '\0';
  std::int8_t* pair = r.search.street.secondary_tokens;
  const std::int8_t saved[2] = {pair[0], pair[1]};
  pair[0] = pair[1] = -1;
  if (r.request.diagnostic != 0) copy_cut(a.z4_notes, sizeof a.z4_notes, "<PNO->SNO>");
  int result = 0;
  if ((svc & STREET_SVC_ALT_BUILDING) != 0) result |= SQLAltAnalysis(r, q, zip_key, true);
  if (std::strncmp(r.pool[base].a.z4_notes, "<NSN>", 5) != 0) result |= default_secondary(r, q);
  copy_cut(a.primary, sizeof a.primary, a.secondary);
  a.secondary[0] = '\0';
  pair[0] = saved[0];
  pair[1] = saved[1];
  return result;
}

// The street candidate p with a primary number and what its answer leads to.
int with_primary(thread_record& r, int p, int zip_key, int svc) {
  int usx = 0;
  int result = street_zip4_check(r, &usx);
  int base = p;
  if (result == 0 && usx != 0 && (svc & STREET_SVC_HIGHRISE) != 0) {
    int count = 0;
    (void)HgrAt(r.pool[p].a.street_key, zip_key, r.pool[p].a.primary, &count);
    if (count < 0) {
      NUVLogErr(count, kWhere, "HgrAt()", nullptr);
      return 0;
    }
    if (count > 0) {
      base = clone_candidate(r, p, r.pool[p].a.record_type[0], -1);
      if (base < 0) {
        NUVLogErr(0, kWhere, "GetPhyc()", nullptr);
        return 0;
      }
      result |= hgr_dispatch(r, base, 1, count);
    }
  }
  if (result != 0) {
    result |= split_trailing_letter(r, base);
  } else {
    result |= split_number_pair(r, base);
  }
  if ((r.pool[base].a.flags & PHYC_FLAG_DROPPED) != 0) return result;
  if ((svc & STREET_SVC_ALT_BUILDING) != 0) result |= SQLAltAnalysis(r, base, zip_key, false);
  if ((svc & STREET_SVC_HIGHRISE) != 0 && r.parse.street_count > 1) result |= split_primary(r, base);
  if ((result == 0 || r.search.street.retry != 0) && r.pool[base].a.secondary[0] == '\0' &&
      (svc & (STREET_SVC_HIGHRISE | STREET_SVC_ALT_BUILDING)) != 0) {
    result |= primary_as_secondary(r, base, zip_key, svc);
  }
  return result;
}

// A street candidate with a secondary number and no primary number.
int secondary_only(thread_record& r, int p, int zip_key, int svc) {
  candidate_address& a = r.pool[p].a;
  if (r.request.diagnostic != 0) copy_cut(a.z4_notes, sizeof a.z4_notes, "<NSN>");
  if ((svc & STREET_SVC_ALT_BUILDING) != 0 && SQLAltAnalysis(r, p, zip_key, false) != 0) return 1;
  if ((svc & (STREET_SVC_HIGHRISE | STREET_SVC_ALT_BUILDING)) == 0) return 0;
  if (zip4_block_flag(r.apz_cz.state_key, r.pool[p].street_block) != 1) return 0;
  return default_secondary(r, p) != 0 ? 1 : 0;
}

// The firms a unique ZIP's rows name at street candidate p: asked when
// the lookup found both a building and firms there for a unique-ZIP
// address whose add-on the input gave and whose city fits the ZIP.
void unique_zip_firms(thread_record& r, int p) {
  const lastline_state& l = r.lastline;
  if (l.zip_is_unique == 0 || l.unique_zip_city_invalid != 0 || l.zip4_addon[0] == '\0') return;
  const int street_key = r.pool[p].a.street_key;
  for (int i = 0; i < r.search.counts.unique_zip_count; ++i) {
    if (r.search.unique_zip[i].street_key == street_key) unique_zip_firm(r, p, r.search.unique_zip[i]);
  }
}

}  // namespace

int HgrAt_step(thread_record& r, int zip_key, int svc) {
  if (r.pool_state.last < 0) return 0;
  token_usage(r);
  const int p = r.pool_state.last;
  candidate_address& a = r.pool[p].a;
  const int cost = dual_exemptions(r, r.pool[p], true);
  if (cost >= USAGE_COST_ABORT_UNUSED) {
    a.flags |= PHYC_FLAG_DROPPED;
    return 0;
  }
  a.unused_points = static_cast<std::uint8_t>(cost);
  if ((svc & ~STREET_SVC_ALIAS_BITS) >= STREET_SVC_OTHER) {
    append_z4_note(a, "<USAGE>");
    return 0;
  }
  set_secondary_tokens(r);
  if (a.primary[0] != '\0') return with_primary(r, p, zip_key, svc);
  if (a.secondary[0] != '\0') return secondary_only(r, p, zip_key, svc);
  return 0;
}

int street_zip4_check(thread_record& r, int* usx) {
  *usx = 0;
  const int p = r.pool_state.last;
  phy_candidate& c = r.pool[p];
  candidate_address& a = c.a;
  if (candidate_zip4_lookup(r, c) >= 0 || unique_zip_fallback(r, c.a)) {
    mark_not_input_street(r, c);
    if (note_has(a, "B") && note_has(a, "F")) unique_zip_firms(r, p);
    // The firms at the address ('F') when the request names one, else the
    // building's highrise rows ('B').
    const bool mark_m = note_has(a, "M");
    int kept = 0;
    if (r.firm_line[0] != '\0' && note_has(a, "F")) kept = firm_search_both(r, p, mark_m, note_has(a, "B"));
    if (kept == 0 && note_has(a, "B")) kept = hgr_candidates(r, p, HGR_INPUT_SECONDARY, mark_m);
    if (kept != 0) {
      append_z4_note(r.pool[p].a, "<UPG>");
      return 1;
    }
    fu_dpc4pno(a.delivery_point, a.primary, a.primary_rule);
  } else if (std::strstr(a.z4_notes, "ND2") != nullptr) {
    std::snprintf(a.z4_notes, sizeof a.z4_notes, "<ND2>");
    a.flags |= PHYC_FLAG_ND2;
  } else {
    if (std::strstr(a.z4_notes, "USX") != nullptr) *usx = 1;
    mark_zip4_failure(a);
  }
  return evaluate_phy_candidate(r, p);
}

int hgr_probe(thread_record& r, int p, const char* primary, const char* secondary, int* firm, int* building) {
  // A copy: the probe only asks what the block holds at those numbers, and
  // leaves the pool, its notes and the CASS log part as they are.
  phy_candidate probe = r.pool[p];
  probe.a.note = nullptr;
  probe.a.note_size = 0;
  copy_cut(probe.a.primary, sizeof probe.a.primary, primary);
  copy_cut(probe.a.secondary, sizeof probe.a.secondary, secondary);
  probe.a.primary_rule = 0;
  probe.a.secondary_rule = 0;
  (void)candidate_zip4_probe(r, probe);
  *firm = note_has(probe.a, "F") ? 1 : 0;
  *building = note_has(probe.a, "B") ? 1 : 0;
  return *firm != 0 || *building != 0 ? 1 : 0;
}

int hgr_dispatch(thread_record& r, int p, int firm, int building) {
  const bool mark_m = note_has(r.pool[p].a, "M");
  if (r.firm_line[0] != '\0' && firm != 0 && firm_search_both(r, p, mark_m, building != 0) != 0) return 1;
  if (building == 0) return 0;
  return hgr_candidates(r, p, r.pool[p].counters[2] == 0 ? HGR_INPUT_SECONDARY : HGR_OWN_SECONDARY, mark_m);
}
