#include "tools/perturb/expectation.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include "common/compass.h"
#include "common/pub28_words.h"

namespace {

bool street_like(const truth_line& t) {
  return (t.type == 'S' || t.type == 'H' || t.type == 'F') && t.kind != "lacs";
}

bool has_kind(const perturbed_record& r, std::string_view kind) {
  return std::find(r.kinds.begin(), r.kinds.end(), kind) != r.kinds.end();
}

// The code of the truth line: a point's, a default's, a lacs line's new
// address; a nonpoint's ZIP alone with DPV N, unless it is a unit past a
// highrise's last (DPV S), which keeps the units' ZIP+4.
expectation truth_code(const truth_line& t) {
  if (t.kind == "nonpoint" && t.dpv != 'S') return {"code", t.zip, "", "", "N"};
  return {"code", t.zip, t.addon, t.dp, std::string(1, t.dpv)};
}

// Every written directional is one of the street's (before or after).
bool directionals_agree(const street_name& written, const street_name& s) {
  for (const std::string* d : {&written.predir, &written.postdir}) {
    if (!d->empty() && *d != s.predir && *d != s.postdir) return false;
  }
  return true;
}

// The same directionals, wherever they stand: a directional moved from
// before the name to after it is no change of the street.
bool same_directionals(const street_name& a, const street_name& b) {
  return std::minmax(a.predir, a.postdir) == std::minmax(b.predir, b.postdir);
}

// The written street leaves out a directional of the truth's own street.
bool directional_left_out(const street_name& written, const street_name& own) {
  for (const std::string* d : {&own.predir, &own.postdir}) {
    if (!d->empty() && *d != written.predir && *d != written.postdir) return true;
  }
  return false;
}

// A written directional that stands against the street's own on the same
// side (or on the other side, when each has one directional only) and is
// not one compass step from it: a match stops there (stop K5), whatever
// search found the street. A directional the street lacks is no such.
bool directional_contradicts(const street_name& written, const street_name& own) {
  const auto against = [](const std::string& w, const std::string& o) {
    return !w.empty() && !o.empty() && w != o && dir_adjacent(w.c_str(), o.c_str()) == 0;
  };
  const bool written_one = written.predir.empty() != written.postdir.empty();
  const bool own_one = own.predir.empty() != own.postdir.empty();
  if (written_one && own_one) {
    return against(written.predir + written.postdir, own.predir + own.postdir);
  }
  return against(written.predir, own.predir) || against(written.postdir, own.postdir);
}

bool same_street(const street_name& a, const street_name& b) {
  return a.predir == b.predir && a.name == b.name && a.suffix == b.suffix && a.postdir == b.postdir &&
         a.urbanization == b.urbanization;
}

// True when the edit distance of a and b is at most `limit`; the cheap
// cases first, since the area of a city holds thousands of names.
bool within_distance(const std::string& a, const std::string& b, int limit) {
  if (limit == 0) return a == b;
  const std::size_t longer = std::max(a.size(), b.size()), shorter = std::min(a.size(), b.size());
  if (longer - shorter > static_cast<std::size_t>(limit)) return false;
  return edit_distance(a, b) <= limit;
}

// What the words of a firm written as a line of the delivery part cost a
// street match when no search takes them: a word with a digit 16 (a
// number), a standard suffix, directional or unit abbreviation 4, any other
// word of letters 10 (a name word). More than 15 drops the candidate.
int firm_unused_cost(const std::string& firm) {
  std::istringstream words(firm);
  int cost = 0;
  for (std::string w; words >> w;) {
    char kind = 0;
    int length = 0;
    const char* standard = ams_xlate(w.c_str(), XLATE_SUFFIX | XLATE_UNIT | XLATE_DIRECTIONAL, &kind, &length);
    if (std::any_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      cost += 16;
    } else if (standard != nullptr && std::string_view(standard, static_cast<std::size_t>(length)) == w) {
      cost += 4;
    } else if (std::all_of(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      cost += 10;
    } else {
      cost += 4;
    }
  }
  return cost;
}

// Whether a firm written as an address line reads as part of the delivery
// part: a word with a digit or a '#', a unit designator, or an attention
// word first. Any other firm line stands beside the delivery line.
bool firm_reads_as_delivery(const std::string& firm) {
  std::istringstream words(firm);
  bool first = true;
  for (std::string w; words >> w; first = false) {
    if (first && (w == "ATTN" || w == "ATTENTION" || w == "C/O")) return true;
    if (std::any_of(w.begin(), w.end(), [](char c) { return (c >= '0' && c <= '9') || c == '#'; })) return true;
    char kind = 0;
    int length = 0;
    if (ams_xlate(w.c_str(), XLATE_UNIT, &kind, &length) != nullptr) return true;
  }
  return false;
}

// Whether a word of the street is a station word (a suffix whose standard
// form is STA): beside a PO box such a line is taken for the box's station,
// not for a street, and neither line is then read as the delivery line.
bool names_a_station(const truth_line& t) {
  std::istringstream words(t.street + " " + t.suffix);
  for (std::string w; words >> w;) {
    char kind = 0;
    int length = 0;
    const char* standard = ams_xlate(w.c_str(), XLATE_SUFFIX, &kind, &length);
    if (standard != nullptr && std::string_view(standard, static_cast<std::size_t>(length)) == "STA") return true;
  }
  return false;
}

// The street rule: "code", "nocode" or "either" for the written street and
// number in the streets of its search area; only streets whose ranges reach
// the number count.
std::string street_rule(const street_name& written, const street_name& own, const std::string& primary,
                        const std::vector<street_name>& area, const std::vector<street_name>& city,
                        const street_index& index) {
  const auto distinct = [](const std::vector<street_name>& found, std::set<std::string>* names,
                           std::set<std::string>* zips) {
    for (const street_name& s : found) {
      names->insert(s.predir + "|" + s.name + "|" + s.suffix + "|" + s.postdir + "|" + s.urbanization);
      zips->insert(s.zip);
    }
  };
  std::vector<street_name> exact;
  for (const street_name& s : area) {
    if (same_street(s, written) && index.reaches(s, primary)) exact.push_back(s);
  }
  std::set<std::string> names, zips;
  if (!exact.empty()) {
    // The address as written is one of the area: the truth's own, or
    // another street (then the input names another address).
    distinct(exact, &names, &zips);
    if (!same_street(exact.front(), own)) return "either";
    return zips.size() > 1 ? "either" : "code";
  }
  // Written exactly as a street of another ZIP of the city: the engine may
  // move the ZIP there.
  for (const street_name& s : city) {
    if (same_street(s, written) && index.reaches(s, primary)) return "either";
  }
  // A directional against the truth's own street's: no street of the
  // written directionals holds the number, and the own street is stopped.
  if (directional_contradicts(written, own)) return "nocode";
  // Another suffix and a second change of the street (a directional left
  // out, a misspelt name) are two changes of the delivery line, more than
  // a match may make.
  if (!written.suffix.empty() && !own.suffix.empty() && written.suffix != own.suffix &&
      (written.name != own.name || !same_directionals(written, own))) {
    return "nocode";
  }
  const int own_distance = edit_distance(written.name, own.name);
  // A directional left out costs a match as much as another suffix: with
  // one left out, a street of the written directionals is as close as the
  // truth's own whatever its suffix.
  const bool left_out = directional_left_out(written, own);
  const auto candidates = [&](bool suffix_given) {
    std::vector<street_name> out;
    for (const street_name& s : area) {
      if (!within_distance(written.name, s.name, own_distance)) continue;
      if (suffix_given && !written.suffix.empty() && s.suffix != written.suffix &&
          !(left_out && same_directionals(s, written))) {
        continue;
      }
      if (!directionals_agree(written, s)) continue;
      if (!written.urbanization.empty() && s.urbanization != written.urbanization) continue;
      if (!index.reaches(s, primary)) continue;
      out.push_back(s);
    }
    return out;
  };
  std::vector<street_name> found = candidates(true);
  const auto has_own = [&](const std::vector<street_name>& list) {
    return std::any_of(list.begin(), list.end(), [&](const street_name& s) { return same_street(s, own); });
  };
  // A suffix that the street does not have is no clue.
  if (!has_own(found)) found = candidates(false);
  distinct(found, &names, &zips);
  if (names.size() > 1) {
    // The number itself names one address when only one candidate has a
    // delivery point at it (the truth's own or another): the ranges, which
    // the truth does not hold, and the delivery point tie rule decide
    // whether a match takes it.
    std::vector<street_name> with_number;
    std::copy_if(found.begin(), found.end(), std::back_inserter(with_number),
                 [&](const street_name& s) { return index.has_number(s, primary); });
    std::set<std::string> holding, holding_zips;
    distinct(with_number, &holding, &holding_zips);
    return holding.size() == 1 ? "either" : "nocode";
  }
  if (zips.size() > 1) return "either";  // one street in several ZIPs of the city: the number decides
  return "code";
}

}  // namespace

int edit_distance(const std::string& a, const std::string& b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[n][m];
}

expectation decide_expectation(const perturbed_record& r, const truth_line& truth, const kind_context& c) {
  expectation e = truth_code(truth);
  const auto uncoded = [&](const char* how) { return expectation{how, truth.zip, "", "", ""}; };
  if (has_kind(r, "no_unit") || has_kind(r, "wrong_unit")) {
    const truth_row* building = c.index.building_default(truth);
    if (building == nullptr) return uncoded("either");  // no default to expect
    e.addon = building->t.addon;
    e.dp = building->t.dp;
    e.dpv.assign(1, has_kind(r, "no_unit") ? 'D' : 'S');
  }
  // A firm line above or below the delivery line stands beside it and
  // names the firm as a name line does, unless it reads as part of the
  // delivery part: below the street such a line is a line after the street
  // line, whose words no search takes and whose cost as unused tokens drops
  // every street candidate above 15 (at 15 or less the scoring of what is
  // left decides); above it, it may be taken for the delivery line.
  const bool firm_line = r.order == line_order::firm_below_street || r.order == line_order::firm_above_street;
  if (firm_line && firm_reads_as_delivery(truth.firm)) {
    const bool dropped = r.order == line_order::firm_below_street && street_like(truth) &&
                         firm_unused_cost(truth.firm) > 15;
    return uncoded(dropped ? "nocode" : "either");
  }
  // Of a street line and a PO box line the lower one is coded; a street
  // of a station name beside the box is left to either.
  const bool dual = r.order == line_order::box_below_street || r.order == line_order::box_above_street;
  if (dual && names_a_station(truth)) return uncoded("either");
  if (r.order == line_order::box_below_street) return truth_code(r.dual_box);
  const bool zip_known = r.t.zip == truth.zip;
  // A lacs line converts through its old line within its own ZIP; with
  // another ZIP or none nothing leads to the new address.
  if (truth.kind == "lacs" && !zip_known) return uncoded("nocode");
  // A non-postal name is no postal city: with another ZIP written, both the
  // city and the ZIP of the last line are changed, more than a match may
  // make; but a street of the name in the written ZIP may be what the
  // input names (1041 WHITE in CANAL STREET 10151, which holds WHITE TRL).
  if (has_kind(r, "alias_city") && r.t.city != truth.city && !r.t.zip.empty() && !zip_known) {
    const auto& there = c.index.zip_streets(r.t.zip);
    const bool named_there = street_like(truth) && std::any_of(there.begin(), there.end(), [&](const street_name& s) {
                               return s.name == truth.street;
                             });
    return uncoded(named_there ? "either" : "nocode");
  }
  const bool city_known =
      r.t.city == truth.city || (has_kind(r, "alias_city") && r.t.state == truth.state && !r.t.city.empty());
  // Without the right ZIP the city is searched; a changed city name cannot
  // be told from another city by these rules.
  if (!zip_known && !city_known) return uncoded("either");
  if (street_like(truth)) {
    const std::vector<street_name>& area =
        zip_known ? c.index.zip_streets(truth.zip) : c.index.city_streets(truth.city, truth.state);
    const std::string rule = street_rule(street_of(r.t), street_of(truth), r.t.primary, area,
                                         c.index.city_streets(truth.city, truth.state), c.index);
    if (rule != "code") return uncoded(rule.c_str());
  } else if (!zip_known && (c.index.city_zips(truth.city, truth.state).size() > 1 || r.t.city != truth.city ||
                             c.index.has_box_section(r.t.zip, truth.street))) {
    // A box or route number of a city of several ZIPs; or of a city written
    // with a non-postal name, which may stand for several post offices
    // (QUEENS); or the written ZIP, of another city, has the same box
    // section or route: the input may name a box there.
    return uncoded("either");
  }
  return e;
}

std::string expectation_text(const perturbed_record& r, const expectation& e) {
  std::string kinds;
  for (const std::string& k : r.kinds) kinds += (kinds.empty() ? "" : ",") + k;
  if (kinds.empty()) kinds = "none";
  return std::to_string(r.id) + "\t" + kinds + "\t" + e.expect + "\t" + e.zip + "\t" + e.addon + "\t" + e.dp + "\t" +
         e.dpv;
}
