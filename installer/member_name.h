// The names of archive members, made safe to write under a target folder.
//
// A member name comes from outside; it is written only when it stays inside
// the target. '\' counts as a separator like '/', because the data archives
// are made on Windows.
#pragma once

#include <string>
#include <string_view>

// Normalises a member name into a relative path of '/'-separated parts:
// '\' becomes '/', empty and "." parts are dropped, a trailing separator
// (a folder member) is dropped. Returns false with the reason in *why, and
// *out unchanged, for a name that could lead outside the target or cannot
// be written: an absolute name, a drive letter ("C:"), a ".." part, a
// control character (below 0x20, or 0x7f), or nothing left after the
// normalisation.
[[nodiscard]] bool normalise_member_name(std::string_view raw, std::string* out, std::string* why);
