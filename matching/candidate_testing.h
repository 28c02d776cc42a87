// Test helpers of the resolution: hand-built candidates listed in the
// calling thread's record as the evaluation would list them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "matching/candidate_list.h"
#include "matching/thread_record.h"

namespace candtest {

// One candidate: a street "45 MAIN" in AUSTIN TX 78702 with add-on 1234,
// unless a field says otherwise. With a pool index it stands for that pool
// record, which gets the name score, name span, base index and unit.
struct Offered {
  int rel;
  const char* type_notes;
  std::vector<int> bits;  // address flag bits
  const char* route = "C001";
  std::uint8_t dpv = 0;
  const char* street = "MAIN";
  const char* city = "AUSTIN";
  const char* unit = "";
  const char* match_method = "01";
  int pool = -1;
  int name_score = 100;
  int base = 0;
  int first_token = 1;
  int last_token = 1;
};

template <std::size_t N>
void put(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

inline void set_flag(std::uint8_t (&flags)[ADDRESS_FLAG_BYTES], int n) {
  flags[n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
}

inline void offer_pool_record(thread_record& r, const Offered& o) {
  phy_candidate& p = r.pool[o.pool];
  p = phy_candidate{};
  p.name_score = static_cast<std::uint8_t>(o.name_score);
  p.base_index = static_cast<std::int16_t>(o.base);
  p.first_name_token = static_cast<std::int8_t>(o.first_token);
  p.last_name_token = static_cast<std::int8_t>(o.last_token);
  put(p.a.unit, o.unit);
  r.pool_state.used = static_cast<std::uint16_t>(std::max<int>(r.pool_state.used, o.pool + 1));
}

// The calling thread's record, reset for a new address, with the offered
// candidates stored, listed and counted in the best RELs.
inline thread_record& record_with(const std::vector<Offered>& offered) {
  thread_record& r = *current_record();
  r.request.diagnostic = 0;
  reset_address(r);
  for (const Offered& o : offered) {
    match_candidate* c = candidate_next(r);
    c->rel = o.rel;
    put(c->type_notes, o.type_notes);
    put(c->carrier_route, o.route);
    put(c->zip4, "1234");
    put(c->zip, "78702");
    put(c->state, "TX");
    put(c->city, o.city);
    put(c->street, o.street);
    put(c->primary, "45");
    put(c->unit, o.unit);
    put(c->match_method, o.match_method);
    c->dpv_result = o.dpv;
    for (int n : o.bits) set_flag(c->address_flags, n);
    if (o.pool >= 0) {
      offer_pool_record(r, o);
      c->pool_index = c->first_pool_index = o.pool;
    }
    EXPECT_EQ(candidate_add(r, *c), CANDIDATE_ADDED);
    candidate_counters& k = r.candidates.counters;
    ++k.count;
    k.best_rel = std::max(k.best_rel, o.rel);
    if (o.route[0] != '\0') k.best_deliverable_rel = std::max(k.best_deliverable_rel, o.rel);
  }
  return r;
}

}  // namespace candtest
