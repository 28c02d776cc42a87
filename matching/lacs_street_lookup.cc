/*
 * Finds the street record of an address from its parse. lax_street_lookup chooses the key by
 * record type: the ZIP alone for a PO box, the name from lax_route_name for a route, the parsed
 * street parts otherwise. The result is left in r.lacs, where the capture of the parsed address
 * picks it up, so the lookup has to run first.
 */
#include "matching/lacs_street_lookup.h"

#include <cstdio>

#include "matching/lacs_conversion.h"
#include "matching/thread_record.h"
#include "refdata/lacs_street.h"

namespace {

// The text of the last token of the reading's name whose number kind is
// set, or null.
const char* required_word(const thread_record& r, const street_reading& s) {
  if (s.name_first < 0) return nullptr;
  for (int t = s.name_last; t >= s.name_first; --t) {
    if (r.tokens[t].kind != KIND_NONE) return r.tokens[t].text;
  }
  return nullptr;
}

}  // namespace

char* lax_route_name(const thread_record& r, char* out, std::size_t size) {
  const delivery_forms& f = r.analysis.forms;
  std::snprintf(out, size, f.route_kind == ROUTE_HIGHWAY_CONTRACT ? "HC %d" : "RR %d", f.route_number);
  return out;
}

int lax_street_lookup(thread_record& r, const char* zip) {
  const char* record = nullptr;
  switch (r.analysis.record_type) {
    case TYPE_POBOX: record = lax_street_key(zip, nullptr, nullptr, nullptr, nullptr, 'P'); break;
    case TYPE_ROUTE: {
      char route[16];
      record = lax_street_key(zip, nullptr, lax_route_name(r, route, sizeof route), nullptr, nullptr, 'R');
      break;
    }
    default: {
      // This early return also leaves street_record as it was.
      if (r.parse.single_reading == 0) return 0;
      const street_reading& s = r.parse.street_readings[0];
      record = lax_street_key(zip, s.predir, s.name, s.suffix, s.postdir, 'S');
      // Runs after an exact miss, so a scored match cannot replace an exact one.
      if (record == nullptr) record = lax_street_match(zip, s.predir, s.name, s.suffix, s.postdir, required_word(r, s));
      break;
    }
  }
  // Stored even when null, so that a miss clears an earlier record.
  r.lacs.street_record = record;
  if (record != nullptr) return LAX_KIND_STREET;
  r.words.lacs_result = r.lacs.street_outcome == kLaxStreetTie ? LAX_STREET_TIE : LAX_NO_STREET;
  return 0;
}
