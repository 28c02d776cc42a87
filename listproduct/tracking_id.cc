/*
 * Formats a tracking id from a list number, a server time and a class letter. set_tracking_number
 * fetches the time from the database and hands it to build_tracking_id, which does the checks and
 * can be tested without a server.
 */
#include "listproduct/tracking_id.h"

#include <cctype>
#include <cstdio>

#include "listproduct/product_db.h"

namespace {

// Digits of "YYYY-MM-DD HH:MM:SS" at these places; '-', ' ' and ':' between.
bool time_shape(std::string_view t) {
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
  if (t.size() != kShape.size()) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(t[i])) != 0;
    if (kShape[i] == 'd' ? !digit : t[i] != kShape[i]) return false;
  }
  return true;
}

}  // namespace

bool build_tracking_id(int apr, std::string_view t, std::string_view class_text, std::string* id) {
  // The shape must be checked first, since the formatting below reads at fixed offsets.
  if (apr < 0 || apr > kTrackingIdLargestApr || !time_shape(t)) return false;
  char text[kTrackingIdLength + 1];
  // "%.2s" reads two bytes at most, so the time needs no closing NUL. List 31 at 2024-02-15
  // 13:45:01 with class "F" gives 000031.240215.134501.F.
  std::snprintf(text, sizeof text, "%06d.%.2s%.2s%.2s.%.2s%.2s%.2s.%c", apr, t.data() + 2, t.data() + 5,
                t.data() + 8, t.data() + 11, t.data() + 14, t.data() + 17, class_text.empty() ? ' ' : class_text[0]);
  *id = text;
  return true;
}

int set_tracking_number(int apr, std::string_view class_text, std::string* id) {
  std::string now;
  if (get_current_time(&now) != 0) return -1;
  return build_tracking_id(apr, now, class_text, id) ? 0 : -1;
}
