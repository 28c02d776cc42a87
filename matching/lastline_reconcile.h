// Reconciling the ZIP and the state of the last line when both were found.
//
// Works on the calling thread's record r and its connection; no locks.
#pragma once

#include <cstdint>

struct thread_record;

// Outcomes of reconcile_zip_state.
enum zip_state_outcome : int {
  ZIP_STATE_AGREE = 0,      // no ZIP, or the ZIP and the state agree
  ZIP_STATE_ZIP_WINS = 1,   // city_cz takes the ZIP's state
  ZIP_STATE_STATE_WINS = 2  // the ZIP is dropped
};

// With a ZIP and no state, the ZIP gives the state. With both of the same
// state, the ZIP record takes the state score. When they differ, the ZIP
// wins outright when it lies on another line than the state and the state
// scored below 90; otherwise the city before them decides: resolve_city
// probes the state's and the ZIP's state, and the ZIP wins with the better
// and no shorter city, or, unless the state's city is clearly better, when
// the city named in the ZIP's state is the ZIP's own city or one of its
// mailing names.
//
// The ZIP winning saves the state's token range and clears the state
// (*state_found 0). The state winning drops the ZIP: the state token takes
// the ZIP token, the ZIP token becomes -1, dropped_zip_state keeps the
// ZIP's state key, zip_cz is cleared, *zip_found becomes 0 and *zip_dropped
// 1 (not for a unique ZIP, which is not searched again). Returns a
// zip_state_outcome.
int reconcile_zip_state(thread_record& r, std::uint8_t* zip_found, std::uint8_t* state_found,
                        std::uint8_t* zip_dropped);
