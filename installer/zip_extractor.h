// The extractor over our ZIP reader (zip_archive.h).
//
// Before anything is written the whole catalogue is checked: every member
// name must normalise (member_name.h), no member may be a symbolic link or
// another special file, no folder member may carry data, every pattern
// must match a member, and every chosen member must use a method and an
// encryption that the reader handles. Each
// chosen file is then written as a new file beside its destination and
// checked against its CRC-32; only when all are written are they renamed
// into place, so a failure leaves no new or changed file behind. A
// destination whose folder path runs through a symbolic link is refused.
#pragma once

#include "installer/extractor.h"

class zip_extractor final : public extractor {
 public:
  [[nodiscard]] bool extract(const extract_job& job, std::string* error) override;
};
