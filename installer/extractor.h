// Unpacking data archives into a folder.
//
// The installer reaches archives only through this interface, so tests can
// put an extractor of their own in front of the real one (to fail a given
// attempt, say). The real one is our ZIP reader (zip_extractor.h).
#pragma once

#include <string>
#include <vector>

struct extract_job {
  std::string archive;                // path of the archive
  std::string target_dir;             // existing folder to unpack into
  std::vector<std::string> patterns;  // wildcards of the members wanted; empty: every member
  std::string password;               // empty: none
};

class extractor {
 public:
  virtual ~extractor() = default;
  // Unpacks the members of job.archive that match job.patterns into
  // job.target_dir, replacing files of the same names. Either every chosen
  // member is written or none is. Returns false with *error set (the
  // archive and the reason, never the password) on any failure.
  [[nodiscard]] virtual bool extract(const extract_job& job, std::string* error) = 0;
};

// The extractor the installer uses: the one set last, or the ZIP reader.
extractor& installer_extractor();

// Puts `e` in front of the installer (nullptr: the ZIP reader again). The
// caller keeps ownership and keeps `e` alive while it is set.
void installer_set_extractor(extractor* e);
