#include "matching/highrise_step.h"

#include <cstdio>
#include <cstring>

#include "common/delivery_point.h"
#include "matching/candidate_eval.h"
#include "matching/candidate_zip4.h"
#include "matching/thread_record.h"
#include "matching/token_usage.h"
#include "matching/usage_cost.h"

int HgrAt_step(thread_record& r, int /*zip_key: read by the highrise searches*/, int svc) {
  if (r.pool_state.last < 0) return 0;
  token_usage(r);
  phy_candidate& c = r.pool[r.pool_state.last];
  candidate_address& a = c.a;
  const int cost = dual_exemptions(r, c, true);
  if (cost >= USAGE_COST_ABORT_UNUSED) {
    a.flags |= PHYC_FLAG_DROPPED;
    return 0;
  }
  a.unused_points = static_cast<std::uint8_t>(cost);
  if ((svc & ~STREET_SVC_ALIAS_BITS) >= STREET_SVC_OTHER) {
    append_z4_note(a, "<USAGE>");
    return 0;
  }
  if (a.primary[0] == '\0') return 0;
  int usx = 0;
  return street_zip4_check(r, &usx);
}

int street_zip4_check(thread_record& r, int* usx) {
  *usx = 0;
  const int p = r.pool_state.last;
  phy_candidate& c = r.pool[p];
  candidate_address& a = c.a;
  if (candidate_zip4_lookup(r, c) >= 0 || unique_zip_fallback(r, c)) {
    mark_not_input_street(r, c);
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
