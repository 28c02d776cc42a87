/*
 * Checks Mailer IDs and works out where a new range of serials fits beside the live window. The
 * length of the ID gives the limit, which the caller passes on with the window; the range
 * functions then treat 1 to the limit as a circle. They keep no state, so recording the chosen
 * range is up to the caller.
 */
#include "listproduct/serial_range.h"

#include <algorithm>
#include <cctype>

bool valid_mailer_id(std::string_view id) {
  return (id.size() == 6 || id.size() == 9) &&
         std::all_of(id.begin(), id.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A length other than 9 gets the six-digit limit, so the ID should pass valid_mailer_id first.
int64_t serial_limit(std::string_view id) {
  return id.size() == 9 ? kSerialLimitNineDigitId : kSerialLimitSixDigitId;
}

serial_range choose_serial_range(int64_t limit, int64_t start, int64_t end, int64_t required) {
  serial_range r;
  if (start == 0 && end == 0) {
    r.free = limit;
    // A reservation of no serials would make a row that holds nothing.
    if (required < 1 || required > limit) {
      r.rc = kRangeTooLong;
      return r;
    }
    r.first = 1;
    r.last = required;
    return r;
  }
  if (start == 0 || end == 0) {
    r.rc = kRangeInsane;
    return r;
  }
  if (required < 1) {
    r.rc = kRangeTooLong;
    return r;
  }
  if (end >= start) {
    // The free serials lie below start and above end: with limit 100 and a window of 21 to 95 that
    // is 20 + 5 = 25.
    r.free = (start - 1) + (limit - end);
    if (r.free < required) {
      r.rc = kRangeNoRoom;
    } else if (end == limit) {
      // Nothing is left above end, so the range starts over at 1; end + 1 would pass the limit.
      r.first = 1;
      r.last = required;
    } else if (limit - end < required) {
      r.first = end + 1;
      // With limit 100, end 95 and 10 required, the range is 96 to 5: five serials up to the limit
      // and five from 1.
      r.last = required + end - limit;
    } else {
      r.first = end + 1;
      r.last = end + required;
    }
    return r;
  }
  r.free = start - end - 1;
  if (r.free < required) {
    r.rc = kRangeNoRoomWrapped;
    return r;
  }
  r.first = end + 1;
  r.last = end + required;
  return r;
}

int64_t free_serials(int64_t limit, int64_t start, int64_t end) {
  if (start == 0 && end == 0) return limit;
  // The code shares the return value with the count, so a caller must test for a negative number.
  // choose_serial_range reports the same window as -3.
  if (start == 0 || end == 0) return -4;
  return end < start ? start - end - 1 : start + limit - end - 1;
}
