/*
 * Loads one origin's line from L201A.txt into an l201a_origin and answers from it which
 * destinations the origin marks and where its mixed containers go. The other calls go through
 * set_l201a(), which keeps a line already loaded and otherwise opens, reads, verifies and closes
 * the file. A failed load empties the state, so later questions find no origin.
 */
#include "presort/core/l201a.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/log.h"
#include "platform/file_lookup.h"
#include "platform/pread.h"
#include "presort/core/labeling_lookup.h"

namespace {

// Clears the state before logging, so a failed load never leaves the previous origin's line
// behind, and hands the code back for the caller to return.
int refuse(l201a_origin& state, int code, const char* text) {
  state = l201a_origin{};
  NUVLogErr(code, "set_l201a()", text, nullptr);
  return code;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Prefix 1 has its mark at kL201aMarkStart and the others follow one character each. Prefix 0 has
// no mark and gives 0. A state with an origin holds a line read in full, which the index relies
// on.
int marked(const l201a_origin& state, int destination_prefix) {
  if (state.origin < 0 || destination_prefix < 1 || destination_prefix >= kPrefixCount) return 0;
  return state.line[static_cast<std::size_t>(destination_prefix + kL201aMarkStart - 1)] == '1' ? 1 : 0;
}

}  // namespace

int set_l201a(const labeling_tables& t, l201a_origin& state, int origin) {
  // An empty state has origin -1, so without the second test a request for -1 would count as
  // already loaded.
  if (origin == state.origin && origin >= 0) return kL201aOk;
  if (origin < 0 || origin >= kPrefixCount) return refuse(state, kL201aOffsetFailure, "L201A TXT OFFSET FAILURE");
  // The file is opened for each load, as a run loads few origins.
  const std::size_t slash = t.l201a_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : t.l201a_path.substr(0, slash);
  const std::string name = slash == std::string::npos ? t.l201a_path : t.l201a_path.substr(slash + 1);
  const int fd = t.l201a_path.empty() ? -1 : platform::open_nocase(folder, name, nullptr);
  if (fd < 0) return refuse(state, kL201aOpenFailure, "L201A TXT OPEN FAILURE");
  // Origins without a line are subtracted: with two of them before origin 5, its line starts at 3
  // * kL201aLineBytes.
  const int64_t offset =
      static_cast<int64_t>(origin - t.l201a_skip[static_cast<std::size_t>(origin)]) * kL201aLineBytes;
  const int64_t size = platform::file_size(fd);
  if (size < 0 || offset >= size) {
    platform::close_file(fd);
    return refuse(state, kL201aSeekFailure, "L201A SEEK FAILURE");
  }
  std::string line(kL201aReadBytes, '\0');
  const int64_t got = platform::pread_full(fd, line.data(), line.size(), offset);
  // Closed before the result is tested, so the returns below leave no open descriptor.
  platform::close_file(fd);
  if (got != kL201aReadBytes) return refuse(state, kL201aReadFailure, "L201A READ FAILURE");
  char prefix[4];
  std::snprintf(prefix, sizeof prefix, "%03d", origin);
  if (line.compare(0, 3, prefix) != 0) return refuse(state, kL201aOffsetFailure, "L201A TXT OFFSET FAILURE");

  const bool three_digit_code = line[kL201aFiveDigitProbe] == ' ';
  std::string code = line.substr(kL201aCodeStart, three_digit_code ? 3 : kL201aCodeSize);
  std::string name_field = line.substr(kL201aNameStart, kL201aNameSize);
  // For an all-blank name find_last_not_of() gives npos, and npos + 1 is 0, so the whole field is
  // erased.
  name_field.erase(name_field.find_last_not_of(' ') + 1);
  // The file may have been replaced since the tables were loaded.
  for (char c : code) {
    if (!is_digit(c)) return refuse(state, kL201aReadFailure, "L201A READ FAILURE");
  }
  // The state is filled only after the last check. The destination is built before `code` is moved
  // away.
  state.origin = origin;
  state.destination = name_field + " " + code;
  state.code = std::move(code);
  state.line = std::move(line);
  return kL201aOk;
}

int omx_marked(const l201a_origin& state, std::string_view destination_zip) {
  return marked(state, zip_prefix(destination_zip));
}

// Repeated calls for one origin read the file once, but after a failure each call tries again and
// logs two entries.
int Is_PER_FLTS_OMX_L201(const labeling_tables& t, l201a_origin& state, int origin_prefix, int destination_prefix) {
  if (set_l201a(t, state, origin_prefix) != kL201aOk) {
    NUVLogErr(-1, "Is_PER_FLTS_OMX_L201()", "L201A set_l201a() FAILURE", nullptr);
    return -1;
  }
  return marked(state, destination_prefix);
}

int Set_FCM_L201(const labeling_tables& t, l201a_origin& state, std::string_view entry_zip) {
  const int prefix = zip_prefix(entry_zip);
  if (set_l201a(t, state, prefix) != kL201aOk) {
    NUVLogErr(-1, "Set_FCM_L201()", "L201A set_l201a() FAILURE", nullptr);
    return -1;
  }
  // Changes the loaded state itself: "ADC DV DANIELS NJ 07099" becomes "MXD DV DANIELS NJ 07099".
  // A later set_l201a() for the same origin does not restore it, so a caller that needs both texts
  // must use two states.
  state.destination.replace(0, std::min<std::size_t>(3, state.destination.size()), "MXD");
  return 0;
}

mixed_destination origin_mixed_destination(const labeling_tables& t, const labeling_columns& columns,
                                           std::string_view entry_zip, bool flats) {
  l201a_origin state;
  if (Set_FCM_L201(t, state, entry_zip) == 0) return {state.destination, state.code};
  const level_destination mixed =
      destination_of(t, columns, flats ? destination_level::mixed_flats : destination_level::mixed_letters, entry_zip);
  const std::string text = "No L201A line for the entry prefix: mixed containers go to " +
                           (mixed.text.empty() ? std::string("no destination") : mixed.text);
  NUVLog("origin_mixed_destination()", text.c_str(), nullptr);
  return {mixed.text, mixed.code_text};
}
