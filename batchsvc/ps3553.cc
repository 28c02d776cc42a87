/*
 * Tallies coded records into counters and renders those counters as the one TAB-separated line of
 * the form. The caller passes each record to update_ps3553_counts, looks up the list type text by
 * its letter, then hands both to ps3553_line. The counters live with the caller and only grow
 * here, so a new job needs a fresh struct. The line also draws on the global nuv_config, which
 * must be filled in before it is built.
 */
#include "batchsvc/ps3553.h"

#include <cstdio>
#include <cstring>

#include "common/config.h"
#include "common/daynum.h"

namespace batchsvc {
namespace {

struct list_type {
  char letter;
  std::string_view description;
};
constexpr list_type kListTypes[] = {
    {'A', "Aquired (Public Domain)"}, {'C', "Customers (Internal List)"}, {'E', "Employees (Internal List)"},
    {'G', "General (Broker List)"},   {'M', "Marketing List (Internal)"}, {'O', "Other (Internal List)"},
    {'P', "Provider List (Internal)"},
};

// A day number that can't be converted still yields eight characters, so the date columns keep
// their form.
std::string mmddyy(int daynum) {
  int y = 0, m = 0, d = 0;
  if (daynum_to_date(&y, &m, &d, daynum) != 0) return "00/00/00";
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", m, d, (y - 2000) % 100);
  return text;
}

// Short or non-digit text gives 0 rather than an error: "0326" yields 3 at 0 and 26 at 2, while
// "032" yields 0 at 2.
int digits2(std::string_view text, size_t at) {
  if (text.size() < at + 2) return 0;
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
  return (a - '0') * 10 + (b - '0');
}

// The length of a configuration text, never counted past its field.
template <std::size_t N>
int text_length(const char (&field)[N]) {
  // The bound matters for a field filled to its last byte with no terminator; the int result suits
  // the "%.*s" precision.
  return static_cast<int>(strnlen(field, N));
}

// Position counts from zero, so "HXD" qualifies but "HD" does not.
bool has_d_from_third(const std::string& aqf) { return aqf.size() > 2 && aqf.find('D', 2) != std::string::npos; }

}  // namespace

// A level outside 0 to 3 raises CNT alone. For example, level 3 with AQF "HXD", eLOT "D0000" and
// no links raises CNT, ZP4, CRT, ZP5, DPV and HDF.
void update_ps3553_counts(ps3553_counts* c, const diag_record& d, bool has_routing_code) {
  ++c->CNT;
  if (d.level == 1 || d.level == 2) {
    ++c->CRT;
    ++c->ZP5;
  } else if (d.level == 0) {
    if (has_routing_code) ++c->ZP5;
  } else if (d.level == 3) {
    ++c->ZP4;
    ++c->CRT;
    ++c->ZP5;
    ++c->DPV;
    const char kind = d.aqf.empty() ? '\0' : d.aqf[0];
    if (kind == 'H') ++(has_d_from_third(d.aqf) ? c->HDF : c->HEX);
    if (kind == 'R') ++(has_d_from_third(d.aqf) ? c->RDF : c->REX);
    if (d.lacslink != 0) ++c->LAX;
    if (!d.elot.empty() && d.elot != "D0000") ++c->LOT;
    if (d.suitelink != 0) ++c->SLK;
  }
}

std::string_view list_type_description(char letter) {
  for (const list_type& t : kListTypes) {
    if (t.letter == letter) return t.description;
  }
  // An unknown letter leaves the description column empty, but its TABs remain and later columns
  // don't shift.
  return {};
}

std::string ps3553_line(const ps3553_counts& c, std::string_view revision, int today,
                        std::string_view description) {
  const nuv_config_record& cfg = nuv_config;
  // The description is the caller's text of any length: it goes between two
  // bounded parts, so a long one can never cut the counts or the line end.
  char head[256];
  // Adding to the day number before conversion lets the later dates cross month and year ends
  // correctly.
  std::snprintf(head, sizeof head, "%u\t%u\t%u\t%u\t%02d/15/%02d\t%s\t%s\t%s\t%s\t%u\t%u\t%u\t%u\t%u\t", c.CNT, c.ZP4,
                c.CRT, c.ZP5, digits2(revision, 0), digits2(revision, 2), mmddyy(today).c_str(),
                mmddyy(today + 90).c_str(), mmddyy(today + 180).c_str(), mmddyy(today + 365).c_str(), c.HEX, c.HDF,
                c.REX, c.RDF, c.LAX);
  char tail[512];
  std::snprintf(tail, sizeof tail,
                "\t1\t%s\t%s\t%s\t%s\t%.*s\t%.*s\t%.*s\t%.*s %.*s %.*s\t%.*s\t%u\t%u\t%u\t%u\r\r\n", "NUV",
                kOvsvcVersion, "Zen*TRAVO", "NUV systems", text_length(cfg.PH_NAM), cfg.PH_NAM,
                text_length(cfg.PH_POB), cfg.PH_POB, text_length(cfg.PH_ADD), cfg.PH_ADD, text_length(cfg.PH_CTY),
                cfg.PH_CTY, text_length(cfg.PH_STC), cfg.PH_STC, text_length(cfg.PH_ZIP), cfg.PH_ZIP,
                text_length(cfg.PH_NAM), cfg.PH_NAM, c.LOT, c.DPV, c.EWS, c.SLK);
  std::string line = head;
  line.append(description);
  line += tail;
  return line;
}

}  // namespace batchsvc
