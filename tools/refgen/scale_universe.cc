/*
 * Builds a synthetic postal universe from lists of places and aliases, together with truth lines
 * that record the expected answer for generated addresses. Planning turns the places into one plan
 * per state, with ZIPs, counties and a budget of points. A state generator then walks its plan ZIP
 * by ZIP, filling one shared result and drawing from one random stream seeded by run seed and
 * state code, so neither thread count nor finishing order changes the output. Finished states go
 * to the caller's function in plan order, on one thread or several. A convenience function joins
 * them into a single universe in memory.
 */
#include "tools/refgen/scale_universe.h"

#include <algorithm>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "common/delivery_point.h"
#include "common/random_source.h"
#include "common/state_table.h"
#include "tools/refgen/word_lists.h"

namespace {

// Points of the whole nation; the state scale takes the share of its ZIPs.
constexpr double kNationalPoints = 30e6;
// Target for the whole small universe, shared out over its ZIPs in plan().
constexpr double kSmallPoints = 50e3;
// The floor is applied last, at each scale, so a universe of many thin ZIPs can be planned above
// its target.
constexpr int kMinZipPoints = 40;
// Points of one carrier route.
constexpr int kRoutePoints = 500;
// The density grid: cells of half a degree.
constexpr double kCellDegrees = 0.5;

// The seed of a state: the run's seed mixed with the state code.
uint64_t state_seed(uint64_t seed, const std::string& code) {
  // Each letter goes through unsigned char first, so that a negative char can't spread its sign
  // bits over the seed. "CA" gives 0x43 at bit 40 and 0x41 at bit 32. The code must have two
  // characters.
  random_source r(seed ^ (static_cast<uint64_t>(static_cast<unsigned char>(code[0])) << 40) ^
                  (static_cast<uint64_t>(static_cast<unsigned char>(code[1])) << 32));
  // The first draw is thrown away and the second is the seed; changing the number of draws here
  // changes the content of every state.
  r.next();
  return r.next();
}

// Zero-pads to four digits, the form of an add-on: 7 becomes "0007".
std::string four(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d", n);
  return b;
}

// Letter and three digits: 'C' and 12 give "C012".
std::string route_text(char type, int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%c%03d", type, n);
  return b;
}

// The delivery point digits of a primary number; the buffer has room for two characters and the
// terminator.
std::string primary_dp(const std::string& number) {
  char out[3];
  fu_dpc4pno(out, number.c_str(), 0);
  return out;
}

// The same for a unit number. Units of one building share the primary number, so their digits have
// to come from the secondary.
std::string secondary_dp(const std::string& number) {
  char out[3];
  fu_dpc4sno(out, number.c_str(), 0, nullptr);
  return out;
}

// A ZIP chosen for the universe, with what the generator needs of it.
struct zip_plan {
  // The county is kept both as a name and, below, as its number in the state's county list.
  std::string zip, city, county;
  // Position in state_plan::counties plus 1; 0 means not yet numbered.
  int county_number = 0;
  // A target, not an exact count: number_range() draws its points by chance, and some steps spend
  // past the budget.
  int points = 0;
  // False for a ZIP made up from a synthetic block rather than read from the places.
  bool csv = true;
  bool sparse = false;  // below the state's median density: rural routes
};

// Everything a state_generator reads about its state. It borrows the nation's ZIP set by pointer,
// so the set must outlive the plan.
struct state_plan {
  std::string code;
  // The key in the state table; it also decides which states get a unique ZIP as their third one.
  int key = -1;
  std::vector<zip_plan> zips;
  std::vector<std::string> counties;  // in name order; number = position + 1
  std::map<std::string, std::vector<std::string>> city_aliases;  // city -> non-postal names
  std::map<std::string, std::vector<std::string>> city_urbs;     // city -> "URB ..." names
  const std::set<int>* taken_zips = nullptr;                     // every ZIP of the nation
};

// The codes of the armed forces; zip() gives their ZIPs military units instead of streets and
// boxes.
bool military_state(const std::string& code) { return code == "AA" || code == "AE" || code == "AP"; }

// A city such as "ST. PAUL" fails because of its period, and its ZIP then gets no LACSLink rows.
// An empty string passes.
bool plain_letters(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == ' '; });
}

// Generates one state; see GENERATOR.md for the proportions.
class state_generator {
 public:
  // The plan is held by reference and must outlive the generator. The stream is private to the
  // state, which is what makes generating states in parallel repeatable.
  state_generator(const state_plan& plan, uint64_t seed) : plan_(plan), rnd_(state_seed(seed, plan.code)) {}

  // Good for one call, since the result is moved out at the end. Counties, cities and non-postal
  // names come first, then the ZIPs in plan order, then the one count that needs all streets of
  // the state.
  scale_state run() {
    u_state& st = part_.st;
    st.code = plan_.code;
    for (std::size_t i = 0; i < plan_.counties.size(); ++i) {
      st.counties.push_back({static_cast<int>(i) + 1, plan_.counties[i]});
    }
    std::map<std::string, int> finance;
    for (const zip_plan& z : plan_.zips) {
      if (finance.count(z.city) != 0) continue;
      // The right side is evaluated before the new entry is inserted, so the first city gets 1000
      // and the second 1001.
      finance[z.city] = 1000 + static_cast<int>(finance.size());
      st.cities.push_back({z.city, "", ""});
    }
    count("cities", static_cast<int64_t>(st.cities.size()));
    for (const auto& [city, names] : plan_.city_aliases) {
      // The plan can hold aliases of cities that none of its chosen ZIPs has, above all at the
      // small scale; those are left out.
      if (finance.count(city) == 0) continue;
      for (const std::string& name : names) {
        if (finance.count(name) != 0) continue;  // a postal city of the state
        u_non_postal n;
        n.name = name;
        // A non-postal name covers each planned ZIP of the city it stands for.
        for (const zip_plan& z : plan_.zips) {
          if (z.city == city) n.zips.push_back(z.zip);
        }
        st.non_postal.push_back(std::move(n));
        count("non_postal");
      }
    }
    for (std::size_t i = 0; i < plan_.zips.size(); ++i) {
      const zip_plan& z = plan_.zips[i];
      // The row has to be in place before zip() runs, because zip() takes the last row as its own.
      st.zips.push_back({z.zip, z.city, finance[z.city], z.county_number, {}, -1, false, 0});
      zip(z, i);
      // The ZIP's truth as text: a sixth of the memory of the fields.
      for (const truth_line& t : truth_) {
        // The line is written with the placeholder id 0 and then copied from behind the first tab,
        // so "0\tpoint\tS" is stored as "point\tS". The stored text carries no id.
        std::string line = truth_tsv_line(0, t);
        part_.truth.append(line, line.find('\t') + 1);
        part_.truth += '\n';
      }
      part_.truth_lines += static_cast<int64_t>(truth_.size());
      // lacs() searches this vector for targets, and the vector is turned into text once per ZIP;
      // a line left here would be written again with the next ZIP.
      truth_.clear();
      part_.csv_zips += z.csv ? 1 : 0;
    }
    // Street names that several ZIPs of one city share.
    std::map<std::pair<std::string, std::string>, std::set<std::string>> zips_of_name;
    std::map<std::string, std::string> city_of_zip;
    for (const u_zip& z : st.zips) city_of_zip[z.zip] = z.city;
    // The key is city and bare name, without suffix or directionals, and the set makes a name used
    // twice in one ZIP count once. OAK in two ZIPs of the same city adds 1 to the count.
    for (const u_street& s : st.streets) zips_of_name[{city_of_zip[s.zip], s.name}].insert(s.zip);
    for (const auto& [name, in] : zips_of_name) part_.counts["streets_in_several_zips"] += in.size() > 1 ? 1 : 0;
    // The move must be spelled out, as a member is not moved on return by itself.
    return std::move(part_);
  }

 private:
  // Streets are remembered by index because st.streets grows and may move its elements. The low,
  // high and parity are those of the street's first range, which aliases() and zip_move() reuse.
  struct street_ref {
    std::size_t index;  // in st.streets
    std::string first_low, first_high;
    char first_parity;
  };
  // The ZIP being generated.
  struct zip_state {
    const zip_plan* plan = nullptr;
    u_zip* row = nullptr;
    // Street and building add-ons count up from here. PO boxes use their box number, at most 0299,
    // and rural routes start at 9010.
    int next_addon = 1000;
    // Starting with a full route makes the first call of carrier_route() open C001.
    int route = 0, route_points = kRoutePoints;
    std::map<std::string, std::size_t> elot;  // route -> its place in st.elot
    std::set<std::string> names;  // full street names used
    std::vector<street_ref> streets;
    std::vector<std::string> urbs;
    int budget = 0;  // points still to place
  };

  void count(const std::string& kind, int64_t n = 1) { part_.counts[kind] += n; }

  std::string next_addon(zip_state& z) { return four(z.next_addon++); }

  // The carrier route for `points` more points (about 500 per route).
  std::string carrier_route(zip_state& z, int points) {
    // The test comes before the addition, so a range is never split between routes: with 499
    // points on the route, a range of 12 still joins it and brings it to 511, and the next call
    // opens a new one.
    if (z.route_points >= kRoutePoints) {
      ++z.route;
      z.route_points = 0;
      count("carrier_routes");
    }
    z.route_points += points;
    return route_text('C', z.route);
  }

  // Appends the add-on to its route's eLOT order; returns the eLOT code.
  std::string elot_entry(zip_state& z, const std::string& route, const std::string& addon_low,
                         const std::string& addon_high) {
    // The size is the place the route's row will have if it is new; for a known route the stored
    // place is kept. A place stays right when the vector grows, which a pointer would not.
    const auto [at, added] = z.elot.try_emplace(route, part_.st.elot.size());
    if (added) part_.st.elot.push_back({z.plan->zip, route, {}});
    u_elot_route* r = &part_.st.elot[at->second];
    u_elot_entry e;
    e.addon_low = addon_low;
    e.addon_high = addon_high;
    // Sequences start at 1 and follow the order in which add-ons are created on the route. The
    // third entry, if ascending, gives the code "A0003".
    e.sequence = static_cast<int>(r->entries.size()) + 1;
    e.direction = rnd_.chance(0.1) ? 'D' : 'A';
    r->entries.push_back(e);
    char code[8];
    std::snprintf(code, sizeof code, "%c%04d", e.direction, e.sequence);
    return code;
  }

  // Fills what all truth lines of a ZIP share. The kind is left unset, which add_point() reads as
  // an ordinary point; callers that bypass add_point() set it themselves.
  truth_line base_line(const zip_state& z, char type, const std::string& addon, const std::string& route,
                       const std::string& elot) {
    truth_line t;
    t.type = type;
    t.city = z.plan->city;
    t.state = plan_.code;
    t.zip = z.plan->zip;
    t.addon = addon;
    t.route = route;
    t.elot = elot;
    char county[8];
    // County 7 is written as "007".
    std::snprintf(county, sizeof county, "%03d", z.plan->county_number);
    t.county = county;
    return t;
  }

  // A delivery point: DPV flags, RDI, the point itself and its truth line.
  void add_point(truth_line t, const std::string& designator, bool business = false) {
    // An unset kind becomes "point". Building defaults arrive with their own kind and so get no
    // flags below.
    t.kind = t.kind.empty() ? "point" : t.kind;
    if (t.kind == "point") {
      // These draws come from the state's single stream, so adding, removing or reordering one
      // changes whatever is generated after it in the state.
      t.cmra = rnd_.chance(0.01);
      t.vacant = rnd_.chance(0.03);
      t.nostat = rnd_.chance(0.02);
    }
    const std::string zip4 = t.zip + t.addon;
    // The same flags go into the DPV record and the truth line, which keeps the two in agreement.
    part_.points.push_back({zip4, t.primary, designator, t.secondary, t.cmra, t.vacant, t.nostat});
    count("dpv_points");
    if (t.cmra) count("cmra_points");
    if (t.vacant) count("vacant_points");
    if (t.nostat) count("nostat_points");
    // A unit's delivery point digits may repeat within its add-on, and RDI
    // keys a point by them: units take the residential or business mark of
    // their building, here residential.
    if (business || (t.type != 'H' && rnd_.chance(0.08))) {
      t.rdi = 'B';
      // Keyed by ZIP, add-on and delivery point digits, not by the full number.
      part_.rdi.push_back({zip4, t.dp});
      count("rdi_business");
    }
    // Moved last, because the records above still read its fields.
    truth_.push_back(std::move(t));
  }

  // A unique or military ZIP ends early with its own content; the others take the full mix. The
  // order matters: urbanizations come before the streets that pick from them, and twins,
  // highrises, aliases, moves and LACSLink rows need streets that already exist.
  void zip(const zip_plan& plan, std::size_t index) {
    zip_state z;
    z.plan = &plan;
    // The pointer stays good for the whole call, since no ZIP row is added until the next ZIP.
    z.row = &part_.st.zips.back();
    z.budget = plan.points;
    const bool first = index == 0;  // every kind at least once per state
    count("zips");
    // Twenty-five ZIPs in a row share a district, which covers all their add-ons: index 30 gives 1
    // + 1 = 2, "0002", and the last two digits "02".
    part_.congress.push_back({plan.zip, 0, 9999, four(1 + static_cast<int>(index) / 25).substr(2)});
    count("congress");
    // The first ZIP is kept out, as a unique ZIP would leave no room for the other kinds. Taking
    // the third ZIP in states whose key divides by 8 lets even a small universe of three ZIPs per
    // state contain some.
    if (!first && ((plan_.zips.size() >= 3 && index == 2 && plan_.key % 8 == 0) || rnd_.chance(0.01))) {
      unique_zip(z);
      return;
    }
    if (military_state(plan_.code)) {
      military_units(z);
      return;
    }
    if (plan_.code == "PR") urbanizations(z);
    if (first || rnd_.chance(0.15)) {
      z.row->general_delivery_route = 1;
      count("general_delivery");
    }
    // Boxes are placed before streets because they draw on the same budget, and the street loop
    // only fills what is left.
    if (first || rnd_.chance(0.4)) po_boxes(z);
    // Each route here uses up 20 points. Two of them exhaust a budget of 40, yet the loop below
    // still builds one street, which the later steps rely on as the first of z.streets.
    if (first || plan.sparse) rural_routes(z, first);
    while (z.budget > 0 || z.streets.empty()) street(z, first && z.streets.empty());
    // From here on points are added whatever the budget says, so a ZIP can end above its plan.
    if (first || rnd_.chance(0.2)) street_twins(z);
    if (first || rnd_.chance(0.3)) highrise(z);
    if (first || rnd_.chance(0.05)) aliases(z);
    if (first || rnd_.chance(0.02)) zip_move(z);
    if (first || rnd_.chance(0.1)) {
      part_.ews.push_back({plan.zip, "", "NEW " + rnd_.pick(refgen_word_lists().trees), "DR", ""});
      count("ews_streets");
    }
    if ((first || rnd_.chance(0.1)) && plain_letters(plan.city)) lacs(z);
  }

  // One firm row covers the add-ons 0001 to 0099. Such a ZIP gets no streets, delivery points or
  // truth lines, and its budget goes unused.
  void unique_zip(zip_state& z) {
    z.row->unique = true;
    count("unique_zips");
    const refgen_words& w = refgen_word_lists();
    const std::string firm = rnd_.pick(w.surnames) + " " + rnd_.pick(w.firm_words);
    part_.st.unique_rows.push_back({z.plan->zip, "0001", "0099", 1, 'F', "", 0, firm});
    count("unique_rows");
  }

  // Gives the ZIP two to four names, from the aliases of its city where there are any, since the
  // twin street of Puerto Rico needs two.
  void urbanizations(zip_state& z) {
    const auto it = plan_.city_urbs.find(z.plan->city);
    std::vector<std::string> names = it != plan_.city_urbs.end() ? it->second : std::vector<std::string>{};
    // With no name both lines add one; with one name the first line brings the list to two and the
    // second does nothing.
    if (names.size() < 2) names.push_back("URB " + rnd_.pick(refgen_word_lists().calle_names));
    if (names.size() < 2) names.push_back("URB " + rnd_.pick(refgen_word_lists().surnames));
    names.resize(std::min<std::size_t>(names.size(), 4));
    for (const std::string& n : names) {
      // A random name can repeat one already listed, so z.urbs may still end up with a single
      // name.
      if (std::find(z.urbs.begin(), z.urbs.end(), n) != z.urbs.end()) continue;
      z.urbs.push_back(n);
      // An urbanization has one row per state; a second ZIP with the same name is added to that
      // row.
      auto urb = std::find_if(part_.st.urbanizations.begin(), part_.st.urbanizations.end(),
                              [&](const u_urbanization& u) { return u.name == n; });
      if (urb == part_.st.urbanizations.end()) {
        part_.st.urbanizations.push_back({n, {}, true, std::nullopt});
        // Looked up again because push_back may have moved the rows and made the old iterator
        // invalid.
        urb = part_.st.urbanizations.end() - 1;
        count("urbanizations");
      }
      urb->zips.push_back(z.plan->zip);
    }
  }

  // Makes one to three blocks on route B001: 1 to 99, 101 to 199, 201 to 299. A box's add-on is
  // its own number in four digits, so box 142 has 0142.
  void po_boxes(zip_state& z) {
    const int blocks = rnd_.between(1, 3);
    const std::string route = route_text('B', 1);
    for (int b = 0; b < blocks; ++b) {
      const int low = b * 100 + 1, high = b * 100 + 99;
      z.row->po_box_ranges.push_back(
          {std::to_string(low), std::to_string(high), false, "", 'B', four(low), four(high), "", route, "", 0, false});
      count("po_box_ranges");
      // The whole block is a single eLOT entry, so its boxes share one code.
      const std::string elot = elot_entry(z, route, four(low), four(high));
      std::set<int> boxes;
      for (int k = 0; k < 8; ++k) {
        const int box = rnd_.between(low, high);
        // A repeated draw is dropped, not drawn again, so a block has at most eight boxes and no
        // box twice.
        if (!boxes.insert(box).second) continue;
        truth_line t = base_line(z, 'P', four(box), route, elot);
        t.primary = std::to_string(box);
        t.street = "PO BOX";
        t.dp = primary_dp(t.primary);
        add_point(std::move(t), "");
        count("po_boxes");
        --z.budget;
      }
    }
  }

  void rural_routes(zip_state& z, bool both) {
    const int n = rnd_.between(1, 2);
    for (int i = 0; i < n + (both ? 1 : 0); ++i) {
      // With `both` set there is one route more, and that last one is always a highway contract;
      // the others are rural with a chance of 0.8.
      const bool rural = !(both && i == n) && rnd_.chance(0.8);
      const int number = i + 1;
      u_route r{z.plan->zip, rural, number, {}};
      const std::string route = route_text(rural ? 'R' : 'H', number);
      for (int b = 0; b < 2; ++b) {
        const int low = b * 100 + 1, high = b * 100 + 99;
        // Route number and block make the add-on: route 2, second block, gives 9000 + 20 + 1 =
        // 9021. Both route kinds share one numbering, so add-ons don't repeat between them.
        const std::string addon = four(9000 + number * 10 + b);
        r.ranges.push_back({std::to_string(low), std::to_string(high), false, "", 'B', addon, "", "", route, "", 0, false});
        const std::string elot = elot_entry(z, route, addon, addon);
        for (int k = 0; k < 10; ++k) {
          // Each box comes from its own slice of nine numbers (1 to 9, then 10 to 18, up to 82 to
          // 90 in the first block), so boxes can't repeat and need no set.
          const int box = low + k * 9 + rnd_.below(9);
          truth_line t = base_line(z, 'R', addon, route, elot);
          t.primary = std::to_string(box);
          t.street = (rural ? "RR " : "HC ") + std::to_string(number);
          t.dp = primary_dp(t.primary);
          add_point(std::move(t), "");
          --z.budget;
        }
      }
      part_.st.routes.push_back(std::move(r));
      count(rural ? "rural_routes" : "highway_contracts");
    }
  }

  // An APO, FPO or DPO ZIP delivers to military units only ("PSC 1234 BOX
  // 56"): each unit is a street row named by its type and number whose one
  // range holds its boxes, with a route of its own. The engine does not
  // look military points up in DPV (always Y), and eLOT has no M routes
  // (their code is "D0000").
  void military_units(zip_state& z) {
    static const std::vector<std::string> kUnitTypes = {"PSC", "CMR", "UNIT"};
    const int units = rnd_.between(1, 3);
    for (int i = 0; i < units; ++i) {
      u_street s;
      do {
        // Drawn again until the name is new in the ZIP; the insert both tests and reserves it.
        s.name = rnd_.pick(kUnitTypes) + " " + std::to_string(rnd_.between(100, 9999));
      } while (!z.names.insert(full_name(s)).second);
      const std::string addon = next_addon(z);
      const std::string route = route_text('M', i + 1);
      s.ranges.push_back({"1", "999", false, "", 'B', addon, "", "", route, "", 0, false});
      // The reference is good for the rest of this round, because no other street is added before
      // the next unit.
      const u_street& unit = add_street(z, std::move(s));
      count("military_units");
      std::set<int> boxes;
      for (int k = 0; k < 10; ++k) {
        const int box = rnd_.between(1, 999);
        if (!boxes.insert(box).second) continue;
        truth_line t = base_line(z, 'M', addon, route, "D0000");  // the eLOT code of no sequence
        t.kind = "point";
        t.primary = std::to_string(box);
        t.street = unit.name;
        t.dp = primary_dp(t.primary);
        // Stored directly, not through add_point(): no DPV or RDI record is made, no flag is drawn
        // and the budget is not touched.
        truth_.push_back(std::move(t));
      }
    }
  }

  // A street name not used in the ZIP yet.
  u_street new_street(zip_state& z) {
    const refgen_words& w = refgen_word_lists();
    // Draws until a name is free and reserves it in z.names, so callers add the street without
    // inserting the name again.
    for (;;) {
      u_street s;
      if (plan_.code == "PR") {
        s.name = "CALLE " + rnd_.pick(w.calle_names);
      } else {
        const int list = rnd_.below(100);
        // Shares of the lists: 25 in 100 ordinals, 20 trees, 35 surnames and 20 place words. A
        // draw of 50 takes a surname.
        s.name = rnd_.pick(list < 25 ? w.ordinals : list < 45 ? w.trees : list < 80 ? w.surnames : w.place_words);
        // Seven streets in ten use one of the first five suffixes and the rest any of the list,
        // which must therefore hold at least five.
        s.suffix = w.suffixes[static_cast<std::size_t>(rnd_.below(rnd_.chance(0.7) ? 5 : static_cast<int>(w.suffixes.size())))];
        // The postdirectional is tried only when there is no predirectional, so a drawn street
        // never has both.
        if (rnd_.chance(0.15)) s.predir = rnd_.pick(std::vector<std::string>{"N", "S", "E", "W"});
        else if (rnd_.chance(0.05)) s.postdir = rnd_.pick(std::vector<std::string>{"NE", "NW", "SE", "SW"});
      }
      // The list is filled only for Puerto Rico, so elsewhere the field stays empty.
      if (!z.urbs.empty()) s.urbanization = rnd_.pick(z.urbs);
      if (z.names.insert(full_name(s)).second) return s;
    }
  }

  // The key by which a ZIP keeps its streets distinct. The bars stop neighbouring parts from
  // running together, and the urbanization is included so that one name can exist in two of them.
  static std::string full_name(const u_street& s) {
    return s.predir + "|" + s.name + "|" + s.suffix + "|" + s.postdir + "|" + s.urbanization;
  }

  // The id joins the ZIP and the street's place in the state, as in "10001-12", so it is unique
  // within the state. The returned reference is good only until the next street is added. The name
  // must already be reserved in z.names.
  u_street& add_street(zip_state& z, u_street s) {
    s.id = z.plan->zip + "-" + std::to_string(part_.st.streets.size());
    s.zip = z.plan->zip;
    part_.st.streets.push_back(std::move(s));
    count("streets");
    return part_.st.streets.back();
  }

  // The digits come from the primary number; callers that describe a unit replace them with those
  // of the secondary.
  truth_line street_line(zip_state& z, const u_street& s, const std::string& addon, const std::string& route,
                         const std::string& elot, const std::string& number) {
    truth_line t = base_line(z, 'S', addon, route, elot);
    t.primary = number;
    t.predir = s.predir;
    t.street = s.name;
    t.suffix = s.suffix;
    t.postdir = s.postdir;
    t.urbanization = s.urbanization;
    t.dp = primary_dp(number);
    return t;
  }

  // One range of numbers [low, high] of a parity, with some points.
  void number_range(zip_state& z, std::size_t street, int low, int high, char parity, int points) {
    // A range has one add-on and one route, and its add-on is one eLOT entry, so everything
    // generated in it shares the three codes.
    const std::string addon = next_addon(z);
    const std::string route = carrier_route(z, points);
    const std::string elot = elot_entry(z, route, addon, addon);
    u_street& s = part_.st.streets[street];
    s.ranges.push_back({std::to_string(low), std::to_string(high), false, "", parity, addon, "", "", route, "", 0, false});
    count(parity == 'O' ? "ranges_odd" : parity == 'E' ? "ranges_even" : "ranges_both");
    const int step = parity == 'B' ? 1 : 2;
    // 101 to 199 odd has 98 / 2 + 1 = 50 slots; 100 to 199 of both parities has 100. Low and high
    // must both fit the parity.
    const int slots = (high - low) / step + 1;
    std::vector<int> chosen;
    for (int k = 0; k < slots; ++k) {
      // Each slot is kept with the chance points / slots, so `points` is an average: 6 of 50 slots
      // may turn out as 4 or 9, or even none. The route above was charged with the average.
      if (rnd_.below(slots) < points) chosen.push_back(low + k * step);
    }
    for (const int n : chosen) {
      add_point(street_line(z, s, addon, route, elot, std::to_string(n)), "");
      --z.budget;
    }
    // In three of ten ranges that have a gap, the lowest unused number becomes a negative case:
    // inside the range, but with no DPV record, so 'N' is expected.
    if (static_cast<int>(chosen.size()) < slots && rnd_.chance(0.3)) {
      for (int k = 0; k < slots; ++k) {
        const int n = low + k * step;
        if (std::find(chosen.begin(), chosen.end(), n) != chosen.end()) continue;
        truth_line t = street_line(z, s, addon, route, elot, std::to_string(n));
        t.kind = "nonpoint";
        t.dpv = 'N';
        truth_.push_back(std::move(t));
        count("nonpoints");
        break;
      }
    }
  }

  // A range of one text number form (hyphenated, fractional, alphanumeric).
  void text_range(zip_state& z, std::size_t street, const std::string& low, const std::string& high, char parity,
                  const std::vector<std::string>& numbers, const char* kind) {
    // The numbers must lie in the range given; nothing here checks it. The kind is used directly
    // as the name of the counter.
    const std::string addon = next_addon(z);
    const std::string route = carrier_route(z, static_cast<int>(numbers.size()));
    const std::string elot = elot_entry(z, route, addon, addon);
    u_street& s = part_.st.streets[street];
    s.ranges.push_back({low, high, false, "", parity, addon, "", "", route, "", 0, false});
    count(kind);
    for (const std::string& n : numbers) {
      add_point(street_line(z, s, addon, route, elot, n), "");
      --z.budget;
    }
  }

  void street(zip_state& z, bool special_forms) {
    // Taken before the street is added, so it is the new street's own place.
    const std::size_t index = part_.st.streets.size();
    add_street(z, new_street(z));
    z.streets.push_back({index, "", "", 'B'});
    const int blocks = rnd_.between(1, 6);
    const int first_block = rnd_.between(1, 20);
    const int density = rnd_.between(3, 12);  // points per side of a block
    // The first block is built even with no budget left, so that the street has a first range to
    // remember below.
    for (int b = 0; b < blocks && (z.budget > 0 || b == 0); ++b) {
      const int base = (first_block + b) * 100;
      if (rnd_.chance(0.1)) {
        // Doubling the density keeps the expected points of the block equal to those of the split
        // form.
        number_range(z, index, base, base + 99, 'B', density * 2);
      } else {
        // With first block 3, the second round has base 400: odd 401 to 499 and even 400 to 498.
        number_range(z, index, base + 1, base + 99, 'O', density);
        number_range(z, index, base, base + 98, 'E', density);
      }
    }
    const auto& r = part_.st.streets[index].ranges.front();
    // Replaces the placeholder pushed above, now that the first range exists.
    z.streets.back() = {index, r.low, r.high, r.parity};
    if (special_forms || rnd_.chance(0.01)) {
      // The hundred after the last possible block keeps the special forms off the plain ranges.
      // First block 3 and 4 blocks give 700, so "7-01" to "7-99" and "702 1/2".
      const int top = (first_block + blocks) * 100;
      const std::string h = std::to_string(top / 100);
      text_range(z, index, h + "-01", h + "-99", 'O', {h + "-05", h + "-17"}, "ranges_hyphenated");
      const std::string f = std::to_string(top + 2);
      text_range(z, index, f + " 1/2", f + " 1/2", 'B', {f + " 1/2"}, "ranges_fractional");
      text_range(z, index, "A1", "A99", 'B', {"A15", "A32"}, "ranges_alphanumeric");
    }
  }

  // The same name with another suffix, and an N/S pair, in one ZIP.
  void street_twins(zip_state& z) {
    if (plan_.code == "PR") {
      pr_street_in_two_urbanizations(z);
      return;
    }
    const refgen_words& w = refgen_word_lists();
    // A copy, not a reference, since adding the twin may move the streets. Its ranges are cleared
    // because they hold the add-ons of the original.
    u_street twin = part_.st.streets[z.streets.front().index];
    twin.ranges.clear();
    // Takes the first suffix of the list, or the second if the street already has the first, so
    // the twin always differs.
    twin.suffix = twin.suffix == w.suffixes[0] ? w.suffixes[1] : w.suffixes[0];
    if (z.names.insert(full_name(twin)).second) {
      const std::size_t index = part_.st.streets.size();
      add_street(z, twin);
      number_range(z, index, 101, 199, 'O', 6);
      count("streets_two_suffixes");
    }
    u_street north = new_street(z);
    // The changed name is not the one new_street() reserved, so both names of the pair have to be
    // reserved below, and the pair is built only if both are free.
    north.predir = "N";
    north.postdir.clear();
    u_street south = north;
    south.predir = "S";
    if (z.names.insert(full_name(north)).second && z.names.insert(full_name(south)).second) {
      for (u_street* s : {&north, &south}) {
        const std::size_t index = part_.st.streets.size();
        add_street(z, *s);
        number_range(z, index, 100, 198, 'E', 6);
      }
      count("streets_ns_pairs");
    }
  }

  void pr_street_in_two_urbanizations(zip_state& z) {
    // Duplicate names may have left one urbanization, and then there is no second one to put the
    // twin in.
    if (z.urbs.size() < 2) return;
    u_street twin = part_.st.streets[z.streets.front().index];
    twin.ranges.clear();
    twin.urbanization = twin.urbanization == z.urbs[0] ? z.urbs[1] : z.urbs[0];
    if (!z.names.insert(full_name(twin)).second) return;
    const std::size_t index = part_.st.streets.size();
    add_street(z, twin);
    number_range(z, index, 1, 99, 'O', 8);
    count("streets_two_urbanizations");
  }

  void highrise(zip_state& z) {
    const refgen_words& w = refgen_word_lists();
    // Any street made by street() can carry the building; the twins are not in z.streets.
    const street_ref ref = z.streets[static_cast<std::size_t>(rnd_.below(static_cast<int>(z.streets.size())))];
    // Safe to hold for the whole method, since neither it nor firms() adds a street.
    u_street& s = part_.st.streets[ref.index];
    s.svc |= 4;
    // Even numbers from 9000 to 10798, far above the street's blocks, which end at 2599 at the
    // latest.
    const std::string sno = std::to_string(9000 + rnd_.below(900) * 2);
    // A flat 40 is charged to the route, whatever number of units is drawn later.
    const std::string route = carrier_route(z, 40);
    // This range has no add-on or route of its own; those are in the highrise rows for the same
    // number.
    s.ranges.push_back({sno, sno, false, "", 0, "", "", "BLDG", "", "", 0, false});
    // Every building has a firm (firms() below): the street's FIRM record at
    // its number is what sends a firm line to the firm search.
    s.ranges.push_back({sno, sno, false, "", 0, "", "", "FIRM", "", "", 0, false});
    const std::string building = rnd_.pick(rnd_.chance(0.5) ? w.surnames : w.place_words) + " " + rnd_.pick(w.building_words);
    count("highrises");
    // The building default: the building itself is the point.
    const std::string def_addon = next_addon(z);
    const std::string def_elot = elot_entry(z, route, def_addon, def_addon);
    u_highrise def{s.id, sno, "", building, {}, {}};
    def.ranges.push_back({"-DR-", "-DR-", false, "", 0, def_addon, "", "", route, "", 0, false});
    def.default_ranges.push_back({"-DR-", "-DR-", false, "", 0, def_addon, "", "", route, "", 0, false});
    part_.st.highrises.push_back(def);
    count("building_defaults");
    // The expected answer for the building without a unit. The digits stay those of the building
    // number, and the type 'H' keeps add_point() from marking it as business.
    truth_line d = street_line(z, s, def_addon, route, def_elot, sno);
    d.type = 'H';
    d.kind = "default";
    d.dpv = 'D';
    add_point(d, "");
    // Units: apartments or suites.
    const bool suites = rnd_.chance(0.5) || ref.index == z.streets.front().index;
    const std::string unit = suites ? "STE" : "APT";
    const int units = rnd_.between(8, 30);
    const std::string unit_addon = next_addon(z);
    const std::string unit_elot = elot_entry(z, route, unit_addon, unit_addon);
    const int first_unit = suites ? 100 : 1;
    // The range reaches one number past the last unit: a secondary of the
    // range that is no point.
    u_highrise h{s.id, sno, unit, building, {}, {}};
    // Suites with 20 units have points 100 to 119 and a range up to 120; 120 is the number handed
    // to unit_nonpoint().
    h.ranges.push_back({std::to_string(first_unit), std::to_string(first_unit + units), false, "", 'B', unit_addon, "",
                        "", route, "", 0, false});
    part_.st.highrises.push_back(h);
    count(suites ? "ste_ranges" : "apt_ranges");
    for (int u = 0; u < units; ++u) {
      truth_line t = street_line(z, s, unit_addon, route, unit_elot, sno);
      t.type = 'H';
      t.unit = unit;
      t.secondary = std::to_string(first_unit + u);
      t.dp = secondary_dp(t.secondary);
      add_point(t, unit);
      count("units");
      --z.budget;
    }
    unit_nonpoint(z, s, sno, unit, std::to_string(first_unit + units), unit_addon, route, unit_elot);
    // The other unit kind too, so both appear.
    if (ref.index == z.streets.front().index) {
      const std::string apt_addon = next_addon(z);
      const std::string apt_elot = elot_entry(z, route, apt_addon, apt_addon);
      // A second row for the same number with a small range of its own, 1 to 4, where each unit is
      // a point.
      u_highrise a{s.id, sno, "APT", building, {}, {}};
      a.ranges.push_back({"1", "4", false, "", 'B', apt_addon, "", "", route, "", 0, false});
      part_.st.highrises.push_back(a);
      count("apt_ranges");
      for (int u = 1; u <= 4; ++u) {
        truth_line t = street_line(z, s, apt_addon, route, apt_elot, sno);
        t.type = 'H';
        t.unit = "APT";
        t.secondary = std::to_string(u);
        t.dp = secondary_dp(t.secondary);
        add_point(t, "APT");
      }
    }
    // Called last because the firm's suite row refers to the add-on of the building default.
    firms(z, s, sno, def_addon, route);
  }

  // A unit of the building's range that is not a point: DPV confirms the
  // building's number at the units' add-on (a point without secondary
  // there), not the unit, and gives S.
  void unit_nonpoint(zip_state& z, const u_street& s, const std::string& sno, const std::string& unit,
                     const std::string& secondary, const std::string& addon, const std::string& route,
                     const std::string& elot) {
    // Stored without add_point(), as this record only supports the case below and has no truth
    // line of its own.
    part_.points.push_back({z.plan->zip + addon, sno, "", "", false, false, false});
    count("dpv_points");
    truth_line t = street_line(z, s, addon, route, elot, sno);
    t.kind = "nonpoint";
    t.type = 'H';
    t.unit = unit;
    t.secondary = secondary;
    t.dp = secondary_dp(secondary);
    t.dpv = 'S';
    truth_.push_back(std::move(t));
    count("unit_nonpoints");
  }

  // Firms at a building: kind 1 with a firm add-on and a SuiteLink suite;
  // kinds 2 to 5 without ranges.
  void firms(zip_state& z, const u_street& s, const std::string& sno, const std::string& def_addon,
             const std::string& route) {
    const refgen_words& w = refgen_word_lists();
    const std::string name = rnd_.pick(w.surnames) + " " + rnd_.pick(w.firm_words);
    const std::string addon = next_addon(z);
    const std::string elot = elot_entry(z, route, addon, addon);
    u_firm f;
    f.street = s.id;
    f.name = name;
    f.kind = 1;
    f.sno = sno;
    f.addon_low = f.addon_high = addon;
    // Still the number of the route passed in, because no carrier route was opened since
    // highrise() asked for it.
    f.route = z.route;
    f.ranges.push_back({"-DR-", "-DR-", false, "", 0, addon, "", "", route, "", 0, false});
    part_.st.firms.push_back(f);
    count("firms_kind1");
    count("firm_addons");
    truth_line t = street_line(z, s, addon, route, elot, sno);
    t.type = 'F';
    t.firm = name;
    // The business mark is forced here, where other points get it by chance or not at all.
    add_point(t, "", true);
    // The row is keyed by the building default's add-on, not the firm's, so it belongs to the
    // address as it stands before a suite is known.
    part_.suites.push_back({z.plan->zip + def_addon, sno, name, "STE", std::to_string(rnd_.between(100, 999))});
    // Keeps the list free of repeats when a building has more than one suite row.
    if (std::find(part_.zip9.begin(), part_.zip9.end(), z.plan->zip + def_addon) == part_.zip9.end()) {
      part_.zip9.push_back(z.plan->zip + def_addon);
    }
    count("suitelink_suites");
    for (int kind = 2; kind <= 5; ++kind) {
      // The first ZIP of the state gets all four kinds; elsewhere each has a chance of 0.3.
      if (!rnd_.chance(0.3) && z.plan != &plan_.zips.front()) continue;
      u_firm k;
      k.street = s.id;
      k.kind = kind;
      k.name = rnd_.pick(w.surnames) + " " + rnd_.pick(w.firm_words);
      // Kinds 2 and 3 carry a number, 4 and 5 the first word of the name: "BAKER ROOFING" gives
      // "BAKER".
      if (kind <= 3) k.number = std::to_string(rnd_.between(100, 999));
      else k.word = k.name.substr(0, k.name.find(' '));
      part_.st.firms.push_back(k);
      count("firms_kind" + std::to_string(kind));
    }
  }

  // Gives the ZIP's first street one alias of each type, so it needs a street with ranges.
  void aliases(zip_state& z) {
    const refgen_words& w = refgen_word_lists();
    const street_ref& ref = z.streets.front();
    u_street& s = part_.st.streets[ref.index];
    for (const char type : {'A', 'C', 'P', 'E'}) {
      u_alias a;
      a.street = s.id;
      a.type = type;
      a.alias = {s.predir, rnd_.pick(w.surnames) + " MEMORIAL", s.suffix, s.postdir};
      // This type alone is limited to a part of the street, its first range; the others leave the
      // limits unset.
      if (type == 'C') {
        a.low = ref.first_low;
        a.high = ref.first_high;
        a.parity = std::string(1, ref.first_parity);
      }
      if (type == 'P') s.svc |= 16;
      part_.st.aliases.push_back(std::move(a));
      count(std::string("aliases_") + type);
    }
  }

  // Records that the first range of the ZIP's first street used to lie in another ZIP, one the
  // nation doesn't have, so the old ZIP can't be mistaken for a real one.
  void zip_move(zip_state& z) {
    int old = std::stoi(z.plan->zip);
    // Takes the nearest free number above, at most 99 away: for 10001 with 10002 and 10003 taken
    // it is 10004.
    for (int k = 1; k < 100 && old + k <= 99999; ++k) {
      if (plan_.taken_zips->count(old + k) == 0) {
        old += k;
        break;
      }
    }
    // Unchanged means that no free number was found, and the ZIP gets no move.
    if (old == std::stoi(z.plan->zip)) return;
    char old_zip[8];
    // The integer lost its leading zeros; 502 has to become "00502" again.
    std::snprintf(old_zip, sizeof old_zip, "%05d", old);
    const street_ref& ref = z.streets.front();
    const u_street& s = part_.st.streets[ref.index];
    part_.st.zip_moves.push_back({old_zip, {s.predir, s.name, s.suffix, s.postdir}, z.plan->zip, ref.first_low,
                                  ref.first_high, std::string(1, ref.first_parity)});
    count("zip_moves");
  }

  // LACSLink: a rural box that became a street address, and a renamed
  // street; both lead to points of the ZIP's first street.
  void lacs(zip_state& z) {
    // The key that ties the records below to the city row.
    const std::string last_line = "L" + z.plan->zip;
    // The LACSLink city field holds 13 characters: a longer name is cut.
    std::string city = z.plan->city.substr(0, 13);
    // A cut can fall right after a word: "INDEPENDENCE HILL" is cut to "INDEPENDENCE " and loses
    // the trailing space here.
    city.erase(city.find_last_not_of(' ') + 1);
    part_.lacs.cities.push_back({last_line, plan_.code, city});
    std::vector<std::size_t> targets;  // places in truth_, which grows below
    for (std::size_t at = 0; at < truth_.size(); ++at) {
      const truth_line& t = truth_[at];
      // Only plain digits pass, so forms such as "7-05" are left out; the parity below is worked
      // out from the number as an integer.
      if (t.zip == z.plan->zip && t.type == 'S' && t.kind == "point" && t.primary.find_first_not_of("0123456789") == std::string::npos &&
          t.urbanization.empty()) {
        targets.push_back(at);
      }
      if (targets.size() == 2) break;
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
      // A copy, because the push at the end of the loop may move the elements of truth_.
      const truth_line target = truth_[targets[i]];
      // Used only to make sure that a street row matches the target; without one the method stops.
      const u_street* street = nullptr;
      for (const u_street& s : part_.st.streets) {
        if (s.zip == target.zip && s.name == target.street && s.suffix == target.suffix && s.predir == target.predir &&
            s.postdir == target.postdir && s.urbanization.empty()) {
          street = &s;
        }
      }
      if (street == nullptr) return;
      // The old street goes into the LACSLink street table as well: an
      // address that AMS-II no longer knows is converted only when that
      // table holds its street (a route by its route name).
      const std::string route = i == 0 ? "RR " + std::to_string(50 + rnd_.below(40)) : std::string();
      const std::string old_line = i == 0 ? route + " BOX " + target.primary
                                          : target.primary + " OLD " + target.street + (target.suffix.empty() ? "" : " " + target.suffix);
      part_.lacs.lines.push_back({target.zip, old_line, target.zip + target.addon + target.dp, ""});
      part_.lacs.streets.push_back(
          {target.zip, i == 0 ? u_street_name{"", route, "", ""} : u_street_name{"", "OLD " + target.street, target.suffix, ""}});
      // One record a target: both targets may share an add-on, and a record
      // holds only its own target's number.
      u_lacs_record r;
      r.zip4 = target.zip + target.addon;
      r.type = 'S';
      r.predir = target.predir;
      r.street = target.street;
      r.suffix = target.suffix;
      r.postdir = target.postdir;
      r.primary_low = r.primary_high = target.primary;
      r.primary_parity = std::stoi(target.primary) % 2 == 0 ? "E" : "O";
      r.addon_low = r.addon_high = target.addon;
      r.last_line = last_line;
      r.route = target.route;
      part_.lacs.records.push_back(r);
      // The expected answer is the target's own, flags included; only the kind and the old address
      // line differ. It goes straight to truth_, since the point already has its DPV record.
      truth_line t = target;
      t.kind = "lacs";
      t.old_line = old_line;
      truth_.push_back(std::move(t));
      count(i == 0 ? "lacs_rural_to_street" : "lacs_renamed_streets");
    }
  }

  const state_plan& plan_;
  random_source rnd_;
  scale_state part_;
  std::vector<truth_line> truth_;  // of the ZIP being generated
};

// Moves the elements over; the source keeps its size but its elements must not be read afterwards.
template <typename T>
void append(std::vector<T>& to, std::vector<T>& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// The density weight of each located ZIP: 1 + the located ZIPs in its cell
// and the 8 cells around it.
std::map<std::string, double> density_weights(const std::vector<place_zip>& zips) {
  std::map<std::pair<int, int>, int> cells;
  const auto cell = [](const place_zip& z) {
    // floor() keeps cells equally wide across zero: -0.3 / 0.5 falls in cell -1 and 0.3 / 0.5 in
    // cell 0, where a plain cast would put both in 0.
    return std::make_pair(static_cast<int>(std::floor(z.lat / kCellDegrees)),
                          static_cast<int>(std::floor(z.lon / kCellDegrees)));
  };
  for (const place_zip& z : zips) {
    if (z.located) ++cells[cell(z)];
  }
  std::map<std::string, double> w;
  for (const place_zip& z : zips) {
    // ZIPs without a position get no entry; plan() gives them the median weight.
    if (!z.located) continue;
    const auto [a, b] = cell(z);
    int n = 0;
    // The ZIP's own cell is among the nine, so it counts itself and the lowest weight is 2.
    for (int da = -1; da <= 1; ++da) {
      for (int db = -1; db <= 1; ++db) {
        const auto it = cells.find({a + da, b + db});
        if (it != cells.end()) n += it->second;
      }
    }
    w[z.zip] = 1.0 + n;
  }
  return w;
}

}  // namespace

// A value outside the enumeration gives an empty string.
const char* scale_name(universe_scale scale) {
  switch (scale) {
    case universe_scale::small:
      return "small";
    case universe_scale::state:
      return "state";
    case universe_scale::national:
      return "national";
  }
  return "";
}

// Compares with scale_name(), so both directions use the same spelling. The match is exact,
// including case.
std::optional<universe_scale> parse_scale(std::string_view text) {
  for (const universe_scale s : {universe_scale::small, universe_scale::state, universe_scale::national}) {
    if (text == scale_name(s)) return s;
  }
  return std::nullopt;
}

// The order must match the fields written by truth_tsv_line(), id first.
const char* const kTruthColumns =
    "id\tkind\ttype\tfirm\tprimary\tpredir\tstreet\tsuffix\tpostdir\tunit\tsecondary\turbanization\tcity\tstate\tzip\t"
    "addon\tdp\troute\tdpv\tcmra\tvacant\tnostat\trdi\telot\tcounty\told_line";

// Fields are written as they are, without escaping, so none may contain a tab or line break. The
// line has no line end; callers add it.
std::string truth_tsv_line(int64_t id, const truth_line& t) {
  const auto yn = [](bool b) { return b ? "Y" : "N"; };
  std::string out = std::to_string(id);
  for (const std::string& f : {t.kind, std::string(1, t.type), t.firm, t.primary, t.predir, t.street, t.suffix,
                               t.postdir, t.unit, t.secondary, t.urbanization, t.city, t.state, t.zip, t.addon, t.dp,
                               t.route, std::string(1, t.dpv), std::string(yn(t.cmra)), std::string(yn(t.vacant)),
                               std::string(yn(t.nostat)), std::string(1, t.rdi), t.elot, t.county, t.old_line}) {
    out += '\t';
    out += f;
  }
  return out;
}

// These are the names state_generator counts under. A kind that a state never produced can be
// absent from that state's counts, so a reader has to take a missing entry as zero.
const std::vector<std::string> kScaleRecordKinds = {
    "zips", "cities", "non_postal", "urbanizations", "streets", "streets_two_suffixes", "streets_ns_pairs",
    "streets_two_urbanizations", "streets_in_several_zips", "ranges_odd", "ranges_even", "ranges_both",
    "ranges_hyphenated", "ranges_fractional", "ranges_alphanumeric", "carrier_routes", "highrises", "apt_ranges",
    "ste_ranges", "building_defaults", "units", "firms_kind1", "firms_kind2", "firms_kind3", "firms_kind4",
    "firms_kind5", "firm_addons", "suitelink_suites", "po_box_ranges", "po_boxes", "rural_routes",
    "highway_contracts", "general_delivery", "unique_zips", "unique_rows", "aliases_A", "aliases_C", "aliases_P",
    "aliases_E", "zip_moves", "ews_streets", "congress", "dpv_points", "cmra_points", "vacant_points",
    "nostat_points", "nonpoints", "unit_nonpoints", "rdi_business", "lacs_rural_to_street", "lacs_renamed_streets",
    "military_units"};

// Lives on the heap behind a pointer, so moving a scale_generator leaves `taken` where it is and
// the pointers in the plans stay good.
struct scale_generator::impl {
  scale_options options;
  std::set<int> taken;  // every ZIP of the nation; the plans point at it
  std::vector<state_plan> plans;
  universe frame;
};

// The constructor, move and destructor are defined here because unique_ptr needs the full type of
// impl to delete it.
scale_generator::scale_generator(std::unique_ptr<impl> i) : impl_(std::move(i)) {}
scale_generator::scale_generator(scale_generator&&) noexcept = default;
scale_generator::~scale_generator() = default;

// Ready as soon as plan() returns: word tables and the ZIP rows of each state, without streets or
// points.
const universe& scale_generator::frame() const { return impl_->frame; }

// Makes all choices that need the whole nation at once, so that states can later be generated
// independently. Returns nothing and sets `error` for an unknown state, a synthetic ZIP outside
// its state's prefixes, or a requested state without ZIPs.
std::optional<scale_generator> scale_generator::plan(const std::vector<place_zip>& zips,
                                                     const std::vector<place_alias>& aliases,
                                                     const scale_options& options, std::string& error) {
  const refgen_words& words = refgen_word_lists();
  auto self = std::make_unique<impl>();
  self->options = options;
  std::set<int>& taken = self->taken;
  std::vector<state_plan>& plans = self->plans;
  // Every ZIP of the nation: the CSV's, then the synthetic ones.
  struct nation_zip {
    place_zip place;
    bool csv;
  };
  std::map<std::string, std::vector<nation_zip>> by_state;
  for (const place_zip& z : zips) {
    int key = -1;
    if (state_key_of(z.state.c_str(), &key) == 0) {
      error = "ZIP " + z.zip + ": " + z.state + " is not a state of the state table";
      return std::nullopt;
    }
    by_state[z.state].push_back({z, true});
    // The ZIP text must be numeric, as std::stoi throws otherwise.
    taken.insert(std::stoi(z.zip));
  }
  std::map<std::string, std::vector<std::string>> state_cities;  // from the aliases, in file order
  std::map<std::pair<std::string, std::string>, std::string> city_county;
  for (const place_alias& a : aliases) {
    auto& cities = state_cities[a.state];
    if (std::find(cities.begin(), cities.end(), a.city) == cities.end()) cities.push_back(a.city);
    // The first county given for a city wins; later ones are ignored.
    city_county.try_emplace({a.state, a.city}, a.county);
  }
  for (const synthetic_zip_block& b : words.synthetic_zips) {
    if (by_state.count(b.state) != 0) continue;  // the CSV has its ZIPs after all
    std::vector<std::string> cities = state_cities[b.state];
    if (cities.empty()) cities.push_back(b.fallback_city);
    const int span = b.last - b.first + 1;
    for (int i = 0; i < b.national_count; ++i) {
      // Spreads the ZIPs evenly over the block: first 100, last 199 and a count of 10 put i = 3 at
      // 100 + 3 * 100 / 10 = 130. The next line then steps over taken numbers. The product is made
      // in 64 bits so it can't overflow.
      int zip = b.first + static_cast<int>(static_cast<int64_t>(i) * span / b.national_count);
      while (zip <= b.last && taken.count(zip) != 0) ++zip;
      // When the block runs out, the state simply gets fewer ZIPs than its count.
      if (zip > b.last) break;
      char text[8];
      std::snprintf(text, sizeof text, "%05d", zip);
      bool in_prefix = false;
      // Indexed by the first two digits, so 96201 looks at 96. The entry is read as two-letter
      // codes three places apart, since a prefix may belong to several states.
      std::string_view codes = zip_prefix_states[zip / 1000];
      for (std::size_t at = 0; at <= codes.size(); at += 3) in_prefix = in_prefix || codes.substr(at, 2) == b.state;
      if (!in_prefix) {
        error = "synthetic ZIP " + std::string(text) + " lies outside the prefixes of " + b.state;
        return std::nullopt;
      }
      taken.insert(zip);
      place_zip p;
      p.zip = text;
      p.state = b.state;
      p.city = cities[static_cast<std::size_t>(i) % cities.size()];
      const auto county = city_county.find({b.state, p.city});
      // A city with no known county gives its own name to the county.
      p.county = county != city_county.end() && !county->second.empty() ? county->second : p.city;
      by_state[b.state].push_back({p, false});
    }
  }

  // Density and the states to build, in state-key order.
  const std::map<std::string, double> weights = density_weights(zips);
  double median = 1;
  if (!weights.empty()) {
    std::vector<double> all;
    for (const auto& [zip, w] : weights) all.push_back(w);
    // Only the middle element has to be in place, so a full sort is not needed. For an even count
    // this is the upper of the two middle ones.
    std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2), all.end());
    median = all[all.size() / 2];
  }
  const auto weight_of = [&](const place_zip& z) {
    const auto it = weights.find(z.zip);
    return it != weights.end() ? it->second : median;
  };
  // Summed over the whole nation even when few states are built, so a ZIP gets the same budget at
  // the state scale as at the national one.
  double national_weight = 0;
  for (const auto& [code, list] : by_state) {
    for (const nation_zip& z : list) national_weight += weight_of(z.place);
  }

  // This order fixes the order of the plans, and with it the order in which run() hands over the
  // states.
  for (int key = 0; key < STATE_COUNT; ++key) {
    const state_entry* e = state_by_key(key);
    if (e == nullptr) continue;
    const std::string code = e->code;
    const auto list = by_state.find(code);
    if (options.scale == universe_scale::state &&
        std::find(options.states.begin(), options.states.end(), code) == options.states.end()) {
      continue;
    }
    if (list == by_state.end() || list->second.empty()) {
      if (options.scale == universe_scale::state) {
        error = "the state " + code + " has no ZIPs in the places";
        return std::nullopt;
      }
      continue;
    }
    state_plan p;
    p.code = code;
    p.key = key;
    p.taken_zips = &taken;
    std::vector<const nation_zip*> chosen;
    for (const nation_zip& z : list->second) chosen.push_back(&z);
    if (options.scale == universe_scale::small) {
      // 2 or 3 ZIPs, the later ones of the first one's city when it has more.
      random_source r(state_seed(options.seed, code) ^ 0x5A5A);
      const std::size_t want = std::min<std::size_t>(chosen.size(), 2 + static_cast<std::size_t>(r.below(2)));
      const nation_zip* first = chosen[static_cast<std::size_t>(r.below(static_cast<int>(chosen.size())))];
      std::vector<const nation_zip*> picked = {first};
      for (const nation_zip* z : chosen) {
        if (picked.size() < want && z != first && z->place.city == first->place.city) picked.push_back(z);
      }
      // Fills up from other cities. It ends because `want` is never more than the number of ZIPs
      // to choose from.
      while (picked.size() < want) {
        const nation_zip* z = chosen[static_cast<std::size_t>(r.below(static_cast<int>(chosen.size())))];
        if (std::find(picked.begin(), picked.end(), z) == picked.end()) picked.push_back(z);
      }
      chosen = picked;
    }
    // ZIP order decides which ZIP is at index 0 and so carries the full set of kinds: the lowest
    // one.
    std::sort(chosen.begin(), chosen.end(), [](const nation_zip* a, const nation_zip* b) { return a->place.zip < b->place.zip; });
    std::set<std::string> counties;
    for (const nation_zip* z : chosen) counties.insert(z->place.county);
    p.counties.assign(counties.begin(), counties.end());
    std::vector<double> state_weights;
    for (const nation_zip* z : chosen) state_weights.push_back(weight_of(z->place));
    std::vector<double> sorted = state_weights;
    std::sort(sorted.begin(), sorted.end());
    const double state_median = sorted[sorted.size() / 2];
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      zip_plan z;
      z.zip = chosen[i]->place.zip;
      z.city = chosen[i]->place.city;
      z.county = chosen[i]->place.county;
      z.county_number =
          static_cast<int>(std::find(p.counties.begin(), p.counties.end(), z.county) - p.counties.begin()) + 1;
      z.csv = chosen[i]->csv;
      // Strictly below the median: weights 2, 5 and 9 make only the first sparse, and equal
      // weights make none.
      z.sparse = state_weights[i] < state_median;
      // The ZIP's share of the national points: weight 20 out of a total of 600,000 gives 1,000.
      z.points = static_cast<int>(std::lround(kNationalPoints * state_weights[i] / national_weight));
      p.zips.push_back(std::move(z));
    }
    for (const place_alias& a : aliases) {
      // An alias equal to its city adds nothing, and names longer than 28 characters are left out.
      if (a.state != code || a.alias == a.city || a.alias.size() > 28) continue;
      // Names beginning with "URB " become urbanizations, the others non-postal city names.
      auto& list_of = a.alias.rfind("URB ", 0) == 0 ? p.city_urbs[a.city] : p.city_aliases[a.city];
      if (std::find(list_of.begin(), list_of.end(), a.alias) == list_of.end()) list_of.push_back(a.alias);
    }
    plans.push_back(std::move(p));
  }
  if (options.scale == universe_scale::small) {
    double total = 0;
    for (const state_plan& p : plans) {
      for (const zip_plan& z : p.zips) total += z.points + 1.0;
    }
    for (state_plan& p : plans) {
      // Rescales to the small total. Adding 1 keeps a ZIP with 0 points in the sharing and the
      // total above zero: 99 and 299 points become 100 / 400 and 300 / 400 of 50,000, so 12,500
      // and 37,500.
      for (zip_plan& z : p.zips) z.points = static_cast<int>(std::lround(kSmallPoints * (z.points + 1.0) / total));
    }
  }
  for (state_plan& p : plans) {
    // Comes after the rescaling, which could otherwise push a ZIP below the floor again.
    for (zip_plan& z : p.zips) z.points = std::max(z.points, kMinZipPoints);
  }

  universe& u = self->frame;
  u.suffixes = words.suffixes;
  u.unit_designators = {"APT", "BLDG", "FL", "LBBY", "PH", "RM", "STE", "UNIT"};
  // The SuiteLink word tables: the open needs rows in both.
  u.suitelink.dropped_words = {"THE", "INC", "CORP"};
  u.suitelink.translations = {{"CO", "COMPANY"}, {"INTL", "INTERNATIONAL"}};
  u.ews_description = "GENERATED " + std::string(scale_name(options.scale)) + " " + std::to_string(options.seed);
  for (const state_plan& p : plans) {
    u_state& st = u.states.emplace_back();
    st.code = p.code;
    // The finance number is 0 here; state_generator::run() assigns the real ones in its own rows.
    for (const zip_plan& z : p.zips) st.zips.push_back({z.zip, z.city, 0, z.county_number, {}, -1, false, 0});
  }
  return scale_generator(std::move(self));
}

// Calls `take` on the calling thread, in plan order, and stops at the first false, which it
// returns.
bool scale_generator::run(const std::function<bool(scale_state&&)>& take) const {
  const std::vector<state_plan>& plans = impl_->plans;
  const uint64_t seed = impl_->options.seed;
  const std::size_t jobs = static_cast<std::size_t>(std::max(1, impl_->options.jobs));
  if (jobs == 1) {
    for (const state_plan& p : plans) {
      if (!take(state_generator(p, seed).run())) return false;
    }
    return true;
  }
  // Workers generate ahead of the taker by at most `jobs` states, so that
  // memory holds a few states, not the nation; the taker takes them in
  // order, whichever finishes first.
  std::mutex m;
  std::condition_variable changed;
  std::vector<std::optional<scale_state>> done(plans.size());
  // `next` is the first plan no worker has claimed, `taken` the number of states handed over.
  // Both, like `done` and `stop`, are touched only under the mutex.
  std::size_t next = 0, taken = 0;
  bool stop = false;
  const auto work = [&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      // With 4 jobs and 10 states taken, plans up to index 13 may start; index 14 waits until the
      // taker moves on.
      changed.wait(lock, [&] { return stop || next >= plans.size() || next < taken + jobs; });
      if (stop || next >= plans.size()) return;
      const std::size_t i = next++;
      // Generation runs without the lock, otherwise the workers would take turns. The claimed
      // index belongs to this worker alone.
      lock.unlock();
      scale_state st = state_generator(plans[i], seed).run();
      lock.lock();
      done[i] = std::move(st);
      // Workers and taker wait on the same variable for different conditions, so waking just one
      // thread could wake the wrong one.
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < jobs; ++t) threads.emplace_back(work);
  bool ok = true;
  for (std::size_t i = 0; i < plans.size() && ok; ++i) {
    std::unique_lock<std::mutex> lock(m);
    changed.wait(lock, [&] { return done[i].has_value(); });
    scale_state st = std::move(*done[i]);
    done[i].reset();
    // Lets one more state start, even before `take` has finished with this one.
    taken = i + 1;
    changed.notify_all();
    // Released before the call, so a slow `take` doesn't hold up the workers.
    lock.unlock();
    ok = take(std::move(st));
  }
  {
    const std::lock_guard<std::mutex> lock(m);
    // Needed when `take` has refused a state: workers waiting for room would otherwise never wake
    // and the joins below would hang.
    stop = true;
    changed.notify_all();
  }
  // A worker in the middle of a state finishes it first; the join also protects the locals that
  // the workers use by reference.
  for (std::thread& t : threads) t.join();
  return ok;
}

// Holds the entire universe in memory, unlike scale_generator::run(), whose caller can drop each
// state once it is dealt with.
std::optional<scale_universe> generate_scale_universe(const std::vector<place_zip>& zips,
                                                      const std::vector<place_alias>& aliases,
                                                      const scale_options& options, std::string& error) {
  const std::optional<scale_generator> g = scale_generator::plan(zips, aliases, options, error);
  if (!g) return std::nullopt;
  scale_universe out;
  universe& u = out.u;
  u = g->frame();
  // The frame's states have only ZIP rows; the full ones take their place as they arrive.
  u.states.clear();
  (void)g->run([&](scale_state&& part) {
    // Has to come before the next line, since it reads the state's code and ZIP count, which the
    // move takes away.
    join_state(part, u, out);
    u.states.push_back(std::move(part.st));
    append(u.dpv.points, part.points);
    append(u.rdi_business, part.rdi);
    out.truth += part.truth;
    out.truth_lines += part.truth_lines;
    return true;
  });
  return out;
}

// Moves the smaller tables into the universe and adds up the summary. The state itself, its
// points, its business marks and its truth text are left to the caller, who may stream them
// instead.
void join_state(scale_state& s, universe& u, scale_summary& summary) {
  append(u.congress, s.congress);
  append(u.suitelink.records, s.suites);
  append(u.suitelink.zip9, s.zip9);
  append(u.lacslink.lines, s.lacs.lines);
  append(u.lacslink.records, s.lacs.records);
  append(u.lacslink.cities, s.lacs.cities);
  append(u.lacslink.streets, s.lacs.streets);
  append(u.ews, s.ews);
  summary.zips += static_cast<int>(s.st.zips.size());
  summary.csv_zips += s.csv_zips;
  // Reads the size only, so the points must still be in place when this is called.
  summary.points += static_cast<int64_t>(s.points.size());
  // The counts are moved out and are not available in the state afterwards.
  summary.counts.emplace_back(s.st.code, std::move(s.counts));
}
