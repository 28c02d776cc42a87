// Data status, version and service area of the AMS-II data.
//
// When the starting thread's AMS-II connection is open, LoadServiceArea
// learns what data the database holds: the USPS data version and its
// expiry, which states have tables (their row counts and ZIP ranges go into
// the state table of common/), and which 2-digit ZIP prefixes the data serve.
// On request it preloads the tables' indexes into the server's key cache.
//
// Lifecycle: everything here is filled on the starting thread, before any
// server thread runs, and only read afterwards. Each open starts afresh:
// states, prefixes and the version of an earlier open do not survive it.
//
// Thread-safety: the filling functions run on one thread; the readers may be
// called from any thread once the open has finished.
#pragma once

#include <cstdint>

#include "common/daynum.h"

// Results of AmsiiStatus (0 to 62: the number of loaded states).
enum amsii_status_rc : int {
  kStatusStatementFailed = -1,   // the version or a state count statement failed
  kStatusNoResult = -2,          // the version statement gave no result set
  kStatusNotOneRow = -3,         // the version table has not exactly one row
  kStatusStatePreloadFailed = -4,
  kStatusNamePreloadFailed = -5,
  kStatusExpired = -6,           // "FATAL: USPS data has expired"
  kStatusBadVersion = -7,        // the version is not MMYY with MM 01 to 12
  kStatusStateOrder = -8,        // "FATAL:REHASH_STATE": the state keys are not in the order of this system
};

// Name of the AMS-II table that holds the data version.
constexpr const char* kVersionTable = "qezub";

// Runs AmsiiStatus; returns 0, or its negative result. With 60 loaded
// states or more every ZIP prefix is served ("Complete USPS Service Area");
// otherwise the prefixes of the loaded states' ZIP ranges that
// zip_prefix_states gives them, with the title "Limited USPS Service Area: "
// followed by each loaded state's code and a blank, in state_table order,
// and the served prefixes as the entry's text. data_dir is not used.
[[nodiscard]] int LoadServiceArea(const char* data_dir, int name_keys, int threshold);

// Reads the data version, counts the ZIP rows of every state, fills the
// state table and loaded_states (common/state_table.h), preloads indexes (threshold not 0: the
// per-state tables of states with at least threshold ZIP rows; name_keys:
// the national tables), checks the order of the state keys and the expiry.
// Returns the number of loaded states, or an amsii_status_rc (each logged).
[[nodiscard]] int AmsiiStatus(int name_keys, int threshold);

// Preloads the index of table_N for every loaded state with at least
// threshold ZIP rows; a state whose table is missing is skipped. 0 or -1.
[[nodiscard]] int load_state_keys(const char* table, int threshold);

// Preloads the index of one national table. 0 or -1.
[[nodiscard]] int load_name_keys(const char* table);

// Preloads the indexes of the SuiteLink tables sl1, sl2, sl9: 0, or -1, -2,
// -3 for the first that failed.
[[nodiscard]] int load_slk_keys();

// The data version MMYY of the last open (empty before one succeeded).
const char* amsii_data_version();
// Its expiry day and the days left at the open.
DAYNUM amsii_expiry_daynum();
int amsii_days_left();

// 1 when ZIP prefix p (0 to 99) is in the service area, else 0.
int amsii_prefix_served(int prefix);

// 1 when fewer than 60 states are loaded.
int limited_service_area();
