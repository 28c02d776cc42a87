// Reading a generated universe's truth (truth.tsv or truth.tsv.gz, the
// columns kTruthColumns of tools/refgen/scale_universe.h) for the list
// tools.
//
// Thread-safety: no shared state; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/refgen/scale_universe.h"

struct truth_row {
  int64_t id = 0;
  truth_line t;
};

// Reads every line of the truth at `path` (plain or gzip: gzread reads
// both) into *rows. Returns what is wrong, or an empty text:
// "PATH: the header is not the truth's" when the first line differs from
// kTruthColumns, "PATH:LINE: N columns, not 26" for a short or long line,
// "PATH:LINE: bad id" for an id that is not a positive number,
// "cannot read PATH". On failure *rows holds no line of the file.
std::string read_truth_file(const std::string& path, std::vector<truth_row>* rows);

// One line of the truth (without its line end); false when it has not 26
// columns or its id is not a positive number.
bool parse_truth_row(const std::string& line, truth_row* row);
