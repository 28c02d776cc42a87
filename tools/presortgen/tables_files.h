// Writes a generated labeling hierarchy as the files that
// load_labeling_tables reads (layouts in presort/core/labeling_tables.h):
// the table files, l00.dat with its index l00.idx, and L201A.txt.
//
// Thread-safety: one writer per folder.
#pragma once

#include <string>

#include "tools/presortgen/tables_hierarchy.h"

// Writes every file into `folder` (which must exist). Returns true, or false
// with `error` naming the file that could not be written.
[[nodiscard]] bool write_labeling_files(const generated_labeling& g, const std::string& folder, std::string& error);

// Writes `text` to `path` whole. Returns true, or false with `error` set.
[[nodiscard]] bool write_text_file(const std::string& path, const std::string& text, std::string& error);
