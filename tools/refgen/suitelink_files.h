// The SuiteLink file of a universe: "slk.asc" (refdata/slk_format.h,
// written by refdata/slk_writer.h) in the zip4 folder, one record for
// each of `suitelink.records`. Its keys are made as a lookup makes them:
// the firm's words filtered and translated by the universe's own sl2 and
// sl1 rows (`dropped_words`, `translations`), and the DPV key part with the
// universe's DPV replacement list. The file is written also without
// records: the open of the reference data fails without it.
//
// Description checks: a ZIP+4 of 9 digits whose ZIP is in the universe
// and which `suitelink.zip9` (the sl9 table) holds, since a lookup of any
// other ZIP+4 stops before the file; the fields within their widths; a
// firm name with a word left after the dropped words.
//
// Thread-safety: pure; any thread.
#pragma once

#include <string>
#include <vector>

#include "tools/refgen/data_files.h"
#include "tools/refgen/universe.h"

// Checks the universe's SuiteLink records and appends the writer of
// "slk.asc". Returns false with error naming the entry at fault
// ("suitelink.records[0]: ...").
bool add_suitelink_files(const universe& u, std::vector<data_writer>& writers, std::string& error);
