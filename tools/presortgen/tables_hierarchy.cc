/*
 * Builds a made-up but consistent labeling hierarchy from a list of ZIPs and a seed. The ZIPs are
 * grouped by prefix and the prefixes by state; each state is cut at random into SCFs, and runs of
 * whole SCFs become ADCs and AADCs. The 5-digit schemes, the l00.dat lines and the origin mixed
 * ADC lines follow, the last reading the ADC codes and centres set earlier. One random_source runs
 * through all of it, so adding, dropping or moving a draw changes what comes after it. The working
 * groups hold pointers into the caller's ZIPs and the local prefix list, neither of which may
 * change during the build.
 */
#include "tools/presortgen/tables_hierarchy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "common/random_source.h"

namespace {

constexpr int kMaxNamedAdcs = 20;        // the published list has no more
constexpr int kMaxNamedOthers = 200;     // AADCs and mixed destinations
constexpr double kOmxMiles = 250;        // origin mixed ADC reach
constexpr std::size_t kL00LineMax = 62;  // with CR LF within the 63 bytes read
constexpr std::size_t kLongName = 21;
constexpr std::size_t kShortNameSize = 13;

// One prefix in use with its ZIPs. The pointers refer to the caller's vector, so a prefix_data
// must not outlive it.
struct prefix_data {
  int prefix = 0;
  std::string state;
  std::string city;                    // the most frequent city
  std::vector<const place_zip*> zips;  // ascending
};

// The padding to three digits lets build_labeling cut the code off the end of a destination text
// by length.
std::string digits3(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", code);
  return text;
}

// Cuts runs of 1 to `most` items off `items`, in order.
template <typename T>
std::vector<std::vector<T>> chunks(const std::vector<T>& items, int most, random_source& rnd) {
  std::vector<std::vector<T>> out;
  for (std::size_t at = 0; at < items.size();) {
    // The last run is cut to what is left: 7 items with draws 2, 3, 3 give runs of 2, 3 and 2. A
    // draw is made even when a single item remains.
    const std::size_t n = std::min(items.size() - at, static_cast<std::size_t>(rnd.between(1, most)));
    out.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(at),
                     items.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  return out;
}

std::vector<prefix_data> prefixes_of(const std::vector<place_zip>& zips) {
  std::vector<const place_zip*> sorted;
  for (const place_zip& z : zips) sorted.push_back(&z);
  // Comparing as strings gives numeric order because the ZIPs are zero-padded to one width.
  std::sort(sorted.begin(), sorted.end(), [](const place_zip* a, const place_zip* b) { return a->zip < b->zip; });
  std::vector<prefix_data> out;
  for (const place_zip* z : sorted) {
    const int prefix = std::stoi(z->zip.substr(0, 3));
    // After the sort the ZIPs of a prefix are adjacent, so comparing with the last entry is
    // enough.
    if (out.empty() || out.back().prefix != prefix) out.push_back({prefix, "", "", {}});
    out.back().zips.push_back(z);
  }
  for (prefix_data& p : out) {
    // The state and city most of its ZIPs name; ties go to the first seen.
    std::map<std::string, int> states, cities;
    for (const place_zip* z : p.zips) {
      ++states[z->state];
      ++cities[z->city];
    }
    // State and city are chosen separately, so the pair need not occur together in one ZIP. The
    // strict comparison keeps the first seen: cities A, B, B, A give A.
    int best = 0;
    for (const place_zip* z : p.zips) {
      if (states[z->state] > best) best = states[z->state], p.state = z->state;
    }
    best = 0;
    for (const place_zip* z : p.zips) {
      if (cities[z->city] > best) best = cities[z->city], p.city = z->city;
    }
  }
  return out;
}

// A ZIP5 of an area that can name a destination: its number must not end
// in "00", which would key like a prefix code. Empty when there is none.
std::string naming_zip(const std::vector<const prefix_data*>& area) {
  for (const prefix_data* p : area) {
    for (const place_zip* z : p->zips) {
      if (z->zip.substr(3) != "00") return z->zip;
    }
  }
  return "";
}

// Gives an area (its prefixes) one destination in `table`: the code of the
// first prefix, or a named code when `named` and a naming ZIP exists.
// Returns the code.
int assign_destination(destination_table& table, const std::vector<const prefix_data*>& area, const char* kind,
                       bool named, int columns) {
  // The area must not be empty; its first prefix lends the city, the state and the unnamed code.
  const prefix_data& head = *area.front();
  const std::string name = std::string(kind) + (*kind ? " " : "") + head.city + " " + head.state;
  int code = head.prefix;
  const std::string zip = named ? naming_zip(area) : "";
  // A destination meant to be named falls back to the prefix code when the area has no naming ZIP,
  // so callers must look at the returned code.
  if (!zip.empty()) {
    // Taken before the push, so the code matches the new entry's index: with 2 entries present it
    // is kFirstNamedCode + 2.
    code = kFirstNamedCode + static_cast<int>(table.named.size());
    table.named.push_back(name + " " + zip);
  } else {
    // The text is stored at the first prefix alone. For the area 100, 101, 102 it goes to row 100,
    // and all three prefixes get code 100.
    table.texts[static_cast<std::size_t>(head.prefix)] = name + " " + digits3(head.prefix);
  }
  for (const prefix_data* p : area) {
    for (int c = 0; c < columns; ++c) table.codes[static_cast<std::size_t>(p->prefix)][c] = static_cast<uint16_t>(code);
  }
  return code;
}

// The l00.dat line of a ZIP: "CITY ST", with ":SHORT" after a long name.
std::string l00_line(const place_zip& z) {
  std::string city = z.city.substr(0, kL00LineMax - 3 - 1 - kShortNameSize);
  std::string name = city + " " + z.state;
  // "RANCHO SANTA MARGARITA CA" has 25 characters, so a short name is added. The first 13
  // characters of the city end in a blank, which is trimmed, giving ":RANCHO SANTA".
  if (name.size() > kLongName) {
    std::string short_name = city.substr(0, kShortNameSize);
    short_name.erase(short_name.find_last_not_of(' ') + 1);
    name += ":" + short_name;
  }
  return name + "\r\n";
}

// Adds at most one scheme per run of same-city ZIPs. `zips` must be ascending, since neighbours
// are found by position in the list; their numbers may have gaps.
void add_five_digit_schemes(const prefix_data& p, double probability, std::vector<scheme_pair>& pairs,
                            random_source& rnd, int& count) {
  for (std::size_t at = 0; at < p.zips.size();) {
    // A run of ZIPs of one city.
    std::size_t end = at + 1;
    while (end < p.zips.size() && p.zips[end]->city == p.zips[at]->city) ++end;
    if (end - at >= 2 && rnd.chance(probability)) {
      // The scheme takes the first ZIPs of the run and the others stay out: a run of 5 with a draw
      // of 3 adds three pairs, all with the first ZIP as scheme.
      const std::size_t n = std::min(end - at, static_cast<std::size_t>(rnd.between(2, 4)));
      const int scheme = std::stoi(p.zips[at]->zip);
      for (std::size_t i = at; i < at + n; ++i) pairs.push_back({std::stoi(p.zips[i]->zip), scheme});
      ++count;
    }
    at = end;
  }
}

}  // namespace

// Haversine formula on a sphere; the arguments are in degrees.
double miles_between(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kEarthMiles = 3958.8;
  constexpr double kRadians = 3.14159265358979323846 / 180;
  const double dlat = (lat2 - lat1) * kRadians, dlon = (lon2 - lon1) * kRadians;
  const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) * std::sin(dlon / 2) * std::sin(dlon / 2);
  // Rounding can lift the root just above 1, where asin would return NaN.
  return 2 * kEarthMiles * std::asin(std::min(1.0, std::sqrt(a)));
}

generated_labeling build_labeling(const std::vector<place_zip>& zips, uint64_t seed,
                                  const std::set<int>& without_l201a) {
  generated_labeling g;
  labeling_tables& t = g.tables;
  random_source rnd(seed);
  const std::vector<prefix_data> prefixes = prefixes_of(zips);
  g.counts.zips = static_cast<int>(zips.size());
  g.counts.prefixes = static_cast<int>(prefixes.size());

  for (const prefix_data& p : prefixes) {
    prefix_centre& c = g.centres[static_cast<std::size_t>(p.prefix)];
    c.in_use = true;
    int located = 0;
    for (const place_zip* z : p.zips) {
      if (!z->located) continue;
      // lat and lon hold sums until the division below. A prefix without located ZIPs keeps 0, 0
      // and located false, so its centre must not be used.
      c.lat += z->lat, c.lon += z->lon, ++located;
    }
    if (located > 0) c.located = true, c.lat /= located, c.lon /= located;
    t.three_digit[static_cast<std::size_t>(p.prefix)].text = p.city + " " + p.state + " " + digits3(p.prefix);
  }

  // States in the order of their first prefix.
  std::vector<std::string> states;
  // The map would iterate by state name, so `states` keeps the prefix order that the draws follow.
  // An entry still empty means the state is new.
  std::map<std::string, std::vector<const prefix_data*>> by_state;
  for (const prefix_data& p : prefixes) {
    if (by_state[p.state].empty()) states.push_back(p.state);
    by_state[p.state].push_back(&p);
  }

  for (const std::string& state : states) {
    // SCFs and 3-digit schemes.
    std::vector<std::vector<const prefix_data*>> scfs = chunks(by_state[state], 3, rnd);
    for (const std::vector<const prefix_data*>& scf : scfs) {
      const prefix_data& head = *scf.front();
      three_digit_row& head_row = t.three_digit[static_cast<std::size_t>(head.prefix)];
      head_row.scf_text = "SCF " + head.city + " " + head.state + " " + digits3(head.prefix);
      const bool scheme = scf.size() >= 2 && rnd.chance(0.3);
      g.counts.schemes3 += scheme ? 1 : 0;
      for (int c = 0; c < 2; ++c) {
        // Each column draws for itself, so a scheme may have a label in both columns, in one or in
        // none.
        if (scheme && rnd.chance(0.5))
          head_row.label[c] = "SCH " + head.city + " " + head.state + " " + digits3(head.prefix);
      }
      for (const prefix_data* p : scf) {
        three_digit_row& row = t.three_digit[static_cast<std::size_t>(p->prefix)];
        row.scf = static_cast<uint16_t>(head.prefix);
        // Without a scheme a prefix is its own scheme. For an SCF of 100, 101 and 102 the codes
        // are 100 three times with a scheme, else 100, 101, 102.
        row.scheme[0] = row.scheme[1] = static_cast<uint16_t>(scheme ? head.prefix : p->prefix);
        row.marker = scheme ? 'S' : 0;
        // Flats sacks: the SCF's own prefix sometimes carries code 0 (itself).
        const bool own = p == &head && rnd.chance(0.5);
        t.flats_scf.codes[static_cast<std::size_t>(p->prefix)][0] = static_cast<uint16_t>(own ? 0 : head.prefix);
      }
      t.flats_scf.texts[static_cast<std::size_t>(head.prefix)] =
          head.city + " " + head.state + " " + digits3(head.prefix);
    }
    g.counts.scfs += static_cast<int>(scfs.size());

    // ADCs and AADCs over runs of SCFs.
    auto areas = [&](int most) {
      std::vector<std::vector<const prefix_data*>> out;
      for (const auto& run : chunks(scfs, most, rnd)) {
        out.emplace_back();
        for (const auto& scf : run) out.back().insert(out.back().end(), scf.begin(), scf.end());
      }
      return out;
    };
    for (const auto& area : areas(4)) {
      // The limit is tested first, so a full list makes no further draw.
      const bool named = static_cast<int>(t.adc.named.size()) < kMaxNamedAdcs && rnd.chance(0.08);
      const int code = assign_destination(t.adc, area, "ADC", named, 4);
      ++g.counts.adcs;
      // Counted by the code, as a named request may have fallen back to a prefix code.
      g.counts.named_adcs += code >= kFirstNamedCode ? 1 : 0;
    }
    for (const auto& area : areas(3)) {
      const bool named = static_cast<int>(t.aadc.named.size()) < kMaxNamedOthers && rnd.chance(0.05);
      const int code = assign_destination(t.aadc, area, "AADC", named, 2);
      ++g.counts.aadcs;
      g.counts.named_aadcs += code >= kFirstNamedCode ? 1 : 0;
    }
    // One mixed destination per state, for flats and for letters.
    const std::vector<const prefix_data*>& whole = by_state[state];
    assign_destination(t.mixed_flats, whole, "MXD",
                       static_cast<int>(t.mixed_flats.named.size()) < kMaxNamedOthers && rnd.chance(0.1), 2);
    assign_destination(t.mixed_letters, whole, "MXD",
                       static_cast<int>(t.mixed_letters.named.size()) < kMaxNamedOthers && rnd.chance(0.1), 2);
    ++g.counts.mixed;
  }

  for (const prefix_data& p : prefixes) {
    add_five_digit_schemes(p, 0.1, t.letters_schemes, rnd, g.counts.schemes5_letters);
    add_five_digit_schemes(p, 0.05, t.flats_schemes, rnd, g.counts.schemes5_flats);
  }

  // l00.dat in ZIP order.
  t.l00_offsets.assign(kLastL00Zip + 1, -1);
  for (const prefix_data& p : prefixes) {
    for (const place_zip* z : p.zips) {
      const int zip = std::stoi(z->zip);
      if (zip > kLastL00Zip) continue;
      // The offset is the size before the append: after "HOLTSVILLE NY" with CR LF, 15 bytes, the
      // next line starts at 15.
      t.l00_offsets[static_cast<std::size_t>(zip)] = static_cast<int64_t>(t.l00.size());
      t.l00 += l00_line(*z);
      ++g.counts.l00_lines;
    }
  }

  // Origin mixed ADC lines: the origin's ADC, marking the prefixes nearby.
  for (const prefix_data& p : prefixes) {
    if (without_l201a.contains(p.prefix)) continue;
    const prefix_centre& from = g.centres[static_cast<std::size_t>(p.prefix)];
    l201a_line line;
    line.origin = p.prefix;
    // Column 0 can stand for all four, since assign_destination gives them the same code.
    const int code = t.adc.codes[static_cast<std::size_t>(p.prefix)][0];
    const std::string text = code >= kFirstNamedCode ? t.adc.named[static_cast<std::size_t>(code - kFirstNamedCode)]
                                                     : t.adc.texts[static_cast<std::size_t>(code)];
    const std::size_t code_size = code >= kFirstNamedCode ? 5 : 3;
    // The text ends in a blank and its code, a ZIP5 when named and else a prefix. "ADC CHICAGO IL
    // 606" gives the code "606" and the name "ADC CHICAGO IL".
    line.code = text.substr(text.size() - code_size);
    line.name = text.substr(0, std::min<std::size_t>(text.size() - code_size - 1, kL201aNameSize));
    line.name.erase(line.name.find_last_not_of(' ') + 1);
    for (const prefix_data& q : prefixes) {
      const prefix_centre& to = g.centres[static_cast<std::size_t>(q.prefix)];
      // Prefix 0 has no mark column in L201A.txt. A located origin marks itself at distance 0; one
      // without a centre gets a line with no marks.
      if (q.prefix >= 1 && from.located && to.located &&
          miles_between(from.lat, from.lon, to.lat, to.lon) <= kOmxMiles) {
        line.marks.set(static_cast<std::size_t>(q.prefix));
      }
    }
    g.l201a.push_back(std::move(line));
  }
  g.counts.l201a_lines = static_cast<int>(g.l201a.size());
  return g;
}
