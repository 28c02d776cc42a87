/*
 * Formats one counter set, the data version, four dates and the configured contact settings as a
 * single line of colon-separated fields. All input is checked before formatting starts, and a
 * failure at any step gives an empty string, so a caller gets a whole line or none.
 */
#include "common/ps3553_line.h"

#include <cstdio>

#include "common/config.h"

namespace {

struct short_date {
  int month = 0;
  int day = 0;
  int year = 0;  // less 2000
};

// False when the day number has no date; out may then be partly written and must not be used.
bool date_of(DAYNUM daynum, short_date& out) {
  int year = 0;
  if (daynum_to_date(&year, &out.month, &out.day, daynum) != 0) return false;
  out.year = year - 2000;
  return true;
}

// A setting as one field: a ':' would split it, so it becomes a blank.
std::string field(const char* setting) {
  // Works on a copy, so nuv_config keeps its colons.
  std::string text = setting;
  for (char& c : text) {
    if (c == ':') c = ' ';
  }
  return text;
}

}  // namespace

std::string ps3553_merge_line(const ps3553_counts& c, const char* version, DAYNUM today, const char* contact) {
  // A version that has an expiry day is four digits with a month of 01 to 12.
  if (version == nullptr || version_expiry_daynum(version) < 0) return {};
  short_date dates[4];
  // Days after today for the four dates, in the order they are printed.
  constexpr DAYNUM kAhead[4] = {0, 90, 180, 365};
  for (int i = 0; i < 4; ++i) {
    if (today < 0 || !date_of(today + kAhead[i], dates[i])) return {};
  }
  // The version check above makes it possible to read four digits here: 0724 gives month 7 and
  // year 24, printed as 07/15/24 with a fixed day.
  const int data_month = (version[0] - '0') * 10 + (version[1] - '0');
  const int data_year = (version[2] - '0') * 10 + (version[3] - '0');
  const nuv_config_record& cfg = nuv_config;
  char line[1024];
  // The temporary strings from field() live until this whole statement ends, so their c_str()
  // pointers stay valid during the call. snprintf returns the length it needed, which is how a cut
  // line is noticed below.
  const int n = std::snprintf(
      line, sizeof line,
      "%u:%u:%u:%u:%u:%u:%u:%u:%u:%u:%u:%u:%u:%u:%02d/15/%02d:%02d/%02d/%02d:%02d/%02d/%02d:%02d/%02d/%02d:"
      "%02d/%02d/%02d:%s:%s:%s:%s:%s:%s:%s:%s %s %s:%s:%s\n",
      c.get(PS_CNT), c.get(PS_ZP4), c.get(PS_CRT), c.get(PS_ZP5), c.get(PS_HEX), c.get(PS_HDF), c.get(PS_REX),
      c.get(PS_RDF), c.get(PS_LAX), c.get(PS_LOT), c.get(PS_DPV), c.get(PS_EWS), c.get(PS_SLK), c.get(PS_RDI),
      data_month, data_year, dates[0].month, dates[0].day, dates[0].year, dates[1].month, dates[1].day, dates[1].year,
      dates[2].month, dates[2].day, dates[2].year, dates[3].month, dates[3].day, dates[3].year, "NUV",
      kPs3553SoftwareVersion, "Zen*TRAVO", "NUV systems", field(cfg.PH_NAM).c_str(), field(cfg.PH_POB).c_str(),
      field(cfg.PH_ADD).c_str(), field(cfg.PH_CTY).c_str(), field(cfg.PH_STC).c_str(), field(cfg.PH_ZIP).c_str(),
      field(contact != nullptr ? contact : cfg.PH_CONTACT).c_str(), field(cfg.MAILID).c_str());
  // The settings are bounded (at most 64 characters each): the line fits.
  return n > 0 && static_cast<size_t>(n) < sizeof line ? std::string(line, static_cast<size_t>(n)) : std::string();
}
