/*
 * Builds the endorsement text, barcode digit and carrier-route flag of a group from its level and
 * first piece. The level is range-checked, then its table row gives the digit and, except on
 * carrier-route levels, the printf format. value_of picks the value that fills the format, so the
 * two must agree: a %s row needs a string kind and a %d row an integer kind, or snprintf misreads
 * its argument.
 */
#include "presort/core/level_oel.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The value each level's OEL form takes.
enum class oel_value { route, zip5, scheme5, prefix, scheme3, code_text };

oel_value value_of(int level) {
  switch (level) {
    case LEVEL_CRD:
    case LEVEL_CR3:
    case LEVEL_CR5:
      return oel_value::route;
    case LEVEL_AUTO_5DG:
    case LEVEL_PRS_5DG:
      return oel_value::zip5;
    case LEVEL_AUTO_5DGS:
    case LEVEL_PRS_5DGS:
      return oel_value::scheme5;
    case LEVEL_AUTO_3DG:
    case LEVEL_PRS_3DG:
      return oel_value::prefix;
    case LEVEL_AUTO_3DGS:
    case LEVEL_PRS_3DGS:
      return oel_value::scheme3;
    default:
      return oel_value::code_text;
  }
}

// Stops at the first non-digit, so a short or empty ZIP never reads past its terminator: "62703"
// gives 627, "" gives 0.
int zip_prefix(const PIECE& first) {
  int prefix = 0;
  for (int i = 0; i < 3 && first.zip5[i] >= '0' && first.zip5[i] <= '9'; ++i) {
    prefix = prefix * 10 + (first.zip5[i] - '0');
  }
  return prefix;
}

}  // namespace

level_endorsement level_oel(int level, const PIECE& first, mail_class cls, bool line_of_travel,
                            const oel_code_lookup& lookup) {
  level_endorsement e;
  char text[160];
  // Checked before kLevels is indexed; the early return keeps the default digit '0' and a false
  // flag.
  if (level < 0 || level >= kLevelCount) {
    std::snprintf(text, sizeof text, "***** BAD LEVEL %d", level);
    e.text = text;
    return e;
  }
  const level_info& info = kLevels[level];
  e.digit = info.barcode_digit;
  e.carrier_route = is_carrier_route_level(level);
  const int key = std::abs(first.key);
  switch (value_of(level)) {
    case oel_value::route:
      // The route is its type letter and three digits ("C001").
      std::snprintf(text, sizeof text, carrier_route_oel(cls == kClassStandard, line_of_travel),
                    first.route[0] != '\0' ? first.route[0] : ' ', first.route[0] != '\0' ? first.route + 1 : "");
      break;
    case oel_value::zip5:
      std::snprintf(text, sizeof text, info.oel, first.zip5);
      break;
    case oel_value::scheme5:
      std::snprintf(text, sizeof text, info.oel, key);
      break;
    case oel_value::prefix:
      std::snprintf(text, sizeof text, info.oel, zip_prefix(first));
      break;
    case oel_value::scheme3:
      // Integer division drops the last two digits: key 417 gives 4, printed as 004.
      std::snprintf(text, sizeof text, info.oel, key / 100);
      break;
    case oel_value::code_text: {
      const std::string code =
          lookup.code_text != nullptr ? lookup.code_text(lookup.context, LEVEL(level), first) : std::string();
      std::snprintf(text, sizeof text, info.oel, code.c_str());
      break;
    }
  }
  e.text = text;
  return e;
}
