// One extraction step of an install: an archive unpacked into a (staged)
// folder through the installer's extractor, tried up to five times.
#pragma once

#include <string>
#include <vector>

inline constexpr int kExtractAttempts = 5;

// Logs the step as a block entry (the archive, the patterns each in double
// quotes, "-overwrite=all -dir" and the folder; never the password), then
// runs the extraction up to `attempts` times, stopping at the first that
// succeeds; each failure's reason is logged under "extract()". Returns 0,
// or -1 after the last failure, logged as "extract()" / "ERROR: cmd()".
[[nodiscard]] int extract(const std::string& archive, const std::string& folder,
                          const std::vector<std::string>& patterns, const std::string& password,
                          int attempts = kExtractAttempts);
