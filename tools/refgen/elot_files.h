// The eLOT section files of a universe (refdata/elot_format.h, encoded by
// refdata/elot_writer.h): "ML<MMYY>.Z<nn>" for each ZIP section nn
// (ZIP / 1000) that holds routes of the states' `elot` lists, in ascending
// order of nn. A section without routes has no file, so the reader treats
// it as absent and its routes get no eLOT code.
//
// A description route names a ZIP of its state and a route of type 'B',
// 'C', 'H' or 'R' with three digits; each entry an add-on or add-on range
// (every delivery point), or one add-on with a delivery point range
// ("points"), a sequence and a direction. The writer chooses the word kinds
// from the order of the entries.
//
// Thread-safety: pure; any thread.
#pragma once

#include <string>
#include <vector>

#include "tools/refgen/data_files.h"
#include "tools/refgen/universe.h"

// Appends the section files to files. Returns false with error naming the
// description entry at fault.
bool add_elot_files(const universe& u, const std::string& version, std::vector<data_file>& files, std::string& error);
