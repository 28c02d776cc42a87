/*
 * Reduces the fields of an address to one result byte. Cases that need no lookup are settled
 * first, in a fixed order: no numeric add-on, exempt records, no primary. The rest are looked up
 * with their designator and secondary and, if that finds nothing, once more without them. The
 * flags of a point that was found are translated into result bits, and the low two bits tell how
 * much of the address was confirmed.
 */
#include "refdata/dpv_interface.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/log.h"
#include "common/thread_context.h"
#include "refdata/dpv_lookup.h"

namespace {

// A '.' passes, so an add-on such as "12.4" goes on to the later tests instead of counting as
// missing.
bool numeric_addon(std::string_view addon) {
  return addon.size() == 4 &&
         std::all_of(addon.begin(), addon.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// A text of at most `limit` characters with a leading '0' keyed as '-';
// a longer text is taken as empty.
std::string lookup_text(std::string_view text, std::size_t limit) {
  if (text.size() > limit) return "";
  std::string s(text);
  // Only the first character changes: "007" becomes "-07".
  if (!s.empty() && s[0] == '0') s[0] = '-';
  return s;
}

uint8_t no_addon_value(std::string_view carrier_route, std::string_view observation) {
  if (!carrier_route.empty()) return kDpvNoAddonWithRoute;
  // The length test comes first because substr(4) throws on a shorter text. The rest must match
  // exactly, so only a three-letter tag after '<' fits.
  if (observation.size() >= 4 && observation.substr(4) == "_NO_PRIMARY>") {
    const std::string_view head = observation.substr(0, 4);
    if (head == "<PHY") return kDpvNoPrimaryPhysical;
    if (head == "<RHC" || head == "<POB") return kDpvNoPrimaryRouteOrBox;
    if (head == "<MIL") return kDpvNoPrimaryMilitary;
  }
  return kDpvNoAddon;
}

// A failed lookup counts as not confirmed; the entry says why.
void log_failure(int rc, std::string_view zip, std::string_view addon) {
  char* text = thread_common_context().message;
  const std::string zip4 = std::string(zip.substr(0, 5)) + std::string(addon.substr(0, 4));
  std::snprintf(text, common_thread_context::kMessageSize, "DPV lookup failure rc=%d ZIP+4=%s: not confirmed", rc,
                zip4.c_str());
  NUVLogErr(rc, "dpv_interface()", text, nullptr);
}

}  // namespace

uint8_t dpv_interface(std::string_view record_type, std::string_view carrier_route, std::string_view zip,
                      std::string_view addon, std::string_view primary, std::string_view designator,
                      std::string_view secondary, std::string_view observation, bool pmb, bool unique_zip) {
  const uint8_t pmb_bit = pmb ? kDpvPmb : 0;
  if (!numeric_addon(addon)) return no_addon_value(carrier_route, observation) | pmb_bit;
  const char type = record_type.empty() ? '\0' : record_type[0];
  const std::string_view flags = record_type.empty() ? record_type : record_type.substr(1);
  // Tested before the primary, so a general delivery record without a primary gives 3 and not 16.
  if (unique_zip || type == 'M' || type == 'G' || flags.find('$') != std::string_view::npos) {
    return kDpvNotApplicable | pmb_bit;
  }
  if (primary.empty()) return ((type == 'P' || type == 'R') ? kDpvNoPrimaryBox : kDpvNoPrimary) | pmb_bit;

  const std::string p = lookup_text(primary, 10);
  const std::string s = lookup_text(secondary, 8);
  // A ZIP of other than five characters cannot make a ZIP+4: the lookup
  // refuses the empty text as a bad ZIP+4.
  const std::string zip4 = zip.size() == 5 ? std::string(zip) + std::string(addon) : std::string();
  int r = dpv_lookup(record_type, zip4, p, designator, s);
  bool dropped = false;
  // Only a clean "not found" is tried again, and only when there is something to drop; an error
  // goes straight to the log.
  if (r == 0 && (!designator.empty() || !s.empty())) {
    r = dpv_lookup(record_type, zip4, p, "", "");
    dropped = true;
  }
  if (r < 0) {
    log_failure(r, zip, addon);
    return kDpvNotConfirmed | pmb_bit;
  }
  if (r == 0) return kDpvNotConfirmed | pmb_bit;
  uint8_t e = 0;
  // Each value is added at most once, so the sums act as bits: a confirmed, vacant CMRA gives 4 +
  // 64 + 3 = 71, and 79 with the PMB bit.
  if ((r & kDpvInCmra) != 0) e += kDpvCmra;
  if ((r & kDpvInVacant) != 0) e += kDpvVacant;
  if ((r & kDpvInNoStat) != 0) e += kDpvNoStat;
  // Dropping the secondary lowers the result only for these three types; for the others a point
  // found on the second try still counts as confirmed.
  if ((type == 'H' || type == 'F' || type == 'S') && dropped) {
    e += kDpvSecondaryNotConfirmed;
  } else if ((type == 'H' || type == 'F') && s.empty() && flags.find('D') != std::string_view::npos) {
    e += kDpvSecondaryMissing;
  } else {
    e += kDpvConfirmed;
  }
  return e | pmb_bit;
}
