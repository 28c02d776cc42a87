/*
 * Builds the printed lines of an address from its separate parts: delivery line, last line,
 * auxiliary line, and a fit of names and extra lines into four output lines. Null texts are read
 * as empty, and text is written into the caller's buffers through bounded_text. A delivery line
 * first gets a record type letter; box and route letters take a fixed form, and everything else is
 * written as a street followed by its unit. The only shared state is the option word set by
 * ams_aux_ctrl, which steers the choice of the auxiliary line and the place of the PMB number.
 */
#include "common/address_lines.h"

#include <atomic>
#include <string_view>

#include "common/bounded_text.h"

namespace {

// Relaxed order is enough because the word stands alone: no other data is published along with it.
std::atomic<int> line_options{kLineOptionsDefault};

// The view borrows the caller's text and is good only as long as that text is.
std::string_view view_of(const char* text) { return text == nullptr ? std::string_view() : text; }

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// The record type letter of a type text (see the header).
char record_type(std::string_view type, std::string_view name) {
  // An empty type gives '\0', which matches no box form and is therefore written as a street.
  if (type.empty()) return '\0';
  // Only a lower-case type looks at the name; an upper-case letter is taken as it stands, even
  // when the name is "PO BOX".
  if (is_lower(type[0])) return name == "PO BOX" ? 'P' : 'S';
  return type[0];
}

// A flag of 1 means that no option is needed. Any other flag is an option bit that must be set, so
// G, P and R records depend on the options and the other types do not.
bool may_take_alternate(char type, int options) {
  const int flag = pmb_type_flag(type);
  return flag == 1 || (options & flag) != 0;
}

// The parts of a delivery line, null texts read as empty.
struct delivery_parts {
  // The views point into the caller's texts or into local copies of them, so the struct must not
  // outlive the call that fills it.
  std::string_view primary, predir, name, suffix, postdir, designator, unit, secondary;
};

// Appends `part` after `separator`, or alone on an empty line; an empty
// part adds nothing.
void join(bounded_text& line, std::string_view separator, std::string_view part) {
  if (part.empty()) return;
  if (!line.empty()) line.append(separator);
  line.append(part);
}

// Box and route forms: true when `type` is one of them and the line is
// written. A box record without a number prints its street name.
bool write_box_form(bounded_text& line, char type, const delivery_parts& p, std::string_view separator) {
  // A false return has written nothing, so the caller can go on with the street form on the same
  // line.
  switch (type) {
    case 'G':
      line.append(p.name);
      return true;
    case 'M':
    case 'R':
      line.append(p.name);
      // Name "RR 2" with number 15 gives "RR 2 BOX 15"; without a number the name stands alone.
      if (!p.primary.empty()) {
        join(line, separator, "BOX");
        join(line, separator, p.primary);
      }
      return true;
    case 'P':
      if (p.primary.empty()) {
        line.append(p.name);
      } else {
        // The street name is not used once there is a number: number 15 gives "PO BOX 15" whatever
        // the name says.
        line.append("PO BOX");
        line.append(separator);
        line.append(p.primary);
      }
      return true;
    default:
      return false;
  }
}

bool has_unit_part(const delivery_parts& p) {
  return !p.designator.empty() || !p.unit.empty() || !p.secondary.empty();
}

// Primary number, directionals, name and suffix. With `spacing` the parts
// keep their places: an empty directional or name keeps its two blanks,
// and so does an empty suffix or post-directional before a later part.
void write_street(bounded_text& line, const delivery_parts& p, bool spacing) {
  if (!spacing) {
    for (std::string_view part : {p.primary, p.predir, p.name, p.suffix, p.postdir}) join(line, " ", part);
    return;
  }
  // With number 12, name MAIN and suffix ST, the line is "12", four blanks, "MAIN", two blanks,
  // "ST". If the suffix is empty too but a unit follows, both empty places are still written, so
  // six blanks stand between MAIN and the designator, the last two from write_units.
  const bool later_unit = has_unit_part(p);
  line.append(p.primary);
  line.append("  ");
  line.append(p.predir);
  line.append("  ");
  line.append(p.name);
  if (!p.suffix.empty() || !p.postdir.empty() || later_unit) {
    line.append("  ");
    line.append(p.suffix);
  }
  if (!p.postdir.empty() || later_unit) {
    line.append("  ");
    line.append(p.postdir);
  }
}

// The unit part of ams_line_del and ams_line_set: designator ("#" for a
// unit number without one) and unit number, then the secondary text.
void write_units(bounded_text& line, const delivery_parts& p, std::string_view separator) {
  const std::string_view designator = p.designator.empty() && !p.unit.empty() ? "#" : p.designator;
  join(line, separator, designator);
  join(line, separator, p.unit);
  if (p.secondary.empty()) return;
  // Secondary "5" becomes "# 5" while "#5" is kept as it is, so the mark is not doubled.
  if (p.secondary.front() != '#') join(line, separator, "#");
  join(line, separator, p.secondary);
}

void write_delivery(bounded_text& line, char type, const delivery_parts& p, bool spacing) {
  const std::string_view separator = spacing ? "  " : " ";  // spacing widens the box forms' blanks too
  if (write_box_form(line, type, p, separator)) return;     // box and route forms carry no unit part
  write_street(line, p, spacing);
  write_units(line, p, separator);
}

// Copies a number, a leading "-" printed as "0" ("-5" is 05).
std::string_view leading_minus_as_zero(std::string_view number, char (&buffer)[kAddressLineSize]) {
  // Without a leading minus the view is returned uncopied. Otherwise the result points into
  // `buffer`, which must live as long as the view, and is cut to one character less than the
  // buffer holds.
  if (number.empty() || number.front() != '-') return number;
  const std::size_t n = number.size() < sizeof buffer ? number.size() : sizeof buffer - 1;
  number.copy(buffer, n);
  buffer[0] = '0';
  return std::string_view(buffer, n);
}

}  // namespace

int ams_aux_ctrl(int options) noexcept {
  // The whole word is replaced, so a caller who wants to change one option has to pass the others
  // again.
  line_options.store(options, std::memory_order_relaxed);
  return 0;
}

int ams_line_options() noexcept { return line_options.load(std::memory_order_relaxed); }

int pmb_type_flag(char type) noexcept {
  switch (type) {
    case 'G':
    case 'P':
      return kLineOptionBoxAlternate;
    case 'R':
      return kLineOptionRouteAlternate;
    default:
      // Here 1 is the "no option needed" answer that may_take_alternate tests for, not a bit to
      // look up in the options. M records land here too, although they print in the route form.
      return 1;
  }
}

char* ams_line_lst(char* out, std::size_t out_size, const char* city, const char* state, const char* zip,
                   const char* zip4) noexcept {
  addr_last_line(out, out_size, city, state, zip, zip4);
  return out;
}

void addr_last_line(char* out, std::size_t out_size, const char* city, const char* state, const char* zip,
                    const char* zip4) noexcept {
  bounded_text line(out, out_size);
  // The two blanks are written even around empty parts, so an empty city leaves a leading blank.
  // Only the dash depends on its part: 62704 without a ZIP+4 add-on stays "62704".
  line.append(view_of(city));
  line.push(' ');
  line.append(view_of(state));
  line.push(' ');
  line.append(view_of(zip));
  if (!view_of(zip4).empty()) {
    line.push('-');
    line.append(view_of(zip4));
  }
}

char* addr_join(char* out, std::size_t out_size, const char* first, const char* second, const char* third,
                const char* fourth) noexcept {
  bounded_text line(out, out_size);
  for (const char* part : {first, second, third, fourth}) join(line, " ", view_of(part));
  return out;
}

char* ams_line_del(char* out, std::size_t out_size, const char* type, const char* primary, const char* predir,
                   const char* name, const char* suffix, const char* postdir, const char* designator,
                   const char* unit, const char* secondary) noexcept {
  bounded_text line(out, out_size);
  const delivery_parts p{view_of(primary), view_of(predir),     view_of(name), view_of(suffix),
                         view_of(postdir), view_of(designator), view_of(unit), view_of(secondary)};
  write_delivery(line, record_type(view_of(type), p.name), p, false);
  return out;
}

// Returns the length of the street part when a designator or unit number follows it, so the caller
// can split the line there: "12 MAIN ST APT 4" gives 10. Box and route forms, and lines with only
// a secondary text or no unit at all, return 0.
int addr_box_line(char* out, std::size_t out_size, const char* type, const char* primary, const char* predir,
                  const char* name, const char* suffix, const char* postdir, const char* designator,
                  const char* unit, const char* secondary, int double_space) noexcept {
  bounded_text line(out, out_size);
  // The secondary part is written below, in the burst line's own form.
  const delivery_parts p{
      view_of(primary), view_of(predir), view_of(name), view_of(suffix), view_of(postdir), {}, {}, {}};
  // Unlike in record_type, the name "PO BOX" decides here before the type is looked at.
  const char letter = p.name == "PO BOX" ? 'P' : record_type(view_of(type), p.name);
  if (write_box_form(line, letter, p, " ")) return 0;
  write_street(line, p, false);

  const std::string_view separator = double_space != 0 ? "  " : " ";
  const std::string_view designator_text = view_of(designator);
  const std::string_view unit_text = view_of(unit);
  const std::string_view secondary_text = view_of(secondary);
  // Taken before the unit is appended, while the line holds the street part alone.
  const int split = designator_text.empty() && unit_text.empty() ? 0 : static_cast<int>(line.size());
  // A number without its own designator is marked "# ".
  auto write_marked = [&](std::string_view number) {
    if (!line.empty()) line.append(separator);
    line.append("# ");
    line.append(number);
  };
  if (!designator_text.empty()) {
    join(line, separator, designator_text);
    // `double_space` widens only the gap before the unit part; designator and number stay one
    // blank apart, as in "12 MAIN ST  APT 4".
    join(line, " ", unit_text);
  } else if (!unit_text.empty()) {
    write_marked(unit_text);
  }
  if (!secondary_text.empty()) {
    if (secondary_text.front() == '#') {
      join(line, separator, secondary_text);
    } else {
      write_marked(secondary_text);
    }
  }
  return split;
}

// Fills area.one with the delivery line, area.two with the auxiliary line and area.two or
// area.three with the firm and PMB, and returns a code for the auxiliary choice. The options are
// read once, so all steps of a call agree even if ams_aux_ctrl runs meanwhile.
const char* ams_line_set(address_line_area& area, const char* type, const char* urbanization,
                         const char* alternate, const char* firm, const char* primary, const char* predir,
                         const char* name, const char* suffix, const char* postdir, const char* designator,
                         const char* unit, const char* secondary, const char* pmb, const char* state,
                         int input_lines, int spacing) noexcept {
  const int options = ams_line_options();
  const std::string_view type_text = view_of(type);
  const std::string_view urb = view_of(urbanization);
  const std::string_view alt = view_of(alternate);
  const std::string_view firm_line = view_of(firm);
  const std::string_view pmb_number = view_of(pmb);
  const bool puerto_rico = view_of(state) == "PR";
  // A Y anywhere in the type keeps the firm for the PMB line; the Puerto Rico choice below then
  // passes it over.
  const bool firm_kept = type_text.find('Y') != std::string_view::npos && !firm_line.empty();

  // These buffers back the views in `p`, so they must stay in scope until the delivery line is
  // written.
  char primary_copy[kAddressLineSize];
  char unit_copy[kAddressLineSize];
  const delivery_parts p{leading_minus_as_zero(view_of(primary), primary_copy),
                         view_of(predir),
                         view_of(name),
                         view_of(suffix),
                         view_of(postdir),
                         view_of(designator),
                         leading_minus_as_zero(view_of(unit), unit_copy),
                         view_of(secondary)};
  const char letter = record_type(type_text, p.name);
  // Lower-case types are written with single blanks even when spacing is asked for, unless the
  // name is "PO BOX".
  const bool spaced = spacing != 0 && (type_text.empty() || !is_lower(type_text[0]) || p.name == "PO BOX");

  // Step 2: the auxiliary line.
  enum class aux_choice { none, urbanization, alternate, firm } choice = aux_choice::none;
  // A firm record puts its firm first in any state. Otherwise only Puerto Rico addresses get an
  // auxiliary line: urbanization, then the alternate if the options allow it for this type, then
  // the firm. A refused alternate falls through to the firm.
  if (letter == 'F' && !firm_line.empty()) {
    choice = aux_choice::firm;
  } else if (puerto_rico) {
    if (!urb.empty()) {
      choice = aux_choice::urbanization;
    } else if (!alt.empty() && may_take_alternate(letter, options)) {
      choice = aux_choice::alternate;
    } else if (type_text.find('Y') == std::string_view::npos && !firm_line.empty() &&
               (options & kLineOptionExtraLine) != 0) {
      choice = aux_choice::firm;
    }
  }
  std::string_view aux;
  // An urbanization leaves this code unchanged, so the code alone does not tell whether the
  // auxiliary line is empty.
  const char* code = kAuxChoseNothing;
  switch (choice) {
    case aux_choice::none:
      break;
    case aux_choice::urbanization:
      aux = urb;
      break;
    case aux_choice::alternate:
      aux = alt;
      code = kAuxChoseAlternate;
      break;
    case aux_choice::firm: {
      aux = firm_line;
      // The search starts at the second character, so "FG" returns the firm line code and plain
      // "F" the firm record code.
      const bool g_after_type = type_text.size() > 1 && type_text.find('G', 1) != std::string_view::npos;
      code = letter == 'F' && !g_after_type ? kAuxChoseFirmRecord : kAuxChoseFirmLine;
      break;
    }
  }

  // Step 3: where the PMB goes.
  bool pmb_on_delivery = false;
  if (!pmb_number.empty()) {
    // Mode 0 gives the PMB its own line, mode 1 moves it to the delivery line when there is an
    // auxiliary line, and mode 2 moves it there regardless. Mode 3 goes by the input lines: with
    // two, a Puerto Rico address that has an urbanization or alternate gets it on the delivery
    // line, and other addresses get a separate line.
    switch (options & kLineOptionAuxMode) {
      case 0:
        break;
      case 1:
        pmb_on_delivery = !aux.empty();
        break;
      case 2:
        pmb_on_delivery = true;
        break;
      case 3:
        pmb_on_delivery = input_lines < (puerto_rico && (!urb.empty() || !alt.empty()) ? 3 : 2);
        break;
    }
  }
  const bool pmb_own_line = !pmb_number.empty() && !pmb_on_delivery;

  // Steps 4 to 6.
  bounded_text one(area.one, sizeof area.one);
  write_delivery(one, letter, p, spaced);
  if (pmb_on_delivery) {
    one.append(" PMB ");
    one.append(pmb_number);
  }
  bounded_text two(area.two, sizeof area.two);
  bounded_text three(area.three, sizeof area.three);
  two.append(aux);
  // Without an auxiliary line the firm and PMB move up to line two, so no empty line is left
  // between. A kept firm shares the line, as in "ACME INC PMB 12"; alone it reads "PMB 12".
  bounded_text& pmb_line = aux.empty() ? two : three;
  if (firm_kept) {
    pmb_line.append(firm_line);
    if (pmb_own_line) pmb_line.append(" PMB ");
  } else if (pmb_own_line) {
    pmb_line.append("PMB ");
  }
  if (pmb_own_line) pmb_line.append(pmb_number);
  return code;
}

// Returns one of the caller's own pointers or a constant empty string, so the result lasts only as
// long as the text passed in. The order of choice is the one ams_line_set uses for Puerto Rico,
// without its firm record case.
const char* ams_line_aux(const char* type, const char* urbanization, const char* alternate, const char* extra,
                         const char* name, const char* state) noexcept {
  if (view_of(state) != "PR") return "";
  if (!view_of(urbanization).empty()) return urbanization;
  const int options = ams_line_options();
  if (!view_of(alternate).empty() && may_take_alternate(record_type(view_of(type), view_of(name)), options)) {
    return alternate;
  }
  if (!view_of(extra).empty() && (options & kLineOptionExtraLine) != 0) return extra;
  return "";
}

// Tells whether the PMB belongs on the delivery line, by the same modes as ams_line_set. Test the
// result for nonzero and not for 1, because mode 2 returns 2.
int ams_pmb_alternate(const char* type, const char* urbanization, const char* alternate, const char* extra,
                      const char* name, const char* pmb, const char* state, int lines) noexcept {
  if (view_of(pmb).empty()) return 0;
  const int options = ams_line_options();
  const int mode = options & kLineOptionAuxMode;
  const bool puerto_rico = view_of(state) == "PR";
  const bool has_urb = !view_of(urbanization).empty();
  const bool has_alt = !view_of(alternate).empty();
  switch (mode) {
    case 3:
      // The same limits as in ams_line_set, written with "<=": up to 2 lines here is "fewer than
      // 3" there.
      return lines <= (puerto_rico && (has_urb || has_alt) ? 2 : 1) ? 1 : 0;
    case 1:
      // From here on the answer is 1 exactly when ams_line_aux would find a text.
      if (!puerto_rico) return 0;
      if (has_urb) return 1;
      if (has_alt && may_take_alternate(record_type(view_of(type), view_of(name)), options)) return 1;
      return !view_of(extra).empty() && (options & kLineOptionExtraLine) != 0 ? 1 : 0;
    default:
      return mode;
  }
}

// Returns -1 when the texts fit into `max_lines` and 0 when they do not, or when `out` is null.
// The four outputs are written in both cases, so each pointer in `out` needs `out_size` bytes.
int ams_reduce_lines(int max_lines, const char* name, const char* second_name, const char* r, const char* s,
                     const char* d, char* const out[4], std::size_t out_size) noexcept {
  if (out == nullptr) return 0;
  std::string_view line_r = view_of(r);
  std::string_view line_s = view_of(s);
  const std::string_view delivery = view_of(d);
  const std::string_view names[2] = {view_of(name), view_of(second_name)};
  int count = 0;
  for (std::string_view text : {names[0], names[1], line_r, line_s, delivery}) count += text.empty() ? 0 : 1;

  // What goes on lines 1 to 3; line 4 is the delivery line.
  std::string_view lines[3];
  std::string_view pmb_joined;
  // The first saving is to move a PMB line onto the delivery line, looking at `s` before `r`. With
  // a limit of 4, two names, r "ACME", s "PMB 5" and a delivery line count 5; the move makes it 4
  // and nothing else has to give way.
  if (count > max_lines) {
    if (line_s.starts_with("PMB ")) {
      pmb_joined = line_s;
      line_s = {};
    } else if (line_r.starts_with("PMB ")) {
      pmb_joined = line_r;
      line_r = {};
    }
    if (!pmb_joined.empty()) --count;
  }
  // Still too many: `s` is kept in preference to `r`. With a limit of 3, two names, two plain
  // lines and a delivery line go from 5 to 4 here, and the names sharing a line bring it to 3.
  if (count > max_lines) {
    if (!line_s.empty()) {
      lines[2] = line_s;
      if (!line_r.empty()) --count;  // r is dropped
    } else {
      lines[2] = line_r;
    }
  } else if (!line_s.empty()) {
    lines[2] = line_s;
    lines[1] = line_r;
  } else {
    lines[2] = line_r;
  }

  // The names take the lowest free line above the delivery line.
  const int target = lines[2].empty() ? 2 : lines[1].empty() ? 1 : 0;
  const bool two_names = !names[0].empty() && !names[1].empty();
  // Two names also share when only the top line is free, since the first name would need the line
  // above it; this keeps target - 1 from going below 0.
  const bool names_share_line = two_names && (count > max_lines || target == 0);
  if (two_names && !names_share_line) {
    lines[target - 1] = names[0];
    lines[target] = names[1];
  } else if (!two_names) {
    // The filler for two empty names is not added to `count`.
    lines[target] = !names[0].empty() ? names[0] : !names[1].empty() ? names[1] : "RECIPIENT";
  }

  for (int i = 0; i < 3; ++i) bounded_text(out[i], out_size).append(lines[i]);
  // The loop above left this line empty, so the pair is written over it. Two texts on one line
  // lower the count by one, which can turn the result into a fit.
  if (names_share_line) {
    bounded_text shared(out[target], out_size);
    shared.append(names[0]);
    shared.push(' ');
    shared.append(names[1]);
    --count;
  }
  bounded_text o4(out[3], out_size);
  o4.append(delivery);
  if (!pmb_joined.empty()) {
    o4.push(' ');
    o4.append(pmb_joined);
  }
  return count <= max_lines ? -1 : 0;
}
