// Running a caller's command without a shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits a command text into its arguments: blanks and TABs separate them;
// a run in double or single quotes belongs to one argument, without the
// quotes (so "C:\Program Files\x" stays one argument). There are no
// escapes. Returns false for a quote left open.
[[nodiscard]] bool split_command(std::string_view text, std::vector<std::string>* argv);
