/*
 * Turns the hits found for one number into a single result, then picks one entry among several
 * results. zip4_eval_entry() sets code hits apart, sorts the others, takes the first one that DPV
 * confirms, and lets route_walk weigh hits on other routes by how well their city fits. Code hits
 * supply a route only when there is no other hit. zip4_choose_entry() then works on the finished
 * results alone. City scores depend on the lookup scope of the calling thread.
 */
#include "refdata/zip4_entry_eval.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/log.h"
#include "common/thread_context.h"
#include "refdata/city_lookups.h"
#include "refdata/dpv_interface.h"
#include "refdata/lookup_scope.h"
#include "refdata/lookup_scorers.h"
#include "refdata/non_postal_lookups.h"

namespace {

constexpr uint16_t kCodeFlags = kZip4CodeNdel | kZip4CodeBldg | kZip4CodeFirm;
// Marks a result as weak: zip4_choose_entry() prefers a later entry without these flags.
constexpr uint16_t kWeakFlags = kZip4DefaultHit | kZip4NotAllDigits;

bool is_code_hit(const zip4_hit& h) { return (h.flags & kCodeFlags) != 0; }
bool is_default_hit(const zip4_hit& h) { return (h.flags & kZip4DefaultHit) != 0; }

// The route that the code hits of one kind agree on.
struct held_route {
  const zip4_hit* hit = nullptr;
  bool conflicting = false;

  // Two different routes cancel each other, and a third hit starts again. Routes C001, C002 leave
  // nothing usable, while C001, C002, C003 leave C003.
  void take(const zip4_hit& h) {
    if (hit == nullptr) {
      // The first hit after a conflict holds its own afresh.
      hit = &h;
      conflicting = false;
    } else if (std::strcmp(hit->route, h.route) != 0) {
      hit = nullptr;
      conflicting = true;
    }
  }
  bool usable() const { return hit != nullptr && !conflicting; }
};

// Exact hits first, then ranges, then defaults. A default hit is also
// exact ("-DR-" to "-DR-") and belongs with the defaults.
int hit_group(const zip4_hit& h) {
  if (is_default_hit(h)) return 2;
  return (h.flags & kZip4Exact) != 0 ? 0 : 1;
}

long hit_addon_order(const zip4_hit& h) {
  // Adding 10000 puts add-ons that are not all digits behind the four-digit ones, whose highest
  // value is 9999.
  return std::atol(h.addon) + ((h.flags & kZip4NotAllDigits) != 0 ? 10000 : 0);
}

bool secondary_looked_up(char record_type) { return record_type == 'H' || record_type == 'F'; }

// The DPV test of one hit, with the entry's number in the candidate's
// number field.
uint8_t dpv_test(const zip4_lookup_query& q, const zip4_number_entry& e, const zip4_hit& h) {
  // Holds up to three letters and the ending zero, such as "HD$" for a default hit of type H in a
  // unique ZIP.
  char record_type[4] = {q.candidate.record_type};
  std::size_t n = 1;
  if (is_default_hit(h)) record_type[n++] = 'D';
  if (q.scan.unique_zip) record_type[n++] = '$';
  const bool secondary = secondary_looked_up(q.candidate.record_type);
  return dpv_interface(record_type, h.route, q.zip, h.addon, secondary ? q.candidate.primary : e.text, q.candidate.unit,
                       secondary ? e.text : q.candidate.secondary, "", q.pmb, q.scan.unique_zip);
}

// The walk over hits of other routes after the first choice: a confirmed
// (or, without any confirmation, every) hit of another route either
// replaces the choice by a better non-default city, or makes the entry
// ambiguous.
class route_walk {
 public:
  route_walk(const zip4_lookup_query& q, const zip4_number_entry& e, std::span<const zip4_hit* const> order,
             bool with_dpv)
      : q_(q), e_(e), order_(order), with_dpv_(with_dpv) {}

  // Walks from the hit after *choice; updates *choice and *dpv, or sets
  // *ambiguous. Returns 0 or kLookupNoScorer.
  int run(std::size_t* choice, uint8_t* dpv, bool* ambiguous) {
    // Defaults sort last, so the walk ends at the first one; if the choice is itself a default,
    // nothing is walked. The current choice is read again in each round, because a replacement
    // changes the route that later hits are compared with.
    for (std::size_t i = *choice + 1; i < order_.size() && !is_default_hit(*order_[i]); ++i) {
      const zip4_hit& current = *order_[*choice];
      const zip4_hit& h = *order_[i];
      if (std::strcmp(h.route, current.route) == 0) continue;
      const uint8_t result = with_dpv_ ? dpv_test(q_, e_, h) : 0;
      if (with_dpv_ && result == 0) continue;
      // Two routes in the same city cannot be told apart by city score, so the entry is ambiguous
      // at once.
      if (h.city_key == current.city_key) {
        *ambiguous = true;
        return 0;
      }
      const int mine = score(current.city_key);
      const int theirs = score(h.city_key);
      if (mine == kLookupNoScorer || theirs == kLookupNoScorer) return kLookupNoScorer;
      // Equal scores decide nothing either. A lower score leaves the choice as it is, and the walk
      // goes on.
      if (theirs == mine) {
        *ambiguous = true;
        return 0;
      }
      if (theirs > mine) {
        *choice = i;
        *dpv = result;
      }
    }
    return 0;
  }

 private:
  // A negative city key scores 0 without a lookup, which beats a city that does not fit (-5) and
  // loses to one that does (5).
  int score(int32_t city_key) { return city_key < 0 ? 0 : eval_non_default(q_.scan.state_key, city_key); }

  const zip4_lookup_query& q_;
  const zip4_number_entry& e_;
  std::span<const zip4_hit* const> order_;
  bool with_dpv_;
};

}  // namespace

// Scores a city against the words in the thread's lookup scope: 5 when it fits, -5 when it does
// not, and 0 when there are no words or the name cannot be read. The plain comparison comes first,
// so an equal name needs no matcher.
int eval_non_default(int state_key, int32_t city_key) {
  const lookup_scope& scope = thread_lookup_scope();
  if (scope.city_words[0] == '\0') return 0;
  char name[kCityNameSize];
  if (const int rc = NdlCty(state_key, city_key, name); rc < 0) {
    char detail[64];
    std::snprintf(detail, sizeof detail, "ape(%d) apn(%d)", state_key, static_cast<int>(city_key));
    NUVLogErr(rc, "eval_non_default()", "NdlCty()", detail);
    return 0;
  }
  if (std::strcmp(name, scope.city_words) == 0) return 5;
  const city_words_matcher matcher = city_words_hook("eval_non_default()");
  if (matcher == nullptr) return kLookupNoScorer;
  if (matcher(name) == 1) return 5;
  return IsApnFullName(state_key, city_key) == 1 ? 5 : -5;
}

int zip4_eval_entry(const zip4_lookup_query& q, const zip4_number_entry& e, zip4_entry_result* result) {
  *result = zip4_entry_result{};
  held_route ndel, bldg, firm;
  uint16_t code_flags = 0;
  // Holds pointers into e.hits, so the entry must stay in place during the call and hit_count must
  // not exceed kZip4MaxHits.
  const zip4_hit* order[kZip4MaxHits];
  std::size_t normal = 0;
  for (int i = 0; i < e.hit_count; ++i) {
    const zip4_hit& h = e.hits[i];
    if (!is_code_hit(h)) {
      order[normal++] = &h;
      continue;
    }
    // Collects all flags of the code hit, not just the code ones, so others such as
    // kZip4NotAllDigits also reach the result.
    code_flags |= h.flags;
    if ((h.flags & kZip4CodeNdel) != 0) ndel.take(h);
    if ((h.flags & kZip4CodeBldg) != 0) bldg.take(h);
    if ((h.flags & kZip4CodeFirm) != 0) firm.take(h);
  }
  // The stable sort keeps the order of the lookup for hits with equal group and add-on.
  std::stable_sort(order, order + normal, [](const zip4_hit* a, const zip4_hit* b) {
    const int ga = hit_group(*a), gb = hit_group(*b);
    return ga != gb ? ga < gb : hit_addon_order(*a) < hit_addon_order(*b);
  });
  // Defaults sort last, so the non-default hits are order[0..routed).
  std::size_t routed = 0;
  while (routed < normal && !is_default_hit(*order[routed])) ++routed;
  bool routes_differ = false;
  for (std::size_t i = 1; i < routed; ++i) routes_differ |= std::strcmp(order[0]->route, order[i]->route) != 0;

  result->flags = code_flags;
  if (normal > 0) {
    std::size_t choice = 0;
    uint8_t dpv = 0;
    bool confirmed = false;
    // Stops at the first confirmed hit. If none is confirmed, choice stays at 0 and dpv at 0, and
    // the walk then considers hits without DPV.
    for (std::size_t i = 0; i < normal && !confirmed; ++i) {
      dpv = dpv_test(q, e, *order[i]);
      if (dpv != 0) {
        choice = i;
        confirmed = true;
      }
    }
    bool ambiguous = false;
    if (routes_differ) {
      route_walk walk(q, e, std::span(order, normal), confirmed);
      if (const int rc = walk.run(&choice, &dpv, &ambiguous); rc != 0) return rc;
    }
    if (ambiguous) {
      result->ambiguous = true;
      return 0;
    }
    result->chosen = true;
    result->hit = *order[choice];
    result->dpv_result = dpv;
  } else {
    // A firm's route goes before a building's, and non-delivery comes last. A kind whose routes
    // conflict is passed over for the next.
    const held_route* held = firm.usable() ? &firm : bldg.usable() ? &bldg : ndel.usable() ? &ndel : nullptr;
    if (held == nullptr) return 0;
    result->chosen = true;
    result->hit = *held->hit;
    // Changes only the copy in the result; the entry's own hit keeps its add-on.
    if (held == &ndel) std::snprintf(result->hit.addon, sizeof result->hit.addon, "NDEL");
    result->dpv_result = kDpvNoAddonWithRoute;  // a route, but no numeric add-on
  }
  // Merges the flags of the code hits with those of the chosen hit, so the weak test below sees
  // both.
  result->hit.flags |= code_flags;
  result->flags = result->hit.flags;
  result->non_delivery = (code_flags & kZip4CodeNdel) != 0;
  return 0;
}

namespace {

bool has_result(const zip4_entry_result& r) {
  // An entry without a chosen hit still counts when its code hits carried one of these flags, for
  // instance firm hits whose routes conflict.
  return r.chosen || (r.flags & (kZip4CodeBldg | kZip4CodeFirm | kZip4NotAllDigits)) != 0;
}
bool weak(const zip4_entry_result& r) { return (r.flags & kWeakFlags) != 0; }

}  // namespace

bool zip4_default_result(const zip4_entry_result& r) { return (r.flags & kZip4DefaultHit) != 0; }

// Returns an index, kZip4NoEntry or kZip4AmbiguousEntry. The first entry wins if it is strong,
// then the first strong later one, then a weak first one, then a single weak later one. For
// example, weak, none, strong gives 2, and none, weak, weak is ambiguous.
int zip4_choose_entry(std::span<const zip4_entry_result> results) {
  if (results.empty()) return kZip4NoEntry;
  const zip4_entry_result& first = results[0];
  // An ambiguous first entry also returns 0, so the caller has to look at its ambiguous field
  // before using the hit.
  if (first.ambiguous || (has_result(first) && (!weak(first) || results.size() == 1))) return 0;
  for (std::size_t i = 1; i < results.size(); ++i) {
    if (has_result(results[i]) && !weak(results[i])) return static_cast<int>(i);
  }
  if (has_result(first)) return 0;
  int only = kZip4NoEntry;
  for (std::size_t i = 1; i < results.size(); ++i) {
    if (!has_result(results[i])) continue;
    if (only != kZip4NoEntry) return kZip4AmbiguousEntry;
    only = static_cast<int>(i);
  }
  return only;
}
