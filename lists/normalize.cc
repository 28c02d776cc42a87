/*
 * Rewrites the current record in place, guided by the file description. The order matters: the ZIP
 * is brought to five characters before the last line is composed from it, the state is settled
 * before the delivery line is composed, because Puerto Rico has its own box words, and the PMB
 * search comes last so that it sees the composed delivery line.
 */
#include "lists/normalize.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/last_line.h"
#include "common/text.h"
#include "lists/field_ids.h"
#include "lists/list_context.h"

namespace {

// Street names that begin with one of these take the number after them.
constexpr const char* kPuertoRicoBoxWords[] = {"APARTADO", "APDO", "APTDO", "RUTA R"};
// These are prefixes, and a trailing blank makes the word end there: "BIN " does not match
// "BINGHAM ST". Entries without one, such as "STAR R", cover several spellings.
constexpr const char* kBoxWords[] = {"BIN ",     "CALL ",   "CALLER ",    "DRAWER ", "FIRM ",  "GPO ",    "LOCK ",
                                     "LOCKBOX ", "LOCKBX ", "PO ",        "POB ",    "POBOC ", "POBOX ",  "POBX ",
                                     "P.O. ",    "P O ",    "PODRAWER ",  "HC ",     "H C ",   "HCR ",    "HIGHWAY CON",
                                     "STAR R",   "HWY CON", "RR ",        "R R ",    "RUR R",  "RURAL R", "RTE ",
                                     "ROUTE ",   "RFD ",    "POST OFFICE"};

bool starts_with_any(const char* text, const char* const* words, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (std::strncmp(text, words[i], std::strlen(words[i])) == 0) return true;
  }
  return false;
}

// field must have kFieldValueSize bytes; longer text is cut. The value is a separate string, so a
// field can be rebuilt from its own old text.
void put(char* field, const std::string& value) { std::snprintf(field, kFieldValueSize, "%s", value.c_str()); }

// Parses into local buffers first, so when ams_parse_last returns 0 the record keeps its city,
// state and ZIP.
void split_last_line(address_record& r, const char* line) {
  char city[kFieldValueSize] = {};
  char state[AMS_STATE_SIZE] = {}, zip[AMS_ZIP_SIZE] = {}, zip4[AMS_ZIP4_SIZE] = {};
  if (ams_parse_last(line, city, sizeof city, state, zip, zip4) == 0) return;
  put(r.field[kIdCity - 1], city);
  put(r.field[kIdState - 1], state);
  put(r.field[kIdZip - 1], zip);
}

// Handles three layouts, first match wins: one composite line is split, separate components are
// joined, and otherwise the general lines are searched.
void normalize_last_line(const imp_def& def, address_record& r) {
  char* city = r.field[kIdCity - 1];
  char* state = r.field[kIdState - 1];
  char* zip = r.field[kIdZip - 1];
  char* last = r.field[kIdLastLine - 1];
  if (def.lastline_composite) {
    split_last_line(r, last);
    return;
  }
  if (def.lastline_components) {
    // The city field holds city and state together, so "AUSTIN TX" and "78701" are parsed as one
    // line. If that yields no city or no state, the original city and ZIP are put back and the
    // state is emptied.
    if (def.city_state_joined && city[0] != '\0') {
      const std::string kept_city = city, kept_zip = zip;
      const std::string joined = zip[0] != '\0' ? kept_city + " " + kept_zip : kept_city;
      split_last_line(r, joined.c_str());
      if (city[0] == '\0' || state[0] == '\0') {
        put(city, kept_city);
        state[0] = '\0';
        put(zip, kept_zip);
      }
    }
    put(last, std::string(city) + " " + state + " " + zip);
    fcmn_squeeze(last);
    return;
  }
  // Searches from the last general line upward, skipping empty ones and those without a positive
  // offset. The first one left is taken as the last line, even if no state is found in it.
  for (int g = kGeneralSlots - 1; g >= 0; --g) {
    if (r.general[g][0] == '\0' || def.general_offset[g] <= 0) continue;
    split_last_line(r, r.general[g]);
    if (state[0] != '\0') {
      put(last, std::string(city) + " " + state + " " + zip);
    } else {
      put(last, r.general[g]);
    }
    fcmn_squeeze(last);
    return;
  }
}

void compose_delivery_line(address_record& r) {
  const std::string number = r.field[kIdStreetNumber - 1];
  const std::string name = r.field[kIdStreetName - 1];
  std::string line;
  if (number.empty()) {
    line = name;
  } else if (name.empty()) {
    line = number;
  } else {
    const bool pr = std::strcmp(r.field[kIdState - 1], "PR") == 0;
    const bool box = (pr && starts_with_any(name.c_str(), kPuertoRicoBoxWords, std::size(kPuertoRicoBoxWords))) ||
                     starts_with_any(name.c_str(), kBoxWords, std::size(kBoxWords));
    // A box number follows its name, a house number precedes it: "PO BOX" and 123 give "PO BOX
    // 123", "MAIN ST" and 12 give "12 MAIN ST".
    line = box ? name + " " + number : number + " " + name;
  }
  for (int id : {kIdUnitType, kIdUnitNumber}) {
    if (r.field[id - 1][0] != '\0') line += std::string(" ") + r.field[id - 1];
  }
  put(r.field[kIdDeliveryLine - 1], line);
}

}  // namespace

// "PMB " may stand anywhere: "12 MAIN ST PMB 45" leaves "12 MAIN ST" in line and "45" in pmb. The
// two buffers must not overlap.
bool split_pmb(char* line, char* pmb, int pmb_size) {
  char* at = std::strstr(line, "PMB ");
  if (at == nullptr) return false;
  std::snprintf(pmb, std::size_t(pmb_size), "%s", at + 4);
  *at = '\0';
  fcmn_squeeze(pmb);
  fcmn_squeeze(line);
  return true;
}

void normalize_address_record() {
  lists_context& c = lists();
  const imp_def& def = c.file_desc;
  address_record& r = c.record;
  char* zip = r.field[kIdZip - 1];
  const std::size_t zip_length = std::strlen(zip);
  // Restores lost leading zeros: "2139" becomes "02139". Longer values keep their first five
  // characters, and an empty ZIP stays empty. A lone "0" pads to "00000" and is then cleared
  // below.
  if (zip_length > 0 && zip_length < 5) {
    const std::string padded = std::string(5 - zip_length, '0') + zip;
    put(zip, padded);
  } else if (zip_length > 5) {
    zip[5] = '\0';
  }
  if (std::strcmp(zip, "00000") == 0) zip[0] = '\0';
  if (r.field[kIdCassLacs - 1][0] != '\0') put(r.field[kIdCassLacs - 1], "L");
  if (r.field[kIdCassDefault - 1][0] != '\0') put(r.field[kIdCassDefault - 1], "D");
  normalize_last_line(def, r);
  if (def.delivery_components) compose_delivery_line(r);
  char* pmb = r.field[kIdPmb - 1];
  if (std::strncmp(pmb, "PMB ", 4) == 0) {
    // Source and target overlap, hence memmove; the extra byte carries the NUL.
    std::memmove(pmb, pmb + 4, std::strlen(pmb + 4) + 1);
    fcmn_squeeze(pmb);
  }
  // Only the first character changes: "***" becomes "+**".
  if (r.field[kIdCassErrorCode - 1][0] == '*') r.field[kIdCassErrorCode - 1][0] = '+';
  // A PMB that came with the record wins. Otherwise the first line holding "PMB " supplies it, and
  // the cut is made in a copy, so the line itself keeps its full text.
  if (pmb[0] == '\0') {
    char* candidates[kGeneralSlots + 2] = {r.general[0],
                                           r.general[1],
                                           r.general[2],
                                           r.general[3],
                                           r.field[kIdUrbanization - 1],
                                           r.field[kIdDeliveryLine - 1]};
    for (char* line : candidates) {
      if (line[0] == '\0') continue;
      char copy[kFieldValueSize];
      std::snprintf(copy, sizeof copy, "%s", line);
      if (split_pmb(copy, pmb, kFieldValueSize)) break;
    }
  }
}
