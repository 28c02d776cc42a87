// The presort's ':'-separated outputs turned into the TAB-separated texts
// that the desktop front end shows: the container tag labels and the
// postage statement (wizard) data split into one slide per line. Both list
// libraries serve them from their own files and names.
//
// Thread-safety: one call works on its own streams; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// What stopped a copy.
enum class colon_copy_failure : uint8_t { none, read, write };
struct colon_copy_result {
  colon_copy_failure failure = colon_copy_failure::none;
  int error = 0;  // errno of the failure
};

// Copies `in` to `out` byte for byte but every ':' as a TAB, in chunks (an
// empty input writes nothing). Neither stream is closed.
colon_copy_result copy_colons_to_tabs(std::FILE* in, std::FILE* out);

// One line of f with its line end, however long; false at the end of the
// file (or on a read error) with no line.
bool read_whole_line(std::FILE* f, std::string* line);

// Splits a wizard file: its first line goes to first_line (first_size bytes
// with the NUL; cut to fit; with its line end when keep_line_end), every
// further line, whatever its length, with each ':' as a TAB and its line end
// kept, into the file slide_path(n), n from 1, replaced when it exists.
// Returns the number of slide files written. A slide that cannot be written
// is logged "ERROR: slide not written PATH" under `location` with errno and
// ends the split. An empty file gives an empty first line and 0.
int32_t split_wizard_slides(std::FILE* in, char* first_line, std::size_t first_size, bool keep_line_end,
                            const std::function<std::string(int32_t)>& slide_path, const char* location);
