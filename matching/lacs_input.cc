// Whether an address is a LACSLink case, and its old address (lax_input).
#include <cstdio>
#include <cstring>

#include "common/bounded_text.h"
#include "common/text.h"
#include "matching/lacs_convert.h"
#include "matching/lacs_street_lookup.h"
#include "matching/record_text.h"
#include "matching/thread_record.h"
#include "refdata/lacs_street.h"

namespace lf = lacs_format;

namespace {

// A field of a street record into out, trailing blanks removed.
template <std::size_t N>
void put_field(char (&out)[N], const char* record, int offset, int width) {
  // The precision ends the read after width characters, so the neighbouring field of the record
  // does not run into out.
  std::snprintf(out, N, "%.*s", width, record + offset);
  fcmn_rtrim(out);
}

// The notes of a candidate: its type text after the record type letter.
const char* notes_of(const match_candidate& c) { return c.type_notes[0] == '\0' ? "" : c.type_notes + 1; }

// The ZIP of an address without a chosen candidate, or null: the resolved
// ZIP; else the state token's first five characters, which hold the ZIP
// of a last line whose ZIP is in no loaded table, unless the ZIP was
// dropped for a conflicting state.
const char* parsed_zip(const thread_record& r, char (&zip)[6]) {
  if (r.lastline.zip_found != 0) return r.zip_cz.zip_code;
  const int t = r.analysis.state_token;
  if (t < 0 || r.lastline.zip_dropped != 0) return nullptr;
  // The result points into the caller's buffer here and into r.zip_cz above, so both must outlive
  // its use.
  std::snprintf(zip, sizeof zip, "%.5s", r.tokens[t].text);
  return zip;
}

}  // namespace

// The kind returned tells whether the conversion input was filled: each path with a kind other
// than LAX_KIND_NONE captures the address first, while LAX_KIND_NONE leaves the input as it was.
// Without a candidate the parse is looked up; with one, its notes and type decide.
int lax_classify(thread_record& r, const match_candidate* chosen) {
  if (chosen == nullptr) {
    char text[6];
    const char* zip = parsed_zip(r, text);
    // The lookup must come before lax_capture_parsed, which reads the street record it stores.
    if (zip == nullptr || lax_street_lookup(r, zip) != LAX_KIND_STREET) return LAX_KIND_NONE;
    lax_capture_parsed(r, zip);
    return LAX_KIND_STREET;
  }
  const char* notes = notes_of(*chosen);
  // Tested before the type, so a PO box or route marked L becomes LAX_KIND_MARKED without a key
  // lookup, and street_record is not set here.
  if (std::strchr(notes, 'L') != nullptr) {
    lax_capture(r, *chosen);
    return LAX_KIND_MARKED;
  }
  const char type = chosen->type_notes[0];
  if (type == TYPE_POBOX) {
    // The key is the ZIP and the type alone; the box number plays no part. A miss still overwrites
    // street_record with null.
    r.lacs.street_record = lax_street_key(chosen->zip, nullptr, nullptr, nullptr, nullptr, 'P');
    if (r.lacs.street_record == nullptr) return LAX_KIND_NONE;
    lax_capture(r, *chosen);
    return LAX_KIND_POBOX;
  }
  if (type == TYPE_ROUTE && std::strchr(notes, 'D') != nullptr && chosen->primary[0] != '\0') {
    char route[16];
    // The ZIP comes from the candidate but the route name from the parsed address: a rural route
    // number 3 is looked up as "RR 3".
    r.lacs.street_record =
        lax_street_key(chosen->zip, nullptr, lax_route_name(r, route, sizeof route), nullptr, nullptr, 'R');
    if (r.lacs.street_record == nullptr) return LAX_KIND_NONE;
    lax_capture(r, *chosen);
    return LAX_KIND_ROUTE;
  }
  return LAX_KIND_NONE;
}

// Clears the whole input before copying, so that a part this candidate lacks cannot keep the text
// of an earlier address.
void lax_capture(thread_record& r, const match_candidate& c) {
  lax_input& in = r.lacs_conversion.input;
  in = lax_input{};
  in.type = c.type_notes[0];
  copy_cut(in.route, sizeof in.route, c.carrier_route);
  // The parts are joined without padding: 12345, 6789 and 01 give 12345678901.
  std::snprintf(in.zip11, sizeof in.zip11, "%.5s%.4s%.2s", c.zip, c.zip4, c.delivery_point);
  copy_cut(in.city, sizeof in.city, c.city);
  copy_cut(in.state, sizeof in.state, c.state);
  // With an empty ZIP+4 the delivery point would directly follow the ZIP in zip11, giving a false
  // key, so the ZIP alone is used.
  if (c.zip4[0] != '\0') {
    copy_cut(in.key_zip, sizeof in.key_zip, in.zip11);
  } else {
    copy_cut(in.key_zip, sizeof in.key_zip, c.zip);
  }
  copy_cut(in.primary, sizeof in.primary, c.primary);
  copy_cut(in.predir, sizeof in.predir, c.predir);
  copy_cut(in.street, sizeof in.street, c.street);
  copy_cut(in.suffix, sizeof in.suffix, c.suffix);
  copy_cut(in.postdir, sizeof in.postdir, c.postdir);
  copy_cut(in.designator, sizeof in.designator, c.unit);
  copy_cut(in.secondary, sizeof in.secondary, c.secondary);
  copy_cut(in.urbanization, sizeof in.urbanization, c.urbanization);
  // A failed lax_urb_line writes nothing, so the field stays empty and the result can be ignored.
  if (in.urbanization[0] == '\0') (void)lax_urb_line(r, in.urbanization, sizeof in.urbanization);
}

// Relies on lax_street_lookup having run for this address. The carrier route and zip11 stay empty,
// as no candidate supplies them.
void lax_capture_parsed(thread_record& r, const char* zip) {
  lax_input& in = r.lacs_conversion.input;
  in = lax_input{};
  in.type = r.analysis.record_type;
  copy_cut(in.key_zip, sizeof in.key_zip, zip);
  const cityzip_record& cz = r.lastline.city_found != 0 ? r.city_cz : r.zip_cz;
  copy_cut(in.city, sizeof in.city, cz.city_name);
  copy_cut(in.state, sizeof in.state, cz.state_code);
  // The street stays empty, since lax_line writes the words PO BOX itself and needs just the
  // number.
  if (in.type == TYPE_POBOX) {
    copy_cut(in.primary, sizeof in.primary, r.parse.box_number);
    return;
  }
  // The route name goes into street because lax_line puts it before the box: "RR 3" and 7 become
  // "RR 3 BOX 7".
  if (in.type == TYPE_ROUTE) {
    (void)lax_route_name(r, in.street, sizeof in.street);
    copy_cut(in.primary, sizeof in.primary, r.parse.box_number);
    return;
  }
  const char* s = r.lacs.street_record;
  // The street parts come from the record, not the parse, because the scored search may accept a
  // street written differently. The house number and unit below still come from the parse.
  if (s != nullptr) {
    put_field(in.predir, s, lf::kStreetPredir, 2);
    put_field(in.street, s, lf::kStreetName, lf::kStreetNameWidth);
    put_field(in.suffix, s, lf::kStreetSuffix, 4);
    put_field(in.postdir, s, lf::kStreetPostdir, 2);
  }
  copy_cut(in.primary, sizeof in.primary, r.parse.street_readings[0].number);
  if (r.parse.unit_count != 0) {
    copy_cut(in.designator, sizeof in.designator, r.parse.unit_readings[0].designator_text[0]);
    copy_cut(in.secondary, sizeof in.secondary, r.parse.unit_readings[0].number[0]);
  }
  (void)lax_urb_line(r, in.urbanization, sizeof in.urbanization);
}

// Returns 1 with the text in out, or 0 with out untouched, so the caller must have set out to an
// empty string beforehand.
int lax_urb_line(const thread_record& r, char* out, std::size_t size) {
  const token_line* found = nullptr;
  for (int i = 0; i < r.lines.line_count && i < TOKEN_LINES; ++i) {
    if (r.lines.lines[i].role != ROLE_URBANIZATION) continue;
    // Two urbanization lines leave no way to choose, so neither is taken.
    if (found != nullptr) return 0;
    found = &r.lines.lines[i];
  }
  if (found == nullptr || found->first < 0) return 0;
  bounded_text line(out, size);
  // The range includes last: first 3 and last 5 join tokens 3, 4 and 5 with single blanks.
  for (int t = found->first; t <= found->last && t < MAX_TOKENS; ++t) {
    if (t > found->first) line.push(' ');
    line.append(r.tokens[t].text);
  }
  return 1;
}
