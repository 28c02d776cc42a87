// Writes the early-warning file (EWS) of a universe in the USPS layout that
// the EWS load reads (refdata/ews_load.h): a header record whose first byte
// is 'C' and which carries the description, then one 89-byte record per
// street, fields padded with blanks.
#pragma once

#include <string>

#include "tools/refgen/universe.h"

// Returns true, or false with `error` set (a field longer than its place,
// or the file could not be written).
bool write_ews_file(const universe& u, const std::string& path, std::string& error);
