// The names of the OBSERVATION codes, one row per code from 0 to 45.
#include "common/observation_names.h"

#include <cstring>

// A row's position is its code, and both lookups rely on that: a row inserted in the middle would
// renumber those after it. Rows missing at the end would be null pointers, which observation_code
// would hand to strcmp. The angle brackets belong to the name.
const char* const observation_names[OBSERVATION_NAMES] = {
    "CITY",              // 0
    "CITY_NOISE",        // 1
    "SCOPE",             // 2
    "STATE",             // 3
    "STC_ZIP_CONFLICT",  // 4
    "<CASS_STOP_K0>",    // 5
    "<CASS_STOP_K1>",    // 6
    "<CASS_STOP_K2>",    // 7
    "<CASS_STOP_K3>",    // 8
    "<CASS_STOP_K4>",    // 9
    "<CASS_STOP_K5>",    // 10
    "<CASS_STOP_K6>",    // 11
    "<CASS_STOP_K7>",    // 12
    "<CASS_STOP_K8>",    // 13
    "<CASS_STOP_K9>",    // 14
    "<CASS_STOP_K?>",    // 15
    "<MIL_MLC>",         // 16
    "<POB_MLC>",         // 17
    "<PHY_MLC>",         // 18
    "<RHC_MLC>",         // 19
    "<GEN_DEL_DEFER>",   // 20
    "<MIL_NO_PRIMARY>",  // 21
    "<POB_NO_PRIMARY>",  // 22
    "<PHY_NO_PRIMARY>",  // 23
    "<RHC_NO_PRIMARY>",  // 24
    "<MIL_NSN>",         // 25
    "<POB_NSN>",         // 26
    "<PHY_NSN>",         // 27
    "<RHC_NSN>",         // 28
    "MATCHED",           // 29
    "<MULTIPLE_ALIAS>",  // 30
    "<MULTIPLE_DLINE>",  // 31
    "<MULTIPLE_HRISE>",  // 32
    "<NO_ADDRESS>",      // 33
    "<NO_DEL_LINE>",     // 34
    "<RHC_NSR>",         // 35
    "CLOSE_TIE",         // 36
    "DEFER",             // 37
    "K5_CLOSE_TIE",      // 38
    "K5_DEFER",          // 39
    "K5_TIED",           // 40
    "NSN",               // 41
    "PNE",               // 42
    "TIED",              // 43
    "USX",               // 44
    "CALL_NUV_SUPPORT",  // 45
};

// Both bounds are tested, so -1 and 46 give the empty text and the caller gets a valid string for
// any code.
const char* observation_name(int code) {
  if (code < 0 || code >= OBSERVATION_NAMES) return "";
  return observation_names[code];
}

int observation_code(const char* name) {
  if (name != nullptr) {
    for (int code = 0; code < OBSERVATION_NAMES; ++code) {
      // Case and brackets must match: "NSN" gives 41 and "<MIL_NSN>" gives 25, but "MIL_NSN" gives
      // 45.
      if (std::strcmp(observation_names[code], name) == 0) return code;
    }
  }
  // The same 45 is returned for the name CALL_NUV_SUPPORT, so the result alone does not tell a
  // match from a failed search.
  return kObservationUnknown;
}
