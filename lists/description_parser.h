// The description parser: reads a description text into an imp_def.
//
// Text format: one line per field, each ending in LF or CR LF (a line may
// also end at the end of the text; empty lines are skipped). A line holds,
// separated by runs of blanks or TABs: the field id (signed), the position
// (fixed-field: 1-based byte; delimited: 1-based column), the length
// (delimited: 0) and a comment, of which 16 characters are kept.
//
// Thread-safety: uses the library's process-wide state (lists/list_context.h);
// one caller at a time.
#pragma once

#include "lists/imp_def.h"

// Parses `text` into `def`. Returns 0 or a code of lists/description_codes.h;
// *bad_line (when given) receives the 1-based line at fault (0 on success).
// verbose: notes and errors go to the note buffer (errors empty it first)
// and duplicate comments are refused; quiet: nothing is written, duplicate
// comments are accepted, and a text equal to the one the record already
// holds from a successful parse is not parsed again. On failure def.type is
// 0 and the record must not be used. A successful parse also refills the
// library's address-line list.
[[nodiscard]] int parse_description(imp_def& def, const char* text, int* bad_line, bool verbose);
