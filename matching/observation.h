// The match status of an address (OBSERVATION) and its names.
//
// OBSERVATION is one byte of the thread record: 0 to 45 once the engine has
// decided on the address, 255 while nothing is decided. The replies print
// its name; the server maps a name back to its code.
//
// The names are constant; any thread may call these functions.
#pragma once

#include <cstdint>

#include "common/observation_names.h"

enum observation_code : std::uint8_t {
  OBS_CITY = 0,
  OBS_CITY_NOISE = 1,
  OBS_SCOPE = 2,
  OBS_STATE = 3,
  OBS_STC_ZIP_CONFLICT = 4,
  OBS_CASS_STOP_K0 = 5,  // K1 to K9 follow: 6 to 14
  OBS_CASS_STOP_K9 = 14,
  OBS_CASS_STOP_KX = 15,  // "<CASS_STOP_K?>"
  OBS_MIL_MLC = 16,
  OBS_POB_MLC = 17,
  OBS_PHY_MLC = 18,
  OBS_RHC_MLC = 19,
  OBS_GEN_DEL_DEFER = 20,
  OBS_MIL_NO_PRIMARY = 21,
  OBS_POB_NO_PRIMARY = 22,
  OBS_PHY_NO_PRIMARY = 23,
  OBS_RHC_NO_PRIMARY = 24,
  OBS_MIL_NSN = 25,
  OBS_POB_NSN = 26,
  OBS_PHY_NSN = 27,
  OBS_RHC_NSN = 28,
  OBS_MATCHED = 29,
  OBS_MULTIPLE_ALIAS = 30,
  OBS_MULTIPLE_DLINE = 31,
  OBS_MULTIPLE_HRISE = 32,
  OBS_NO_ADDRESS = 33,
  OBS_NO_DEL_LINE = 34,
  OBS_RHC_NSR = 35,
  OBS_CLOSE_TIE = 36,
  OBS_DEFER = 37,
  OBS_K5_CLOSE_TIE = 38,
  OBS_K5_DEFER = 39,
  OBS_K5_TIED = 40,
  OBS_NSN = 41,
  OBS_PNE = 42,
  OBS_TIED = 43,
  OBS_USX = 44,
  OBS_CALL_NUV_SUPPORT = 45,
  OBS_NONE = 255,  // nothing decided yet
};

// The names of the codes: common/observation_names.h.
