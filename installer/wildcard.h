// Wildcard patterns of the archives' include lists ("*_12.*", "dph.hsc",
// "ml0124.z??"), matched as the Windows command interpreter does: without
// regard to ASCII letter case.
#pragma once

#include <string_view>

// True when `name` matches `pattern` whole: '*' stands for any run of
// characters (none included), '?' for exactly one, every other character
// for itself in either letter case.
bool wildcard_match(std::string_view pattern, std::string_view name);

// The member-name form of the match: a pattern without '/' is matched
// against the last part of the (normalised) member name, one with '/'
// against the whole name. A final ".*" also matches a name without an
// extension, so "*.*" is every file.
bool member_matches(std::string_view pattern, std::string_view member_name);
