// The names of the match status codes (OBSERVATION, 0 to 45) that the
// engine decides on and that replies carry: the engine writes them, the
// address server and the list library's certification read them back.
//
// The names are constant; any thread may call these functions.
#pragma once

constexpr int OBSERVATION_NAMES = 46;
constexpr int kObservationUnknown = 45;  // CALL_NUV_SUPPORT

// The names of codes 0 to 45, in code order (observation_names.cc).
extern const char* const observation_names[OBSERVATION_NAMES];

// The name of a code: "CITY" ... "CALL_NUV_SUPPORT" for 0 to 45; the empty
// text for 255 and for any other value.
const char* observation_name(int code);

// The code whose name equals `name` exactly; kObservationUnknown when no
// name does, or when name is null.
int observation_code(const char* name);
