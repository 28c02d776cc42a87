/*
 * Translates match status codes to names and back through one shared table, with a fixed fallback
 * for input it does not know.
 */
#include "matching/observation.h"

#include <cstring>

const char* observation_name(int code) {
  if (code < 0 || code >= OBSERVATION_NAMES) return "";
  return observation_names[code];
}

int observation_code(const char* name) {
  if (name != nullptr) {
    for (int code = 0; code < OBSERVATION_NAMES; ++code) {
      if (std::strcmp(observation_names[code], name) == 0) return code;
    }
  }
  return OBS_CALL_NUV_SUPPORT;
}
