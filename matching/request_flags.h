// The request flags of a thread: which services an address request asks
// for, limited to the services whose data are open.
//
// Request mask bits: 1 batch, 2 diagnostic, 4 EWS, 8 SuiteLink, 16 eLOT,
// 32 RDI, 64 LACSLink, 128 proper case.
//
// The flags belong to the calling thread's record; they persist from
// request to request of the thread.
#pragma once

#include <cstdint>

enum request_mask_bit : std::uint32_t {
  MASK_BATCH = 1,
  MASK_DIAGNOSTIC = 2,
  MASK_EWS = 4,
  MASK_SUITELINK = 8,
  MASK_ELOT = 16,
  MASK_RDI = 32,
  MASK_LACSLINK = 64,
  MASK_PROPER_CASE = 128,
  MASK_SERVICES = 252,  // the bits that select services
};

struct request_flags {
  std::uint32_t last_mask = 0;
  std::uint8_t batch = 0;
  std::uint8_t diagnostic = 0;
  std::uint8_t ews = 0;
  std::uint8_t suitelink = 0;
  std::uint8_t elot = 0;
  std::uint8_t rdi = 0;
  std::uint8_t lacslink = 0;
  std::uint8_t proper_case = 0;
};

// The availability byte of each service: its mask bit once its data are
// open, else 0.
struct service_bytes {
  std::uint8_t ews = 0;
  std::uint8_t suitelink = 0;
  std::uint8_t elot = 0;
  std::uint8_t rdi = 0;
  std::uint8_t lacslink = 0;
};

// The availability of the process's services, read from the reference
// data layer (the EWS byte of the AMS-II open; the open flags of eLOT,
// SuiteLink, RDI and LACSLink). Any thread may call it.
service_bytes current_service_bytes();

enum reply_form : int {
  RECORD_FORM = 0,  // the form text is empty or "NUV"
  LABEL_FORM = 1,   // any other form text
};

// The form of a request's form text; null counts as empty.
reply_form reply_form_of(const char* form);

// Sets the flags for one request. Record form: batch and diagnostic from
// the mask. Label form: diagnostic cleared, batch kept from the previous
// request. When the mask's service bits differ from the stored mask, the
// whole mask is stored and each service flag becomes the mask ANDed with
// that service's availability byte (proper case: the mask bit alone).
void set_request_flags(request_flags& flags, reply_form form, std::uint32_t mask, const service_bytes& services);
