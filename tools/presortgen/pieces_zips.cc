/*
 * Chooses destination ZIPs in two steps. build_zip_mix numbers the counties, copies the places
 * into the mix, ranks the candidates by closeness to the origin and cuts the front of that ranking
 * into the dense and near tiers. pick_zip then draws a tier by its share and a ZIP within it. Both
 * steps use the same share constants, so the tier sizes match the pieces drawn for them.
 */
#include "tools/presortgen/pieces_zips.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>

namespace {

constexpr double kDenseShare = 0.45;
constexpr double kNearShare = 0.25;
constexpr int64_t kDensePieces = 300;  // pieces a dense ZIP gets on average
constexpr int64_t kNearPieces = 20;
constexpr int64_t kMaxDense = 12;
constexpr int64_t kMaxNear = 400;

int zip_number(std::string_view zip) { return std::atoi(std::string(zip).c_str()); }

// How many ZIPs a tier of `share` gets, at about `each` pieces a ZIP.
size_t tier_size(int64_t count, double share, int64_t each, int64_t most, size_t available) {
  // For 3000 pieces the dense tier wants 1350 / 300 = 4 ZIPs. The lower bound of 1 keeps a tier
  // alive in small runs, but the result is still 0 when nothing is available.
  const int64_t wanted = std::clamp<int64_t>(int64_t(double(count) * share) / each, 1, most);
  return std::min(size_t(wanted), available);
}

}  // namespace

bool build_zip_mix(const std::vector<place_zip>& places, std::string_view origin, int64_t count, zip_mix* mix,
                   std::string* error, int64_t near_each) {
  if (origin.size() != 5 || origin.find_first_not_of("0123456789") != std::string_view::npos) {
    *error = "the origin \"" + std::string(origin) + "\" is not a 5-digit ZIP";
    return false;
  }
  if (places.empty()) {
    *error = "the ZIP file holds no ZIP";
    return false;
  }
  // Counties by state and name, sorted, then numbered from 1 in each state.
  std::map<std::pair<std::string, std::string>, int> counties;
  for (const place_zip& p : places) counties.emplace(std::pair(p.state, p.county), 0);
  std::string state;
  int number = 0;
  for (auto& [county, n] : counties) {
    // The map is sorted by state first, so a state's counties follow one another and the number
    // restarts at 1 when the state changes.
    number = county.first == state ? number + 1 : 1;
    state = county.first;
    n = number;
  }
  *mix = zip_mix{};
  const int from = zip_number(origin);
  const place_zip* nearest = &places.front();
  for (const place_zip& p : places) {
    mix->all.push_back({p.zip, p.city, p.state, counties[{p.state, p.county}]});
    if (std::abs(zip_number(p.zip) - from) < std::abs(zip_number(nearest->zip) - from)) nearest = &p;
  }
  // The origin's state by distance, its own 3-digit area first; a
  // regional mix goes on with the other states' ZIPs by distance.
  std::vector<const piece_zip*> home;
  // The ranking holds pointers into mix->all, which must not grow from here on.
  for (const piece_zip& z : mix->all) {
    if (z.state == nearest->state || near_each > 0) home.push_back(&z);
  }
  const auto rank = [&](const piece_zip* z) {
    // False sorts before true, so the origin's state comes first, then its 3-digit area, then the
    // smaller distance.
    return std::tuple(z->state != nearest->state, z->zip.compare(0, 3, origin.substr(0, 3)) != 0,
                      std::abs(zip_number(z->zip) - from));
  };
  std::stable_sort(home.begin(), home.end(), [&](const piece_zip* a, const piece_zip* b) { return rank(a) < rank(b); });
  size_t in_state = 0;
  while (in_state < home.size() && home[in_state]->state == nearest->state) ++in_state;
  // Limited to in_state, so dense ZIPs never leave the state and the subtraction below can't go
  // under zero.
  const size_t dense = tier_size(count, kDenseShare, kDensePieces, kMaxDense, in_state);
  const size_t near = tier_size(count, kNearShare, near_each > 0 ? near_each : kNearPieces, kMaxNear,
                                (near_each > 0 ? home.size() : in_state) - dense);
  for (size_t i = 0; i < dense + near; ++i) (i < dense ? mix->dense : mix->near).push_back(*home[i]);
  return true;
}

const piece_zip& pick_zip(const zip_mix& mix, random_source& random, zip_tier* tier) {
  const double draw = random.unit();
  if (draw < kDenseShare && !mix.dense.empty()) {
    *tier = kTierDense;
    return random.pick(mix.dense);
  }
  if (draw >= kDenseShare && draw < kDenseShare + kNearShare && !mix.near.empty()) {
    *tier = kTierNear;
    return random.pick(mix.near);
  }
  *tier = kTierTail;
  // The tail draws from all ZIPs, so it can return a dense or near one and still report the tail
  // tier.
  return random.pick(mix.all);
}
