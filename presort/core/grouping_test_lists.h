// Small labeling lists for the engine's tests: key callbacks over a few
// made-up destinations, a piece set the tests fill by ZIP5, and a fixture
// with the log in a temporary folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/config.h"
#include "common/limb.h"
#include "common/log.h"
#include "presort/core/grouping_engine.h"
#include "presort/core/logged_test.h"
#include "tests/support/test_support.h"

namespace grouping_testing {

// Destinations of the tests:
//   5-digit scheme   the ZIP5s listed in `schemes`, else minus the ZIP5
//   ADC              prefix / 10 * 100 (ten prefixes share an ADC); prefix 999 has none (negative)
//   SCF              prefix 100 is the entry SCF
//   origin mixed     prefixes below 150 are served by the origin's L201A line; the pack key is 1500
struct test_lists {
  std::map<int, int> schemes;

  static test_lists& of(void* context) { return *static_cast<test_lists*>(context); }
  static int zip5(const PIECE& p) { return std::atoi(p.zip5); }

  static bool scheme_key(const PIECE& p, const engine_settings&, void* context, int32_t* key) {
    const auto it = of(context).schemes.find(zip5(p));
    *key = it != of(context).schemes.end() ? it->second : -zip5(p);
    return true;
  }
  static int32_t adc_of_prefix(int prefix) { return prefix == 999 ? -99900 : prefix / 10 * 100; }
  static bool adc_key(const PIECE& p, const engine_settings&, void*, int32_t* key) {
    *key = adc_of_prefix(zip5(p) / 100);
    return true;
  }
  static bool origin_mixed_key(const PIECE& p, const engine_settings& s, void* context, int32_t* key) {
    return serves(zip5(p) / 100, context) && adc_key(p, s, context, key);
  }
  static int32_t adc_pack_key(const SORT_GROUP& g, const engine_settings&, void*) { return adc_of_prefix(g.zip3); }
  static int32_t origin_mixed_pack_key(const SORT_GROUP&, const engine_settings&, void*) { return 1500; }
  static bool entry_scf(int32_t zip3, void*) { return zip3 == 100; }
  static bool serves(int32_t zip3, void*) { return zip3 < 150; }

  destination_keys keys() {
    destination_keys k;
    k.piece[size_t(piece_key_kind::five_digit_scheme_letters)] = scheme_key;
    k.piece[size_t(piece_key_kind::five_digit_scheme_flats)] = scheme_key;
    k.piece[size_t(piece_key_kind::adc)] = adc_key;
    k.piece[size_t(piece_key_kind::mixed_adc)] = adc_key;
    k.piece[size_t(piece_key_kind::origin_mixed_adc)] = origin_mixed_key;
    k.pack[size_t(pack_key_kind::adc)] = adc_pack_key;
    k.pack[size_t(pack_key_kind::origin_mixed_adc)] = origin_mixed_pack_key;
    k.is_entry_scf = entry_scf;
    k.origin_mixed_serves = serves;
    k.context = this;
    return k;
  }
};

// Pieces in a piece tree (ZIP5 order, then offset), owned here.
class piece_set {
 public:
  piece_set() = default;
  piece_set(const piece_set&) = delete;
  piece_set& operator=(const piece_set&) = delete;
  ~piece_set() { freelimb(tree_, 0); }

  PIECE& add(const char* zip5, char in_county = 0) {
    PIECE& p = pieces_.emplace_back();
    p.offset = int64_t(pieces_.size());
    std::snprintf(p.zip5, sizeof p.zip5, "%s", zip5);
    p.in_county = in_county;
    if (limb_insert(&tree_, &p, compare) != 0) std::abort();
    return p;
  }
  void add(const std::vector<const char*>& zips) {
    for (const char* z : zips) add(z);
  }
  const LIMB* tree() const { return tree_; }
  std::deque<PIECE>& pieces() { return pieces_; }
  int64_t ungrouped() const {
    int64_t n = 0;
    for (const PIECE& p : pieces_) n += p.mark == 0;
    return n;
  }

 private:
  static int compare(const void* key, const void* item) {
    const PIECE& a = *static_cast<const PIECE*>(key);
    const PIECE& b = *static_cast<const PIECE*>(item);
    if (const int c = std::strcmp(a.zip5, b.zip5)) return c;
    return a.offset < b.offset ? -1 : a.offset > b.offset;
  }
  std::deque<PIECE> pieces_;
  LIMB* tree_ = nullptr;
};

// The ZIP5s of a group's pieces, from first to last.
inline std::vector<std::string> group_zips(const SORT_GROUP& g) {
  std::vector<std::string> out;
  for (const PIECE* p = g.first; p != nullptr; p = p == g.last ? nullptr : p->next) out.emplace_back(p->zip5);
  return out;
}

using presort_testing::logged_test;

}  // namespace grouping_testing
