/*
 * Turns the wizard's selection text into marks by state-table position, then derives from them how
 * many selected states each ZIP prefix lists. dbanalysis resets the whole selection, counts
 * included, so dpvlotanalysis has to run after it, on the same object. Failures are logged where
 * they are found and returned as a code.
 */
#include "installer/state_selection.h"

#include <string>

#include "installer/region_table.h"
#include "installer/setup_log.h"

namespace {

// Position of a code in the state table, or -1.
int state_position(std::string_view code) {
  // The table lookup takes a C string, and a view into the selection text has no terminator of its
  // own.
  const std::string text(code);
  const state_entry* e = state_by_code(text.c_str());
  return e == nullptr ? -1 : static_cast<int>(e - state_table);
}

int fail(int code, const std::string& text) {
  setup_log("dbanalysis()", text);
  return code;
}

}  // namespace

int install_selection::selected_count() const {
  int n = 0;
  for (const bool b : selected) n += b ? 1 : 0;
  return n;
}

int dbanalysis(std::string_view selection, install_selection* s) {
  *s = install_selection{};
  for (size_t at = 0; at < selection.size(); at += 3) {
    const std::string_view item = selection.substr(at, 3);
    const std::string code(item.substr(1));
    if (item[0] == 'S') {
      const int pos = state_position(code);
      if (pos < 0) return fail(DBANALYSIS_UNKNOWN_STATE, "ERROR: state-code (" + code + ") not found");
      // A failure returns at once and leaves the marks made by earlier items set.
      if (s->selected[pos]) return fail(DBANALYSIS_DUPLICATE_STATE, "ERROR: duplicate map for state-code (" + code + ")");
      s->selected[pos] = true;
      setup_log("State database", code);
    } else if (item[0] == 'R') {
      const install_region* region = find_install_region(code);
      if (region == nullptr) return fail(DBANALYSIS_UNKNOWN_REGION, "ERROR: region (" + code + ") not found");
      // Codes are two letters with one separator: "MT CO WY" is read at 0, 3 and 6, and 9 ends the
      // loop.
      for (size_t p = 0; p + 2 <= region->states.size(); p += 3) {
        const std::string state(region->states.substr(p, 2));
        const int pos = state_position(state);
        if (pos < 0) return fail(DBANALYSIS_REGION_STATE, "ERROR: unknown state-code (" + state + ")");
        if (s->selected[pos]) {
          return fail(DBANALYSIS_REGION_DUPLICATE, "ERROR: duplicate map for state-code (" + state + ")");
        }
        s->selected[pos] = true;
      }
      setup_log("Regional database file", std::string(region->states));
    }
  }
  if (s->selected_count() == 0) return fail(DBANALYSIS_NO_STATES, "ERROR: No state-codes.");
  return DBANALYSIS_OK;
}

int dpvlotanalysis(install_selection* s) {
  for (int prefix = 0; prefix < 100; ++prefix) {
    // Zeroed first, so that a repeated call does not add to old counts.
    s->part_states[prefix] = 0;
    const std::string_view states = zip_prefix_states[prefix];
    for (size_t p = 0; p + 2 <= states.size(); p += 3) {
      const int pos = state_position(states.substr(p, 2));
      // A listed code that the state table lacks is passed over here, whereas in a region it is an
      // error.
      if (pos >= 0 && s->selected[pos]) ++s->part_states[prefix];
    }
  }
  return 0;
}
