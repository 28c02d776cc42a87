#include "matching/request_flags.h"

#include <cstring>

#include "refdata/amsii_open.h"
#include "refdata/refdata_open.h"

service_bytes current_service_bytes() {
  // The restricted services and eLOT have no availability byte of their
  // own in the reference data layer; their open flags stand for it.
  const std::uint32_t open = open_flags();
  service_bytes s;
  s.ews = ews_available();
  s.suitelink = (open & kOpenSuiteLink) != 0 ? static_cast<std::uint8_t>(MASK_SUITELINK) : std::uint8_t{0};
  s.elot = (open & kOpenElot) != 0 ? static_cast<std::uint8_t>(MASK_ELOT) : std::uint8_t{0};
  s.rdi = (open & kOpenRdi) != 0 ? static_cast<std::uint8_t>(MASK_RDI) : std::uint8_t{0};
  s.lacslink = (open & kOpenLacs) != 0 ? static_cast<std::uint8_t>(MASK_LACSLINK) : std::uint8_t{0};
  return s;
}

reply_form reply_form_of(const char* form) {
  if (form == nullptr || form[0] == '\0' || std::strcmp(form, "NUV") == 0) return RECORD_FORM;
  return LABEL_FORM;
}

void set_request_flags(request_flags& flags, reply_form form, std::uint32_t mask, const service_bytes& services) {
  if (form == RECORD_FORM) {
    flags.batch = static_cast<std::uint8_t>(mask & MASK_BATCH);
    flags.diagnostic = static_cast<std::uint8_t>(mask & MASK_DIAGNOSTIC);
  } else {
    flags.diagnostic = 0;
  }
  // The stored value is the whole mask, so a mask with bit 1 or 2 set
  // recomputes the flags every time, to the same result.
  if ((mask & MASK_SERVICES) == flags.last_mask) return;
  flags.last_mask = mask;
  flags.ews = static_cast<std::uint8_t>(mask & services.ews);
  flags.suitelink = static_cast<std::uint8_t>(mask & services.suitelink);
  flags.elot = static_cast<std::uint8_t>(mask & services.elot);
  flags.rdi = static_cast<std::uint8_t>(mask & services.rdi);
  flags.lacslink = static_cast<std::uint8_t>(mask & services.lacslink);
  flags.proper_case = static_cast<std::uint8_t>(mask & MASK_PROPER_CASE);
}
