// The LACSLink files of a universe (refdata/lacs_format.h, written by
// refdata/lacs_writer.h) in the subfolder "lacs" of the lacslink folder:
// the hashed index of `lacslink.lines`, the new-address records of
// `lacslink.records` with the packed text tables they use, and the text
// tables of `cities`, `sides`, `streets` and `urbanizations`.
//
// Description checks, beyond what the writer refuses (texts outside the
// packed alphabet, fields too long): every ZIP is a ZIP of the universe;
// a line's new key is 11 digits whose ZIP+4 has records, so every known
// line leads somewhere; its secondary is empty or one of the LACSLink
// secondary values; a record that carries an address names a last line
// number of `cities`.
//
// Thread-safety: pure; any thread.
#pragma once

#include <string>
#include <vector>

#include "tools/refgen/data_files.h"
#include "tools/refgen/universe.h"

// Checks the universe's `lacslink` and appends the writer of its files.
// Returns false with error naming the entry at fault
// ("lacslink.lines[2]: ...").
bool add_lacs_files(const universe& u, std::vector<data_writer>& writers, std::string& error);
