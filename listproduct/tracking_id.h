// The tracking id of a mailing: 22 characters
//   "%06d.YYMMDD.HHMMSS.C"
// the list number (apr) as six digits, the database server's date and time
// when the id was made, and the first character of the caller's class text.
// Its first 20 characters (up to the seconds) name the presort program's
// tracking table.
#pragma once

#include <string>
#include <string_view>

constexpr std::size_t kTrackingIdLength = 22;
// A list number above this would make an id of 23 characters.
constexpr int kTrackingIdLargestApr = 999999;

// Builds the id from a server time "YYYY-MM-DD HH:MM:SS". False when the
// apr is negative or above kTrackingIdLargestApr, or the time is not of
// that form.
bool build_tracking_id(int apr, std::string_view server_time, std::string_view class_text, std::string* id);

// Builds the id at the server's current time. Returns 0, or -1 when the
// time cannot be read or the apr does not fit.
// REQUIRES: product_connected().
[[nodiscard]] int set_tracking_number(int apr, std::string_view class_text, std::string* id);
