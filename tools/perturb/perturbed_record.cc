/*
 * Turns a record's address parts and its writing options into the columns of one list row.
 * Delivery and unit words are first built as tokens, which are then joined with the chosen
 * punctuation into lines, and the lines are placed in address1 and address2. The line order is
 * applied to those filled columns, and letter case comes last so that it covers whatever ended up
 * in them. plain_delivery_line runs the same token steps on a record with default options.
 */
#include "tools/perturb/perturbed_record.h"

#include <cctype>

#include "common/pub28_words.h"

namespace {

struct token {
  std::string text;
  bool abbreviation = false;  // a directional or suffix: takes a period
};

// "RR 1" -> {"RR", "1"}.
std::pair<std::string, std::string> route_parts(const std::string& street) {
  const std::size_t blank = street.find(' ');
  if (blank == std::string::npos) return {street, ""};
  return {street.substr(0, blank), street.substr(blank + 1)};
}

std::string directional(const perturbed_record& r, const std::string& d) {
  if (!r.long_words) return d;
  const char* word = ams_directional_word(d.c_str());
  return word != nullptr ? word : d;
}

// An odd suffix wins over long_words; a suffix without a full word in the table stays as written.
std::string suffix(const perturbed_record& r) {
  if (!r.odd_suffix.empty()) return r.odd_suffix;
  if (!r.long_words) return r.t.suffix;
  const char* word = ams_suffix_word(r.t.suffix.c_str());
  return word != nullptr ? word : r.t.suffix;
}

std::vector<token> box_tokens(const perturbed_record& r) {
  const truth_line& t = r.t;
  if (t.type == 'P') {
    switch (r.box) {
      case box_form::as_is: return {{t.street}, {t.primary}};
      case box_form::dotted: return {{"P.O. BOX"}, {t.primary}};
      case box_form::short_word: return {{"POB"}, {t.primary}};
      case box_form::long_words: return {{"POST OFFICE BOX"}, {t.primary}};
    }
  }
  // With route "RR 1" and primary "3", the forms give "RR 1 BOX 3", "RR 1 BX 3", "RR1 BX 3" and
  // "RURAL ROUTE 1 BOX 3".
  const auto [route, number] = route_parts(t.street);
  const std::string long_route = route == "HC" ? "HIGHWAY CONTRACT" : "RURAL ROUTE";
  switch (r.box) {
    case box_form::as_is: return {{t.street}, {"BOX"}, {t.primary}};
    case box_form::dotted: return {{route + " " + number}, {"BX"}, {t.primary}};
    case box_form::short_word: return {{route + number}, {"BX"}, {t.primary}};
    case box_form::long_words: return {{long_route + " " + number}, {"BOX"}, {t.primary}};
  }
  return {};
}

// own_line falls to the default here, since it changes only the placement, which write_list_row
// decides.
std::vector<token> unit_tokens(const perturbed_record& r) {
  const truth_line& t = r.t;
  if (t.unit.empty() && t.secondary.empty()) return {};
  switch (r.unit) {
    case unit_form::hash: return {{"#" + t.secondary}};
    case unit_form::unit_word: return {{"UNIT"}, {t.secondary}};
    default: return {{t.unit}, {t.secondary}};
  }
}

std::vector<token> street_tokens(const perturbed_record& r) {
  const truth_line& t = r.t;
  std::vector<token> out;
  // Only short forms are marked as abbreviations, so a full word or an odd suffix gets no period.
  for (const token& k : {token{t.primary}, token{directional(r, t.predir), !r.long_words}, token{t.street},
                         token{suffix(r), !r.long_words && r.odd_suffix.empty()},
                         token{directional(r, t.postdir), !r.long_words}}) {
    // An empty part would otherwise leave an extra blank in the joined line.
    if (!k.text.empty()) out.push_back(k);
  }
  return out;
}

std::string joined(const std::vector<token>& tokens, punctuation marks) {
  std::string out;
  for (const token& k : tokens) {
    if (!out.empty()) out += marks == punctuation::doubled_blanks ? "  " : " ";
    out += k.text;
    // "123 N MAIN ST" becomes "123 N. MAIN ST." here.
    if (marks == punctuation::periods && k.abbreviation) out += '.';
  }
  return out;
}

// Only ever lowers letters: upper returns the text unchanged, so it relies on capitals coming in.
// In mixed, digits and apostrophes do not start a word: "5TH" becomes "5th" and "JOHN'S" becomes
// "John's".
std::string cased(std::string text, letter_case letters) {
  bool word_start = true;
  for (char& c : text) {
    const bool letter = std::isalpha(static_cast<unsigned char>(c)) != 0;
    if (letters == letter_case::lower || (letters == letter_case::mixed && !word_start)) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    word_start = !letter && !std::isdigit(static_cast<unsigned char>(c)) && c != '\'';
  }
  return text;
}

// The delivery line's words before the unit, by record type.
std::vector<token> delivery_tokens(const perturbed_record& r) {
  const truth_line& t = r.t;
  if (t.type == 'P' || t.type == 'R') return box_tokens(r);
  if (t.type == 'G') return {{t.street}};
  if (t.type == 'M') return {{t.street}, {"BOX"}, {t.primary}};  // "PSC 1234 BOX 56"
  return street_tokens(r);
}

}  // namespace

std::string plain_delivery_line(const truth_line& t) {
  perturbed_record r;
  r.t = t;
  // A lacs line is returned whole, before any tokens are built.
  if (t.kind == "lacs") return t.old_line;
  std::vector<token> tokens = delivery_tokens(r);
  for (token& k : unit_tokens(r)) tokens.push_back(std::move(k));
  return joined(tokens, punctuation::none);
}

list_row write_list_row(const perturbed_record& r) {
  const truth_line& t = r.t;
  list_row row;
  row.id = std::to_string(r.id);
  row.firm = t.firm;
  std::string delivery, unit_line;
  if (t.kind == "lacs") {
    delivery = t.old_line;
  } else {
    std::vector<token> tokens = delivery_tokens(r);
    std::vector<token> unit = unit_tokens(r);
    if (r.unit == unit_form::own_line || r.order == line_order::unit_above_street) {
      unit_line = joined(unit, r.marks);
    } else {
      // The comma is attached to the last delivery word, giving "123 MAIN ST, APT 5"; without a
      // unit there is none.
      if (!unit.empty() && r.marks == punctuation::commas) tokens.back().text += ',';
      tokens.insert(tokens.end(), unit.begin(), unit.end());
    }
    delivery = joined(tokens, r.marks);
  }
  if (!t.urbanization.empty()) {
    row.address1 = t.urbanization;
    row.address2 = delivery;
  } else {
    row.address1 = delivery;
    row.address2 = unit_line;
  }
  // Firm moves clear row.firm so the firm appears once. Where a line goes above, address1 is
  // copied down before it is overwritten.
  switch (r.order) {
    case line_order::plain: break;
    case line_order::swapped: std::swap(row.address1, row.address2); break;
    case line_order::firm_below_street:
      row.address2 = row.firm;
      row.firm.clear();
      break;
    case line_order::firm_above_street:
      row.address2 = row.address1;
      row.address1 = row.firm;
      row.firm.clear();
      break;
    case line_order::unit_above_street: std::swap(row.address1, row.address2); break;
    // The box line is built with default options, so the record's punctuation and box form do not
    // reach it; its letter case does.
    case line_order::box_below_street: row.address2 = plain_delivery_line(r.dual_box); break;
    case line_order::box_above_street:
      row.address2 = row.address1;
      row.address1 = plain_delivery_line(r.dual_box);
      break;
  }
  row.city = t.city;
  row.state = t.state;
  row.zip = t.zip;
  // Must precede the merge below, which then yields "CITY, ST ZIP" in the city column.
  if (r.marks == punctuation::commas && !row.city.empty()) row.city += ',';
  if (r.one_field_last_line) {
    row.city = row.city + " " + row.state + " " + row.zip;
    row.state.clear();
    row.zip.clear();
  }
  for (std::string* text : {&row.name, &row.firm, &row.address1, &row.address2, &row.city, &row.state}) {
    *text = cased(*text, r.letters);
  }
  return row;
}

// The column order must match kListColumns.
std::string list_row_text(const list_row& row) {
  return row.id + "\t" + row.name + "\t" + row.firm + "\t" + row.address1 + "\t" + row.address2 + "\t" + row.city +
         "\t" + row.state + "\t" + row.zip;
}
