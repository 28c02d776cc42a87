// The extractor over our ZIP reader (zip_archive.h).
//
// Before anything is written the whole catalogue is checked: the local
// records must lie in catalogue order without overlapping and carry the
// catalogue's names; every member name must normalise (member_name.h) and
// fit the file system; no name may be given twice or be both a file and a
// folder; no member may be a symbolic link or another special file, and no
// folder member may carry data; every pattern must match a member; every
// chosen member must use a method and an encryption that the reader
// handles; no chosen member may declare a size beyond the ratio limit,
// and their declared sizes together must stay within the cap and leave the
// margin free on the target's file system (install_settings.h); and no
// member's place in the target may be a symbolic link, or a file where a
// folder is needed or the other way round. Each chosen file is then
// written as a new file beside its destination and checked against its
// size and CRC-32; only when all are written are they renamed into place,
// each file they replace first moved aside, so a failure at any point puts
// back every replaced file and leaves no new one.
#pragma once

#include "installer/extractor.h"

class zip_extractor final : public extractor {
 public:
  [[nodiscard]] bool extract(const extract_job& job, std::string* error) override;
};
