// A debug count of the statements that one address runs.
//
// With NUV_AMS_STATEMENT_TALLY set to 1, every statement that a thread
// runs on its AMS-II connection while an address scope is open
// (address_lookups.h) is counted. At the end of the address one line per
// statement that the address ran more than once goes to standard error:
//
//   ams-repeat COUNT STATEMENT
//
// and then one line for the address:
//
//   ams-address statements=N shapes=S repeated=R
//
// where S counts the statements' shapes (the statement with each quoted
// literal written as ? and each number as N) and R the statements that ran
// again. With 2, the count of every shape is listed before it
// ("ams-shape COUNT SHAPE"). Unset, 0 or
// anything else: off, and nothing is counted. The setting is read once,
// at the first statement.
//
// Thread-safety: each thread counts its own statements; each address's
// lines are written with one call.
#pragma once

#include <string>
#include <string_view>

// The statement's shape: quoted literals as ?, numbers (digit runs that
// do not continue a name) as N.
std::string statement_shape(std::string_view statement);

// Counts one statement of the current address (when the tally is on and a
// scope is open).
void statement_tally_note(std::string_view statement);

// Starts and ends the count of one address (the outermost scope).
void statement_tally_begin();
void statement_tally_end();
