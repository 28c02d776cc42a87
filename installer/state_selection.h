// The states and ZIP-prefix parts that an install wizard run installs.
//
// The states are those of the state table (common/state_table.h, sorted by
// code, each with its state key); the parts are the two-digit ZIP prefixes
// 00 to 99 of the DPV and eLOT archives, a part being needed for every
// selected state that the prefix lists (zip_prefix_states).
#pragma once

#include <string_view>

#include "common/state_table.h"

struct install_selection {
  bool selected[STATE_COUNT] = {};  // by position in state_table
  int part_states[100] = {};        // selected states that each prefix lists

  int selected_count() const;
  bool part_needed(int prefix) const { return part_states[prefix] > 0; }
};

// Return codes of dbanalysis.
enum dbanalysis_result : int {
  DBANALYSIS_OK = 0,
  DBANALYSIS_DUPLICATE_STATE = -1,   // "S" item naming a state already selected
  DBANALYSIS_UNKNOWN_STATE = -2,     // "S" item with a code not in the state table
  DBANALYSIS_REGION_DUPLICATE = -3,  // a state of an "R" item already selected
  DBANALYSIS_REGION_STATE = -4,      // a state of a region not in the state table
  DBANALYSIS_UNKNOWN_REGION = -5,    // "R" item with a region not in the region table
  DBANALYSIS_NO_STATES = -6,         // nothing selected
};

// Reads the selection text, 3-character items: "S" and a state code
// selects that state, "R" and a region code (region_table.h) every state
// of the region; items beginning with another letter are skipped. A last
// item shorter than 3 characters is read with the characters it has.
// Clears the marks first. Each selection and each failure goes to the
// setup log ("State database", "Regional database file", "dbanalysis()").
[[nodiscard]] int dbanalysis(std::string_view selection, install_selection* s);

// Counts, for each prefix, the selected states it lists. Returns 0.
int dpvlotanalysis(install_selection* s);
