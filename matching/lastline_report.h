// The outcome of the last-line resolution as text, one NAME=value a line,
// for the diagnostics (nuvdiag lastline) and the tests:
//
//   OBSERVATION   code and name ("45 CALL_NUV_SUPPORT"); empty when none
//   CLASS         last-line class number and name; 0 when none
//   ZIP ADDON     the ZIP the last line gave and its kept add-on
//   STATE STATE_SCORE CITY CITY_TEXT CITY_SCORE
//   ZIP_TOKEN     token number from 1; STATE_TOKENS, SAVED_STATE_TOKENS
//                 (the state's range when the ZIP won over it) and
//                 CITY_TOKENS as "first-last"; DELIVERY_LAST the last token
//                 of the delivery part; "-" for none
//   ZIP_FOUND STATE_FOUND CITY_FOUND POSTAL NONPOSTAL VALID_FOR_ZIP UNIQUE
//   UNIQUE_CITY_INVALID ZIP_DROPPED   0 or 1
//   DROPPED_ZIP_STATE the state key of a dropped ZIP; -1 none
//   DATA_ERROR    0 or 1: a lookup of the address failed in the database
//   ZIP_MOVE_STATE the state key whose ZIP-move table holds the ZIP; -1
//                 none, -2 the lookup failed
#pragma once

#include <string>

struct thread_record;

// The report of r's last line, each line ending in LF.
std::string lastline_report(const thread_record& r);
