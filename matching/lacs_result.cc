// A converted address written into a match_candidate.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/bounded_text.h"
#include "common/delivery_point.h"
#include "matching/lacs_convert.h"
#include "matching/observation.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "refdata/dpv_interface.h"
#include "refdata/lacs_text_tables.h"
#include "refdata/zip_state_lookups.h"

namespace {

// Adds text at the end of a field and cuts what does not fit. Since strnlen stops at N - 1, at
// least one byte remains for the terminating null.
template <std::size_t N>
void append(char (&field)[N], const char* text) {
  const std::size_t n = strnlen(field, N - 1);
  std::snprintf(field + n, N - n, "%s", text);
}

// Puerto Rico ZIPs: 006-007 and 009.
bool puerto_rico(const char* zip) {
  // Leading zeros vanish in the number: 00612 becomes 612 and 00901 becomes 901, while 00801
  // becomes 801 and falls between the two ranges.
  const int n = std::atoi(zip);
  return (n >= 600 && n <= 799) || (n >= 900 && n <= 999);
}

// The secondary value found, where the conversion did not already end in
// it.
void add_secondary_value(const thread_record& r, const lax_conversion& v, match_candidate& c) {
  const char* value = r.lacs.found_secondary;
  if (value[0] == '\0' || v.secondary_mark != 0) return;
  const int cls = r.lacs.secondary_class;
  // A unit or secondary already in the converted address is kept, and the found value goes to
  // previous_secondary. Otherwise class 4 is a number shown after "#", and class 3 fills the unit
  // by itself.
  if (cls == 3 || cls == 4) {
    if (c.unit[0] != '\0' || c.secondary[0] != '\0') {
      copy_cut(c.previous_secondary, sizeof c.previous_secondary, value);
    } else if (cls == 4) {
      copy_cut(c.unit, sizeof c.unit, "#");
      copy_cut(c.secondary, sizeof c.secondary, value);
    } else {
      copy_cut(c.unit, sizeof c.unit, value);
    }
  } else if (cls == 1) {
    // Class 1 is set off by a blank: 210 and B give "210 B".
    append(c.primary, " ");
    append(c.primary, value);
  } else if (cls == 2) {
    char zip4[10];
    std::snprintf(zip4, sizeof zip4, "%.5s%.4s", v.zip, v.addon);
    // Class 2 is joined without a blank. The side of the converted ZIP+4 picks the field: with
    // none or L, 210 and B give "210B"; otherwise B ends the secondary.
    const char side = lax_side(zip4);
    if (side == '\0' || side == 'L') {
      append(c.primary, value);
    } else {
      append(c.secondary, value);
    }
  }
}

}  // namespace

// Fills c from one conversion slot, discarding its former content. The address fields must be
// complete before dpv_interface runs, because they are its arguments.
void lax_result(thread_record& r, match_candidate& c, int index) {
  const lax_conversion_state& s = r.lacs_conversion;
  const lax_conversion& v = s.slots[index];
  const lax_record& rec = v.record;
  std::memset(&c, 0, sizeof c);
  c.log_text = r.empty_text;

  // Above every candidate, promoted ones included, so that it lists first.
  candidate_counters& k = r.candidates.counters;
  // A best of 95 gives 100, and a best of 100 gives 101. Storing the new value in best_rel makes a
  // further converted address rank higher still.
  const int best = std::max(k.best_rel, k.best_deliverable_rel);
  k.best_rel = best < 100 ? 100 : best + 1;
  c.rel = k.best_rel;
  c.pool_index = -1;
  c.first_pool_index = -1;

  char state[3];
  char city[14];
  // If the last line cannot be split, city and state stay empty from the memset.
  if (lax_city(rec.last_line, state, city)) {
    copy_cut(c.city, sizeof c.city, city);
    copy_cut(c.state, sizeof c.state, state);
  }
  copy_cut(c.zip, sizeof c.zip, v.zip);
  copy_cut(c.zip4, sizeof c.zip4, v.addon);
  copy_cut(c.delivery_point, sizeof c.delivery_point, v.delivery_point);
  (void)fu_check_digit(c.zip, c.zip4, c.delivery_point);
  copy_cut(c.carrier_route, sizeof c.carrier_route, rec.route);

  bool no_urbanization = false;
  if (puerto_rico(c.zip)) {
    char zip4[10];
    // The urbanization is looked up by the first nine characters of the found key, not by the new
    // ZIP+4. On a miss the urbanization of the old address is kept and '^' is noted.
    std::snprintf(zip4, sizeof zip4, "%.9s", r.lacs.found_key);
    char name[29];
    if (lax_urbanization(zip4, name)) {
      copy_cut(c.urbanization, sizeof c.urbanization, name);
    } else {
      copy_cut(c.urbanization, sizeof c.urbanization, s.input.urbanization);
      no_urbanization = true;
    }
  }

  copy_cut(c.pmb, sizeof c.pmb, r.words.pmb);
  copy_cut(c.primary, sizeof c.primary, v.primary);
  copy_cut(c.secondary, sizeof c.secondary, v.secondary);
  copy_cut(c.predir, sizeof c.predir, rec.predir);
  copy_cut(c.street, sizeof c.street, rec.street);
  copy_cut(c.suffix, sizeof c.suffix, rec.suffix);
  copy_cut(c.postdir, sizeof c.postdir, rec.postdir);
  copy_cut(c.unit, sizeof c.unit, rec.designator);
  // Has to follow the copies above, since it appends to primary and secondary and tests whether
  // unit is empty.
  add_secondary_value(r, v, c);

  const bool retried = r.words.lacs_result == LAX_CONVERTED_RETRY;
  // The type letter must come first, because lax_classify reads it there and searches the rest for
  // marks. Type S of the street kind gives "S ..01", or "S ..92" after a retry; other kinds have
  // one dot.
  bounded_text notes(c.type_notes, sizeof c.type_notes);
  notes.push(rec.type);
  notes.append(s.kind == LAX_KIND_STREET ? " .." : " .");
  notes.append(retried ? "92" : "01");
  if (no_urbanization) notes.push('^');
  copy_cut(c.match_method, sizeof c.match_method, "25");

  const bool unique_zip = Zip2SvcFlag(c.zip) > 0;
  const char type[2] = {rec.type, '\0'};
  c.dpv_result = dpv_interface(type, c.carrier_route, c.zip, c.zip4, c.primary, c.unit, c.secondary,
                               observation_name(r.words.observation), c.pmb[0] != '\0', unique_zip);
  if (unique_zip) notes.push('$');
}
