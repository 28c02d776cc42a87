// Serial number ranges of a Mailer ID: how many serials a new mailing may
// still take, and which range it gets.
//
// The live mailings of a Mailer ID (mailed within 45 days, not cancelled
// or aborted) hold the serials from the oldest one's first serial (start)
// to the newest one's last serial (end), wrapping past the limit to 1 when
// end is below start. A new range follows end; it may wrap past the limit,
// and never reaches start. start and end are both 0 when nothing is live.
//
// Pure functions; any thread may call them.
#pragma once

#include <cstdint>
#include <string_view>

// The serial limit of a Mailer ID: a 9-digit ID leaves 6 digits for the
// serial, a 6-digit ID 9.
constexpr int64_t kSerialLimitNineDigitId = 999999;
constexpr int64_t kSerialLimitSixDigitId = 999999999;
int64_t serial_limit(std::string_view mailer_id);

// True for a Mailer ID of exactly 6 or 9 decimal digits.
bool valid_mailer_id(std::string_view mailer_id);

// Result codes of choose_serial_range (orvxInsertMID's).
enum serial_range_rc : int {
  kRangeOk = 0,
  kRangeInsane = -3,        // exactly one of start and end is 0
  kRangeTooLong = -4,       // nothing live and more than the limit required (or none)
  kRangeNoRoomWrapped = -5, // live ranges wrap and leave fewer serials
  kRangeNoRoom = -6,        // live ranges do not wrap and leave fewer serials
};

struct serial_range {
  int rc = kRangeOk;
  int64_t first = 0;
  int64_t last = 0;  // below first when the range wraps past the limit
  int64_t free = 0;  // serials that were free before the choice
};

// The range of `required` serials after the live window [start, end].
// REQUIRES: start and end from 0 to limit.
serial_range choose_serial_range(int64_t limit, int64_t start, int64_t end, int64_t required);

// The free serials of the window (orvxRangeMID): the limit when nothing is
// live, -4 when exactly one of start and end is 0.
int64_t free_serials(int64_t limit, int64_t start, int64_t end);
