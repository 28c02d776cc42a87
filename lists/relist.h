// Reads an input list through one description and writes each record
// through another at result level 0: the record layer end to end.
#pragma once

#include <string>

#include "lists/imp_def.h"

struct relist_counts {
  int read = 0;  // records read, refused ones included
  int written = 0;
  int exceptions = 0;  // records the reader or writer refused, each a line of OUT.ztx
};

// reader nullptr: the input's first record is a header translated through
// SPC_FSPEC, and the generated description reads the rest. writer nullptr:
// the reader's description writes too (a kept header is the output's
// first line). The exception list is out_path + ".ztx". 0, or -1 when a
// file cannot be opened or closed or the header fails.
[[nodiscard]] int relist(const imp_def* reader, const imp_def* writer, const std::string& in_path,
                         const std::string& out_path, relist_counts* counts);
