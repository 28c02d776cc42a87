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

#include <map>
#include <string>
#include <vector>

#include "refdata/elot_writer.h"
#include "tools/refgen/data_files.h"
#include "tools/refgen/universe.h"

// The encoded routes by section (ZIP / 1000), each in the order of the
// states and their lists: a section may hold routes of several states.
using elot_sections = std::map<int, std::vector<elot_route>>;

// Checks the routes of one state (`where` names it in errors, "states[3]")
// and appends them to their sections.
bool add_elot_routes(const u_state& st, const std::string& where, elot_sections& sections, std::string& error);

// Appends the file of each section to files.
bool add_elot_section_files(const elot_sections& sections, const std::string& version, std::vector<data_file>& files,
                            std::string& error);

// Appends the section files to files. Returns false with error naming the
// description entry at fault.
bool add_elot_files(const universe& u, const std::string& version, std::vector<data_file>& files, std::string& error);
