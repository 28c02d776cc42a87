// Description files: the text of a description on disk.
#pragma once

#include <string>

#include "common/export.h"

// Reads a description file's text (a NUL in the file ends it; at most one
// character more than a description may hold is read, so an overlong file
// is still refused by the parser). 0; -1 cannot open; -2 read error; both
// logged under routine.
int read_description_text(const char* path, std::string& text, const char* routine);

// Writes text (without its NUL) to path, created or truncated. 0; -1 when
// the file cannot be opened, -2 when fewer bytes were written (both logged).
int WriteDescription(const char* path, const char* text);

// Reads the description file at path (LF and CR LF lines alike; a NUL in
// the file ends the text, so a stored description followed by its NUL reads
// back unchanged), writes a copy to copy_path when given, and parses it
// verbosely into the file description. Returns the parse code when
// negative, else the description's type; -1 when the file cannot be opened,
// -2 when it cannot be read into memory, the parser's -31 when it holds
// more than 4,099 characters.
int ReadDescription(const char* path, const char* copy_path);
