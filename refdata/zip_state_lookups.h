// Lookups by ZIP text over the candidate states of the ZIP.
//
// A 5-digit ZIP may lie in the ZIP range of more than one loaded state.
// These lookups take the candidate states that zip_states (common/
// state_table.h) gives for the ZIP, in its order, and try them one after
// the other: a state whose table is missing (MySQL error 1146) is passed
// over, and the first state whose zp5 table holds the ZIP gives the answer.
// No candidate state, or none holding the ZIP (also a text that is not 5
// digits), answers "not found" without a log line.
//
// Results: the answer (0 or more), or -1 (a statement failed or was
// refused) and -2 (no result set), logged with the statement under "fx()".
// A failure is never read as "not found".
//
// Thread-safety: the calling thread's connection and buffers only; the
// state table is only read.
#pragma once

#include "common/state_table.h"
#include "refdata/city_lookups.h"

// 1 when the ZIP is a unique ZIP (svc bit 128 in the first state holding
// it), 0 when not or not found, or a failure code.
[[nodiscard]] int Zip2SvcFlag(const char* zip);

// The county number of the ZIP (0 when not found or NULL), or a failure
// code.
[[nodiscard]] int Zip2Cnty(const char* zip);

// As Zip2Cnty, with the code of the state that held the ZIP (empty when
// not found).
[[nodiscard]] int Zip2CntySt(const char* zip, char (&state_code)[STATE_CODE_SIZE]);

// What Zip2CtyState gives.
struct zip_city_state {
  int state_key = -1;
  int city_key = -1;
  int zip_key = -1;
  int finance = -1;
  int group = -1;
  int unique_zip = 0;        // svc bit 128
  int service_class_16 = 0;  // the six low svc bits are exactly 16
  int several_finance = 0;   // the city spans more than one finance number
  char city_name[kCityNameSize] = {};
  char state_code[STATE_CODE_SIZE] = {};
  int abbreviation_key = -1;
  char abbreviation[kCityNameSize] = {};
};

// The city and state of a ZIP. Returns 1 found, 0 not found; or -1, -2
// (the ZIP's statement), -1, -2, -3 (its abbreviation's name, one row),
// -3 (the finance numbers' statement failed), -4 (it gave no result set).
[[nodiscard]] int Zip2CtyState(const char* zip, zip_city_state* out);
