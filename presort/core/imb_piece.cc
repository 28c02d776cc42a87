/*
 * Turns one piece's codes into bars through ImbCode(), and a refusal into a log entry, a higher
 * error count and an empty string.
 */
#include "presort/core/imb_piece.h"

#include <cstdio>

#include "common/log.h"
#include "presort/core/imb_code.h"

std::string piece_imb_bars(const std::string& tracking, const std::string& routing, const char* location,
                           const std::string& key, int64_t* errors) {
  char bars[kImbBarCount + 1];
  const int rc = ImbCode(tracking, routing, bars);
  if (rc == kImbOk) return bars;
  char text[200];
  // Codes too long for the buffer are cut off in the log text.
  std::snprintf(text, sizeof text, "ERROR: ImbCode() %s %s", tracking.c_str(), routing.c_str());
  const std::string detail = key + "\r\n" + imb_result_name(rc);
  NUVLogErr(rc, location, text, detail.c_str());
  ++*errors;
  return {};
}
