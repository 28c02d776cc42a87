/*
 * Turns the JSON description of a universe into the plain structs of universe.h. parse_universe
 * wraps the document in an entry, and the parse functions below read it section by section,
 * through child entries that carry their own path, so that an error names the place it concerns.
 * Errors travel as exceptions and become a text only in parse_universe, which gives up at the
 * first one. Checks here cover the form of the fields; references such as a street's id or a
 * city's name are kept as texts and not resolved. Keys that no reader asks for are ignored.
 * universe_zips is separate: it indexes a finished universe by ZIP.
 */
#include "tools/refgen/universe.h"

#include <stdexcept>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// A description error with the path of the entry it concerns.
struct bad_entry : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the fields of one JSON object, remembering where it is for errors.
class entry {
 public:
  // Copies the JSON value into j_. Child entries are built from lists that are local to entries(),
  // so a reference would dangle once that function returns.
  entry(const json& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j_.is_object()) fail("expected an object");
  }
  // Being [[noreturn]], it lets callers use a value right after the check that calls it, with no
  // return of their own.
  [[noreturn]] void fail(const std::string& what) const { throw bad_entry(path_ + ": " + what); }
  const std::string& path() const { return path_; }

  // An explicit null counts as absent, so the fallbacks apply to it as well. keys() is the
  // exception and tests contains() itself, because null has a meaning there.
  bool has(const char* key) const { return j_.contains(key) && !j_.at(key).is_null(); }

  // `required` asks only for the key's presence: an empty text that is given passes and comes back
  // empty, just as an absent optional one does.
  std::string text(const char* key, bool required = false) const {
    if (!has(key)) {
      if (required) fail(std::string("missing \"") + key + "\"");
      return {};
    }
    if (!j_.at(key).is_string()) fail(std::string("\"") + key + "\" must be a text");
    return j_.at(key).get<std::string>();
  }
  int number(const char* key, int fallback) const {
    if (!has(key)) return fallback;
    // Accepts only numbers written as integers: 5 passes, 5.0 and "5" do not.
    if (!j_.at(key).is_number_integer()) fail(std::string("\"") + key + "\" must be an integer");
    return j_.at(key).get<int>();
  }
  bool flag(const char* key, bool fallback) const {
    if (!has(key)) return fallback;
    if (!j_.at(key).is_boolean()) fail(std::string("\"") + key + "\" must be true or false");
    return j_.at(key).get<bool>();
  }
  // An empty text gives the fallback, like an absent key. The length is counted in bytes, so a
  // letter outside ASCII, which takes several bytes in UTF-8, is refused.
  char letter(const char* key, char fallback) const {
    const std::string t = text(key);
    if (t.empty()) return fallback;
    if (t.size() != 1) fail(std::string("\"") + key + "\" must be one letter");
    return t[0];
  }
  std::vector<std::string> texts(const char* key) const {
    std::vector<std::string> out;
    for (const json& v : list(key)) {
      if (!v.is_string()) fail(std::string("\"") + key + "\" must hold texts");
      out.push_back(v.get<std::string>());
    }
    return out;
  }
  // An absent or null key gives an empty list, which makes every list section of the description
  // optional.
  std::vector<json> list(const char* key) const {
    if (!has(key)) return {};
    if (!j_.at(key).is_array()) fail(std::string("\"") + key + "\" must be a list");
    return j_.at(key).get<std::vector<json>>();
  }
  // Each element of the list as an entry of its own.
  std::vector<entry> entries(const char* key) const {
    std::vector<entry> out;
    const std::vector<json> items = list(key);
    for (size_t i = 0; i < items.size(); ++i) {
      // Indexes in the path count from 0, so the third ZIP of the first state reports as
      // universe.states[0].zips[2].
      out.emplace_back(items[i], path_ + "." + key + "[" + std::to_string(i) + "]");
    }
    return out;
  }
  // Three outcomes: an absent key gives nullopt (no override), null gives an override with `none`
  // set, and [12, 34] gives key1 12 and key2 34. A has() test would merge the first two.
  std::optional<u_key_override> keys() const {
    if (!j_.contains("keys")) return std::nullopt;
    const json& k = j_.at("keys");
    if (k.is_null()) return u_key_override{true, 0, 0};
    if (!k.is_array() || k.size() != 2 || !k[0].is_number_integer() || !k[1].is_number_integer()) {
      fail("\"keys\" must be null or two integers");
    }
    return u_key_override{false, k[0].get<int>(), k[1].get<int>()};
  }
  // One text (for low and high alike) or a list of two texts.
  std::pair<std::string, std::string> text_pair(const char* key) const {
    // Needs the key to be present: at() would otherwise throw the library's own exception, which
    // carries no path. Callers test has() first or go through optional_text_pair.
    const json& v = j_.at(key);
    if (v.is_string()) return {v.get<std::string>(), v.get<std::string>()};
    if (!v.is_array() || v.size() != 2 || !v[0].is_string() || !v[1].is_string()) {
      fail(std::string("\"") + key + "\" must be a text or two texts");
    }
    return {v[0].get<std::string>(), v[1].get<std::string>()};
  }
  // text_pair, or two empty texts when the key is absent.
  std::pair<std::string, std::string> optional_text_pair(const char* key) const {
    return has(key) ? text_pair(key) : std::pair<std::string, std::string>{};
  }
  std::pair<int, int> number_pair(const char* key, std::pair<int, int> fallback) const {
    if (!has(key)) return fallback;
    const json& v = j_.at(key);
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer()) {
      fail(std::string("\"") + key + "\" must be two integers");
    }
    return {v[0].get<int>(), v[1].get<int>()};
  }
  // Defined after parse_range, which it calls and which in turn needs the complete class.
  std::vector<u_range> ranges(const char* key) const;
  u_street_name street_name(const char* key) const {
    if (!has(key)) fail(std::string("missing \"") + key + "\"");
    // The name parts sit in a nested object, and its key is added to the path, as in
    // universe.states[0].aliases[1].alias. Only "name" is required in it.
    const entry e(j_.at(key), path_ + "." + key);
    return u_street_name{e.text("predir"), e.text("name", true), e.text("suffix"), e.text("postdir")};
  }

 private:
  json j_;
  std::string path_;
};

// Reads one ZIP+4 record and enforces its two choices: one form of number (range, default or
// name), and either an add-on or a code.
u_range parse_range(const entry& e) {
  u_range r;
  // "default": false counts as not given, so it may stand beside a range; a "range" together with
  // "default": true adds up to 2 and is refused.
  const int forms = (e.has("range") ? 1 : 0) + (e.flag("default", false) ? 1 : 0) + (e.has("name") ? 1 : 0);
  if (forms != 1) e.fail("give exactly one of \"range\", \"default\": true or \"name\"");
  if (e.has("range")) {
    std::tie(r.low, r.high) = e.text_pair("range");
  } else if (e.has("name")) {
    r.name = e.text("name");
  } else {
    r.low = r.high = "-DR-";
  }
  r.text = e.flag("text", false);
  // 0 stays in the record when no parity is given and stands for the parity of the low number.
  r.parity = e.letter("parity", 0);
  r.code = e.text("code");
  if (e.has("addon")) {
    std::tie(r.addon_low, r.addon_high) = e.text_pair("addon");
    // A single add-on is stored with an empty high, the mark for "no add-on range". "1234" and
    // ["1234", "1234"] both end as low 1234 and high empty, while ["1234", "1240"] keeps both.
    if (r.addon_high == r.addon_low) r.addon_high.clear();
  }
  // The two sides are equal when both texts are empty or both are filled, so this one test refuses
  // a record with neither and a record with both.
  if (r.code.empty() == r.addon_low.empty()) e.fail("give either \"addon\" or \"code\"");
  r.route = e.text("route");
  r.city = e.text("city");
  r.aux = e.number("aux", 0);
  r.mark_l = e.flag("mark_l", false);
  return r;
}

std::vector<u_range> entry::ranges(const char* key) const {
  std::vector<u_range> out;
  for (const entry& e : entries(key)) out.push_back(parse_range(e));
  return out;
}

// Here a single add-on keeps its high equal to its low, unlike in parse_range, because
// u_elot_entry has no empty form for it.
u_elot_route parse_elot_route(const entry& e) {
  u_elot_route r{e.text("zip", true), e.text("route", true), {}};
  for (const entry& x : e.entries("entries")) {
    u_elot_entry n;
    if (!x.has("addon")) x.fail("missing \"addon\"");
    std::tie(n.addon_low, n.addon_high) = x.text_pair("addon");
    // Without "points" the entry covers delivery points 0 to 99, that is, the whole add-on.
    std::tie(n.point_low, n.point_high) = x.number_pair("points", {0, 99});
    // Tested by hand because number() has no required form and would quietly give sequence 0.
    if (!x.has("sequence")) x.fail("missing \"sequence\"");
    n.sequence = x.number("sequence", 0);
    n.direction = x.letter("direction", 'A');
    r.entries.push_back(n);
  }
  return r;
}

// Reads the lists of one state in a fixed order, but no list depends on another having been read.
u_state parse_state(const entry& s) {
  u_state st;
  st.code = s.text("code", true);
  // The braces fill the struct by position, here and in the similar lines below, so the values
  // must follow the field order in universe.h. Two texts swapped there would still compile. Braced
  // values are evaluated left to right, so the first bad field is the one reported.
  for (const entry& e : s.entries("counties")) st.counties.push_back({e.number("number", 0), e.text("name", true)});
  for (const entry& e : s.entries("cities")) {
    st.cities.push_back({e.text("name", true), e.text("abbreviation"), e.text("group")});
  }
  for (const entry& e : s.entries("zips")) {
    u_zip z;
    z.zip = e.text("zip", true);
    z.city = e.text("city", true);
    z.finance = e.number("finance", 0);
    z.county = e.number("county", 0);
    z.po_box_ranges = e.ranges("po_boxes");
    // The fallback is -1, not 0, so that a route number of 0 stays distinct from no general
    // delivery.
    z.general_delivery_route = e.number("general_delivery_route", -1);
    z.unique = e.flag("unique", false);
    for (const json& f : e.list("flags")) {
      // Only these two bits may be set by hand. They are combined with OR, so [8, 32] gives 40 and
      // a repeated value changes nothing.
      if (!f.is_number_integer() || (f.get<int>() != 8 && f.get<int>() != 32)) e.fail("\"flags\" may hold 8 and 32");
      z.extra_flags |= f.get<int>();
    }
    st.zips.push_back(std::move(z));
  }
  for (const entry& e : s.entries("non_postal")) {
    st.non_postal.push_back(
        {e.text("name", true), e.texts("zips"), e.number("kind", 0), e.flag("mailing", false), e.text("full_name")});
  }
  for (const entry& e : s.entries("urbanizations")) {
    st.urbanizations.push_back({e.text("name", true), e.texts("zips"), e.flag("shown", true), e.keys()});
  }
  for (const entry& e : s.entries("streets")) {
    u_street t;
    t.id = e.text("id", true);
    t.zip = e.text("zip", true);
    t.predir = e.text("predir");
    t.name = e.text("name", true);
    t.suffix = e.text("suffix");
    t.postdir = e.text("postdir");
    t.urbanization = e.text("urbanization");
    t.svc = e.number("svc", 0);
    t.keys = e.keys();
    t.ranges = e.ranges("ranges");
    st.streets.push_back(std::move(t));
  }
  // The two lists fill separate blocks of the highrise row, and either may be absent.
  for (const entry& e : s.entries("highrises")) {
    st.highrises.push_back({e.text("street", true), e.text("sno"), e.text("unit"), e.text("building"),
                            e.ranges("ranges"), e.ranges("default_ranges")});
  }
  // A firm's own add-on range comes as two separate keys, not as the "addon" pair of a range
  // record, and a low without a high is accepted as it stands.
  for (const entry& e : s.entries("firms")) {
    u_firm f;
    f.street = e.text("street", true);
    f.name = e.text("name", true);
    f.kind = e.number("kind", 1);
    f.number = e.text("number");
    f.word = e.text("word");
    f.sno = e.text("sno");
    f.unit = e.text("unit");
    f.addon_low = e.text("addon_low");
    f.addon_high = e.text("addon_high");
    f.route = e.number("route", 0);
    f.ranges = e.ranges("ranges");
    st.firms.push_back(std::move(f));
  }
  // The base street is named by its id, the alias by its parts in a nested object. Empty low, high
  // and parity mean the alias holds for the whole street.
  for (const entry& e : s.entries("aliases")) {
    st.aliases.push_back({e.text("street", true), e.street_name("alias"), e.letter("type", 'A'), e.text("low"),
                          e.text("high"), e.text("parity")});
  }
  // The moved street is given by its name parts, not by an id, so it needs no entry in "streets".
  for (const entry& e : s.entries("zip_moves")) {
    st.zip_moves.push_back({e.text("old_zip", true), e.street_name("street"), e.text("new_zip", true), e.text("low"),
                            e.text("high"), e.text("parity")});
  }
  // "default" is an integer here, while in a range record the same key is true or false.
  for (const entry& e : s.entries("unique_rows")) {
    st.unique_rows.push_back({e.text("zip", true), e.text("addon_low", true), e.text("addon_high", true),
                              e.number("route", 0), e.letter("type", 'S'), e.text("street"), e.number("default", 0),
                              e.text("firm")});
  }
  for (const entry& e : s.entries("routes")) {
    st.routes.push_back({e.text("zip", true), e.flag("rural", true), e.number("number", 0), e.ranges("ranges")});
  }
  for (const entry& e : s.entries("alternate_buildings")) {
    st.alternate_buildings.push_back(
        {e.text("street", true), e.text("sno"), e.text("alternate_street", true), e.text("alternate_sno")});
  }
  for (const entry& e : s.entries("elot")) st.elot.push_back(parse_elot_route(e));
  return st;
}

u_dpv parse_dpv(const entry& d) {
  u_dpv out;
  for (const entry& e : d.entries("points")) {
    out.points.push_back({e.text("zip4", true), e.text("primary"), e.text("designator"), e.text("secondary"),
                          e.flag("cmra", false), e.flag("vacant", false), e.flag("no_stat", false)});
  }
  for (const entry& e : d.entries("replacements")) {
    out.replacements.push_back({e.text("zip4", true), e.text("addon", true)});
  }
  return out;
}

u_lacs_record parse_lacs_record(const entry& e) {
  u_lacs_record r;
  r.zip4 = e.text("zip4", true);
  r.no_address = e.flag("no_address", false);
  // A record without a new address ends here: its other keys are not read, and "last_line",
  // required below, may be missing.
  if (r.no_address) return r;
  r.type = e.letter("type", 'S');
  r.predir = e.text("predir");
  r.street = e.text("street");
  r.suffix = e.text("suffix");
  r.postdir = e.text("postdir");
  // A single text fills both ends, so "primary": "12" gives low 12 and high 12; an absent key
  // leaves both empty. The secondary and add-on pairs work alike, and the add-on's high is not
  // cleared as it is in parse_range.
  std::tie(r.primary_low, r.primary_high) = e.optional_text_pair("primary");
  r.primary_parity = e.text("parity");
  r.designator = e.text("designator");
  std::tie(r.secondary_low, r.secondary_high) = e.optional_text_pair("secondary");
  r.secondary_parity = e.text("secondary_parity");
  std::tie(r.addon_low, r.addon_high) = e.optional_text_pair("addon");
  r.last_line = e.text("last_line", true);
  r.route = e.text("route");
  return r;
}

u_lacslink parse_lacslink(const entry& l) {
  u_lacslink out;
  for (const entry& e : l.entries("lines")) {
    out.lines.push_back({e.text("zip", true), e.text("line", true), e.text("new_key", true), e.text("secondary")});
  }
  for (const entry& e : l.entries("records")) out.records.push_back(parse_lacs_record(e));
  for (const entry& e : l.entries("cities")) {
    out.cities.push_back({e.text("last_line", true), e.text("state", true), e.text("city", true)});
  }
  for (const entry& e : l.entries("sides")) out.sides.push_back({e.text("zip4", true), e.letter("side", 'L')});
  // The name parts stand beside "zip" in the same object, so they are read one by one;
  // street_name() expects them nested under a key.
  for (const entry& e : l.entries("streets")) {
    out.streets.push_back(
        {e.text("zip", true), {e.text("predir"), e.text("name", true), e.text("suffix"), e.text("postdir")}});
  }
  for (const entry& e : l.entries("urbanizations")) {
    out.urbanizations.push_back({e.text("zip4", true), e.text("name", true)});
  }
  return out;
}

}  // namespace

// One slot per five-digit number, indexed by its value: "00501" goes to slot 501. The slots point
// at the elements of u.states, so adding to or moving that vector would leave them dangling.
universe_zips::universe_zips(const universe& u) : by_zip_(100000, nullptr) {
  // The first state that lists a ZIP holds it.
  for (auto st = u.states.rbegin(); st != u.states.rend(); ++st) {
    // The walk goes from the last state to the first, so an earlier state overwrites a later one.
    // If states 0 and 2 both list a ZIP, state 2 is written first and state 0 replaces it.
    for (const u_zip& z : st->zips) {
      // A text that is not exactly five digits is skipped, which keeps the index below 100000 and
      // std::stoul from throwing.
      if (z.zip.size() == 5 && z.zip.find_first_not_of("0123456789") == std::string::npos) by_zip_[std::stoul(z.zip)] = &*st;
    }
  }
}

// Null means either a malformed ZIP or one that no state lists; callers cannot tell the two apart.
// The form check comes first because it also bounds the index.
const u_state* universe_zips::state_of(std::string_view zip) const {
  if (zip.size() != 5 || zip.find_first_not_of("0123456789") != std::string_view::npos) return nullptr;
  return by_zip_[std::stoul(std::string(zip))];
}

// `error` is written only on failure; on success it keeps whatever the caller had in it.
std::optional<universe> parse_universe(const std::string& json_text, std::string& error) {
  try {
    const json doc = json::parse(json_text);
    // The document itself must be an object: a list at the top fails with "universe: expected an
    // object".
    const entry root(doc, "universe");
    universe u;
    u.suffixes = root.texts("suffixes");
    u.unit_designators = root.texts("unit_designators");
    for (const entry& s : root.entries("states")) u.states.push_back(parse_state(s));
    for (const entry& c : root.entries("congress")) {
      // Without "low" and "high" the district covers add-ons 0 to 9999, the whole ZIP.
      u.congress.push_back({c.text("zip", true), c.number("low", 0), c.number("high", 9999), c.text("district", true)});
    }
    // An absent or null section leaves the struct at its defaults, with empty lists. The test must
    // come before doc.at(), which throws on a missing key.
    if (root.has("suitelink")) {
      const entry s(doc.at("suitelink"), "universe.suitelink");
      u.suitelink.dropped_words = s.texts("dropped_words");
      for (const entry& t : s.entries("translations")) {
        u.suitelink.translations.emplace_back(t.text("raw", true), t.text("xlt", true));
      }
      u.suitelink.zip9 = s.texts("zip9");
      for (const entry& r : s.entries("records")) {
        u.suitelink.records.push_back({r.text("zip4", true), r.text("primary", true), r.text("firm", true),
                                       r.text("designator"), r.text("secondary")});
      }
    }
    if (root.has("dpv")) u.dpv = parse_dpv(entry(doc.at("dpv"), "universe.dpv"));
    // An empty delivery_point is kept as it is and stands for every point of the ZIP+4.
    for (const entry& r : root.entries("rdi_business")) {
      u.rdi_business.push_back({r.text("zip4", true), r.text("delivery_point")});
    }
    if (root.has("lacslink")) u.lacslink = parse_lacslink(entry(doc.at("lacslink"), "universe.lacslink"));
    u.ews_description = root.text("ews_description");
    for (const entry& e : root.entries("ews")) {
      u.ews.push_back({e.text("zip", true), e.text("predir"), e.text("name", true), e.text("suffix"), e.text("postdir")});
    }
    return u;
  } catch (const json::exception& e) {
    // Catches the library's own exceptions, mainly syntax errors from json::parse. They are not
    // related to bad_entry, so the order of the two handlers does not matter.
    error = std::string("not a JSON document: ") + e.what();
  } catch (const bad_entry& e) {
    error = e.what();
  }
  return std::nullopt;
}
