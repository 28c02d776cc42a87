// The line of a natural export: values in single quotes, separated by
// commas, a single quote inside a value doubled, ended by LF. Bytes 128-255
// are latin1 letters and stay; control characters (below 32, and 127)
// become '~', each one logged with the record number and the column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends the natural form of values (nullptr is an empty value) to out,
// LF included.
void append_natural_line(std::string& out, const char* const* values, int count, long record);

// Takes a line apart into its values; false when the line is not exactly
// `count` values of the natural form (a value ending early and text after
// it, a missing quote, another number of values).
[[nodiscard]] bool parse_natural_line(std::string_view line, int count, std::vector<std::string>& values);
