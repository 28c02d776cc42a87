/*
 * Holds the ways an address record can be altered, as a table of named rows, and the code behind
 * each row. A row pairs a test on the truth line with a function that changes a perturbed_record:
 * some rewrite fields of r.t, others only set a marker such as r.order or r.letters for the
 * writing of the list row. An apply function counts on its test having passed. Random choices go
 * through chooser::pick, so the number and order of picks are part of the result: changing them
 * changes what a seed or a test script gives.
 */
#include "tools/perturb/perturb_kinds.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// Neighbouring keys of each letter on a QWERTY keyboard.
constexpr std::array<std::string_view, 26> kNeighbourKeys = {
    "QWSZ", "VGHN", "XDFV", "SERFCX", "WSDR", "DRTGVC", "FTYHBV", "GYUJNB", "UJKO", "HUIKMN", "JIOLM", "KOP",
    "NJK",  "BHJM", "IKLP", "OL",     "WA",   "EDFT",   "AWEDXZ", "RFGY", "YHJI", "CFGB", "QASE", "ZSDC",
    "TGHU", "ASX"};

// The five most frequent suffixes, which wrong_suffix writes instead.
constexpr std::array<std::string_view, 5> kCommonSuffixes = {"ST", "AVE", "RD", "DR", "LN"};

// Variants of Publication 28 that odd_abbreviations writes: each reads back
// as its standard suffix.
struct odd_forms {
  std::string_view suffix;
  std::array<std::string_view, 3> forms;
  // How many forms are filled, from the front. odd_suffix_forms ends its span here, so an empty
  // filler is never drawn: TER has a count of 1 and gives TERR alone.
  int count;
};
constexpr odd_forms kOddSuffixes[] = {
    {"AVE", {"AV", "AVEN", "AVNUE"}, 3}, {"ST", {"STR", "STRT", ""}, 2},   {"BLVD", {"BOUL", "BOULV", ""}, 2},
    {"DR", {"DRIV", "DRV", ""}, 2},      {"CIR", {"CIRC", "CRCL", ""}, 2}, {"PKWY", {"PARKWY", "PKY", ""}, 2},
    {"HWY", {"HIWAY", "HWAY", ""}, 2},   {"TER", {"TERR", "", ""}, 1},     {"CT", {"CRT", "", ""}, 1},
    {"LN", {"LANES", "", ""}, 1},        {"TRL", {"TRAILS", "", ""}, 1}};

// True for the line types that carry a street address. A lacs line is left out because the list
// shows its old_line, such as RR 81 BOX 1713, where a changed street, suffix or directional would
// not appear.
bool street_like(const truth_line& t) {
  return (t.type == 'S' || t.type == 'H' || t.type == 'F') && t.kind != "lacs";
}
bool has_unit(const truth_line& t) { return t.type == 'H' && !t.secondary.empty() && t.kind != "lacs"; }
bool has_directional(const truth_line& t) { return street_like(t) && (!t.predir.empty() || !t.postdir.empty()); }
// The same form as the keys that read_city_aliases_file stores, ROCHESTER|NY for example; the two
// must stay alike or no alias is found.
std::string city_key(const truth_line& t) { return t.city + "|" + t.state; }

bool always(const truth_line&, const kind_context&) { return true; }
void nothing(perturbed_record&, const kind_context&, chooser&) {}

// The letters of words of 5 letters or more: where a typo may fall.
std::vector<std::size_t> typo_places(const std::string& text) {
  std::vector<std::size_t> places;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const bool letters = std::all_of(text.begin() + static_cast<long>(start), text.begin() + static_cast<long>(end),
                                     [](char c) { return c >= 'A' && c <= 'Z'; });
    // One character outside A to Z rules out the whole word, which keeps typo's index into the key
    // table within 0 to 25. CALLE LUNA gives places 0 to 4 only, as LUNA is a letter short.
    if (letters && end - start >= 5) {
      for (std::size_t i = start; i < end; ++i) places.push_back(i);
    }
    start = end + 1;
  }
  return places;
}

// The choices in this order: the edit, the letter, the key.
std::string typo_of(const std::string& text, chooser& choose) {
  // Each pick is a statement of its own because C++ does not fix the order in which the arguments
  // of a call are evaluated; picks written inside the call could change places between compilers.
  const int edit = static_cast<int>(choose.pick(5));
  const uint64_t at = choose.pick(1000);
  const uint64_t key = choose.pick(6);
  return typo(text, edit, at, key);
}
void typo_street(perturbed_record& r, const kind_context&, chooser& choose) { r.t.street = typo_of(r.t.street, choose); }
void typo_city(perturbed_record& r, const kind_context&, chooser& choose) { r.t.city = typo_of(r.t.city, choose); }

void no_suffix(perturbed_record& r, const kind_context&, chooser&) { r.t.suffix.clear(); }
// The line's own suffix is taken out before the pick, so the result always differs. For ST the
// choices are AVE, RD, DR and LN, and pick 0 gives AVE; for BLVD all five remain, so others is
// never empty.
void wrong_suffix(perturbed_record& r, const kind_context&, chooser& choose) {
  std::vector<std::string_view> others;
  for (std::string_view s : kCommonSuffixes) {
    if (s != r.t.suffix) others.push_back(s);
  }
  r.t.suffix = others[choose.pick(others.size())];
}

void no_directional(perturbed_record& r, const kind_context&, chooser& choose) {
  // The pick is made only when both sides are filled. With one side filled, that side is cleared
  // and no choice is used up.
  const bool pre = !r.t.predir.empty() && (r.t.postdir.empty() || choose.pick(2) == 0);
  (pre ? r.t.predir : r.t.postdir).clear();
}
void moved_directional(perturbed_record& r, const kind_context&, chooser&) { std::swap(r.t.predir, r.t.postdir); }

void wrong_zip(perturbed_record& r, const kind_context& c, chooser& choose) {
  // Looked up by r.truth, as typo_city may already have changed r.t.city: it shares no conflict
  // bit with wrong_zip and stands earlier in the table.
  const std::set<std::string>& zips = c.index.city_zips(r.truth.city, r.truth.state);
  // A city of one ZIP goes straight to the digit change without using up a choice. With two or
  // more, others keeps at least one, since a set holds the line's own ZIP once at most.
  if (zips.size() > 1 && choose.pick(2) == 0) {
    std::vector<std::string> others;
    for (const std::string& z : zips) {
      if (z != r.truth.zip) others.push_back(z);
    }
    r.t.zip = others[choose.pick(others.size())];
    return;
  }
  const std::size_t at = choose.pick(r.t.zip.size());
  // Adds 1 to 9 modulo 10, so the digit never stays the same: digit 2 with pick 2 gives (2 + 1 +
  // 2) % 10 = 5. The ZIP must not be empty here; CONFLICT_ZIP keeps no_zip off the same record.
  r.t.zip[at] = static_cast<char>('0' + (r.t.zip[at] - '0' + 1 + static_cast<int>(choose.pick(9))) % 10);
}
void no_zip(perturbed_record& r, const kind_context&, chooser&) { r.t.zip.clear(); }
void zip_only(perturbed_record& r, const kind_context&, chooser&) {
  r.t.city.clear();
  r.t.state.clear();
}
bool has_alias(const truth_line& t, const kind_context& c) { return c.aliases.count(city_key(t)) != 0; }
void alias_city(perturbed_record& r, const kind_context& c, chooser& choose) {
  // at throws for a city without aliases, so has_alias must have passed. The key comes from
  // r.truth, the line that test looked at.
  const std::vector<std::string>& names = c.aliases.at(city_key(r.truth));
  r.t.city = names[choose.pick(names.size())];
}

bool unit_forms_apply(const truth_line& t, const kind_context&) { return has_unit(t); }
void unit_forms(perturbed_record& r, const kind_context&, chooser& choose) {
  // A unit on its own line needs address2, which an urbanization takes.
  const uint64_t forms = r.t.urbanization.empty() ? 3 : 2;
  // own_line stands last so that a pick from 2 forms cannot reach it.
  r.unit = std::array{unit_form::hash, unit_form::unit_word, unit_form::own_line}[choose.pick(forms)];
}
// The building needs a default line, because that is where a point with a missing or unknown unit
// is expected to code: in the tests APT 1 of 9000 HUDSON ST then gets the default's 1050.
bool building_unit(const truth_line& t, const kind_context& c) {
  return has_unit(t) && t.kind == "point" && c.index.building_default(t) != nullptr;
}
void no_unit(perturbed_record& r, const kind_context&, chooser&) {
  r.t.unit.clear();
  r.t.secondary.clear();
}
void wrong_unit(perturbed_record& r, const kind_context& c, chooser& choose) {
  const std::set<std::string>& units = c.index.building_units(r.truth);
  std::string secondary;
  do {
    // Numbers from 9100 to 9999, redrawn while the building holds the one drawn; pick 1 gives
    // 9101. The loop needs one of these 900 to be free. The unit word stays as it is.
    secondary = std::to_string(9100 + choose.pick(900));
  } while (units.count(secondary) != 0);
  r.t.secondary = secondary;
}

bool swapped_lines_apply(const truth_line& t, const kind_context&) { return !t.urbanization.empty(); }
void swapped_lines(perturbed_record& r, const kind_context&, chooser&) { r.order = line_order::swapped; }

// A firm written as an address line: the list's columns leave no room for
// an urbanization beside it.
bool firm_line_apply(const truth_line& t, const kind_context&) {
  return !t.firm.empty() && t.urbanization.empty() && t.kind != "lacs";
}
void firm_above(perturbed_record& r, const kind_context&, chooser&) { r.order = line_order::firm_above_street; }
void firm_below(perturbed_record& r, const kind_context&, chooser&) { r.order = line_order::firm_below_street; }
bool unit_above_apply(const truth_line& t, const kind_context&) { return has_unit(t) && t.urbanization.empty(); }
void unit_above(perturbed_record& r, const kind_context&, chooser&) { r.order = line_order::unit_above_street; }
// A street line beside a PO box of its ZIP.
bool dual_apply(const truth_line& t, const kind_context& c) {
  return street_like(t) && t.urbanization.empty() && t.unit.empty() && t.secondary.empty() &&
         c.index.zip_box(t.zip) != nullptr;
}
void dual(perturbed_record& r, const kind_context& c, chooser& choose) {
  // dual_apply found this box by the truth's ZIP. CONFLICT_ZIP keeps the kinds that change r.t.zip
  // off the record, so the same lookup succeeds here.
  r.dual_box = c.index.zip_box(r.t.zip)->t;
  r.order = choose.pick(2) == 0 ? line_order::box_below_street : line_order::box_above_street;
}
void last_line_one_field(perturbed_record& r, const kind_context&, chooser&) { r.one_field_last_line = true; }

void long_forms(perturbed_record& r, const kind_context&, chooser&) { r.long_words = true; }
bool long_forms_apply(const truth_line& t, const kind_context&) {
  return street_like(t) && (!t.predir.empty() || !t.suffix.empty() || !t.postdir.empty());
}
bool odd_abbreviations_apply(const truth_line& t, const kind_context&) {
  return street_like(t) && !odd_suffix_forms(t.suffix).empty();
}
void odd_abbreviations(perturbed_record& r, const kind_context&, chooser& choose) {
  // Not empty as long as r.t.suffix is still the truth's, which CONFLICT_SUFFIX sees to by keeping
  // no_suffix and wrong_suffix away; pick needs n > 0.
  const std::span<const std::string_view> forms = odd_suffix_forms(r.t.suffix);
  r.odd_suffix = forms[choose.pick(forms.size())];
}

bool box_forms_apply(const truth_line& t, const kind_context&) {
  return (t.type == 'P' || t.type == 'R') && t.kind != "lacs";
}
void box_forms(perturbed_record& r, const kind_context&, chooser& choose) {
  r.box = std::array{box_form::dotted, box_form::short_word, box_form::long_words}[choose.pick(3)];
}
bool no_urbanization_apply(const truth_line& t, const kind_context&) { return !t.urbanization.empty(); }
void no_urbanization(perturbed_record& r, const kind_context&, chooser&) { r.t.urbanization.clear(); }

void letter_case_kind(perturbed_record& r, const kind_context&, chooser& choose) {
  r.letters = choose.pick(2) == 0 ? letter_case::lower : letter_case::mixed;
}
void punctuation_kind(perturbed_record& r, const kind_context&, chooser& choose) {
  r.marks = std::array{punctuation::periods, punctuation::commas, punctuation::doubled_blanks}[choose.pick(3)];
}

// The compass direction opposite d (N and S, E and W swapped: NE gives SW).
std::string opposite_direction(const std::string& d) {
  std::string out = d;
  for (char& c : out) {
    c = c == 'N' ? 'S' : c == 'S' ? 'N' : c == 'E' ? 'W' : c == 'W' ? 'E' : c;
  }
  return out;
}
bool contradicting_directional_apply(const truth_line& t, const kind_context&) { return has_directional(t); }
// One of the street's directionals becomes the opposite one, on its side.
void contradicting_directional(perturbed_record& r, const kind_context&, chooser& choose) {
  // Chosen as in no_directional, and read from r.t, so it follows a directional that an earlier
  // kind put on the other side: PARK AVE E, moved and then reversed, gives W PARK AVE.
  const bool pre = !r.t.predir.empty() && (r.t.postdir.empty() || choose.pick(2) == 0);
  std::string& d = pre ? r.t.predir : r.t.postdir;
  d = opposite_direction(d);
}

bool typo_street_apply(const truth_line& t, const kind_context&) { return street_like(t) && can_typo(t.street); }
bool typo_city_apply(const truth_line& t, const kind_context&) { return can_typo(t.city); }
bool suffix_apply(const truth_line& t, const kind_context&) { return street_like(t) && !t.suffix.empty(); }
bool directional_apply(const truth_line& t, const kind_context&) { return has_directional(t); }
bool moved_apply(const truth_line& t, const kind_context&) {
  return has_directional(t) && (t.predir.empty() || t.postdir.empty());
}

// Row 0 must stay none: the draw and default_rates start at row 1. The kinds of a record are
// applied in table order, so a row's place decides what its function finds in r.t. Each later row
// takes part in the shuffle and uses a draw of its own per record, so adding, removing or moving
// one changes the files a seed gives. Two rows with a common conflict bit exclude each other; 0
// excludes none.
const perturb_kind kKinds[] = {
    {"none", 0, 0, "nothing changed", always, nothing},
    {"typo_street", 0.05, 0, "one edit in a street word of 5 letters or more", typo_street_apply, typo_street},
    {"typo_city", 0.03, CONFLICT_CITY, "one edit in a city word of 5 letters or more", typo_city_apply, typo_city},
    {"no_suffix", 0.04, CONFLICT_SUFFIX, "the suffix left out", suffix_apply, no_suffix},
    {"wrong_suffix", 0.03, CONFLICT_SUFFIX, "another of ST AVE RD DR LN", suffix_apply, wrong_suffix},
    {"no_directional", 0.03, CONFLICT_DIR, "a directional left out", directional_apply, no_directional},
    {"moved_directional", 0.02, CONFLICT_DIR, "the directional moved from before to after the name or back",
     moved_apply, moved_directional},
    {"wrong_zip", 0.04, CONFLICT_ZIP, "a digit changed, or another ZIP of the city", always, wrong_zip},
    {"no_zip", 0.04, CONFLICT_ZIP | CONFLICT_LAST, "the ZIP left out", always, no_zip},
    {"zip_only", 0.02, CONFLICT_ZIP | CONFLICT_CITY | CONFLICT_LAST, "the city and state left out", always,
     zip_only},
    {"alias_city", 0.02, CONFLICT_CITY, "a non-postal name of the city", has_alias, alias_city},
    {"unit_forms", 0.04, CONFLICT_UNIT, "the unit written #5, UNIT 5 or on its own line", unit_forms_apply,
     unit_forms},
    {"no_unit", 0.02, CONFLICT_UNIT, "the unit of a highrise point left out", building_unit, no_unit},
    {"wrong_unit", 0.02, CONFLICT_UNIT, "a unit number the building does not have", building_unit, wrong_unit},
    {"swapped_lines", 0.03, CONFLICT_LINES, "urbanization and street line swapped", swapped_lines_apply,
     swapped_lines},
    {"firm_above", 0.04, CONFLICT_LINES | CONFLICT_UNIT, "the firm written as a line above the delivery line",
     firm_line_apply, firm_above},
    {"firm_below", 0.02, CONFLICT_LINES | CONFLICT_UNIT, "the firm written as a line below the delivery line",
     firm_line_apply, firm_below},
    {"unit_above", 0.02, CONFLICT_LINES | CONFLICT_UNIT, "the unit written on its own line above the delivery line",
     unit_above_apply, unit_above},
    {"dual", 0.02, CONFLICT_LINES | CONFLICT_UNIT | CONFLICT_ZIP | CONFLICT_CITY | CONFLICT_LAST,
     "a PO box line of the ZIP written below or above the street line", dual_apply, dual},
    {"last_line_one_field", 0.04, CONFLICT_LAST, "the city column holds \"CITY ST ZIP\"", always,
     last_line_one_field},
    {"long_forms", 0.05, CONFLICT_FORMS, "directionals and suffix as full words (NORTH, STREET)", long_forms_apply,
     long_forms},
    {"odd_abbreviations", 0.03, CONFLICT_FORMS | CONFLICT_SUFFIX, "the suffix in an odd form (STR, AV, BOUL)",
     odd_abbreviations_apply, odd_abbreviations},
    {"box_forms", 0.04, 0, "P.O. BOX, POB, POST OFFICE BOX; RR 1 BX 3, RR1 BX 3, RURAL ROUTE 1 BOX 3",
     box_forms_apply, box_forms},
    {"no_urbanization", 0.02, 0, "the urbanization left out", no_urbanization_apply, no_urbanization},
    {"case", 0.08, 0, "lower or mixed case", always, letter_case_kind},
    {"punctuation", 0.08, 0, "periods after abbreviations, commas, or doubled blanks", always, punctuation_kind},
    {"contradicting_directional", 0.03, CONFLICT_DIR,
     "the opposite of one of the street's directionals", contradicting_directional_apply,
     contradicting_directional},
};

}  // namespace

std::span<const perturb_kind> perturb_kinds() { return kKinds; }

const perturb_kind* find_kind(std::string_view name) {
  for (const perturb_kind& k : kKinds) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

std::span<const std::string_view> odd_suffix_forms(std::string_view suffix) {
  for (const odd_forms& o : kOddSuffixes) {
    if (o.suffix == suffix) return std::span<const std::string_view>(o.forms.data(), static_cast<std::size_t>(o.count));
  }
  return {};
}

bool can_typo(const std::string& text) { return !typo_places(text).empty(); }

// at and key may be any numbers, as they are reduced here by the remainder, and an edit outside 0
// to 3 doubles the letter. For GRANT with edit 0, at 4 and key 2 the letter is T, its neighbours
// are RFGY, and the result is GRANG.
std::string typo(const std::string& text, int edit, uint64_t at, uint64_t key) {
  const std::vector<std::size_t> places = typo_places(text);
  if (places.empty()) return text;
  const std::size_t i = places[at % places.size()];
  const std::string_view near = kNeighbourKeys[static_cast<std::size_t>(text[i] - 'A')];
  const char neighbour = near[key % near.size()];
  std::string out = text;
  switch (edit) {
    case 0: out[i] = neighbour; break;
    case 1: {
      // With a different letter beside it in the word; two equal letters
      // give a neighbouring key instead.
      const bool next = i + 1 < out.size() && out[i + 1] != ' ' && out[i + 1] != out[i];
      const bool before = i > 0 && out[i - 1] != ' ' && out[i - 1] != out[i];
      if (next || before) {
        std::swap(out[i], out[next ? i + 1 : i - 1]);
      } else {
        out[i] = neighbour;
      }
      break;
    }
    case 2: out.erase(i, 1); break;
    case 3: out.insert(i, 1, neighbour); break;
    default: out.insert(i, 1, out[i]); break;
  }
  return out;
}
