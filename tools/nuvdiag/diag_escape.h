// The one-line escaping of nuvdiag: LF, CR, TAB and backslash as \n, \r,
// \t and \\, every other byte outside printable ASCII as \xNN.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text escaped.
std::string escaped(std::string_view text);

// Prints text escaped, then a line feed.
void print_escaped(std::string_view text);

// Decodes an escaped argument; nothing when it holds a bad escape (a lone
// backslash at the end, an unknown letter, \x without two hex digits).
std::optional<std::string> unescape(std::string_view text);
