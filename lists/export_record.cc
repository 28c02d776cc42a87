/*
 * Turns a stage row into the address record that the output description calls for. The result
 * level decides which columns load_stage_row copies and which steps prepare_export_record runs on
 * lists().record. These steps change fields in place and build on one another, so their order
 * matters: the barcode needs ZIP, ZIP+4 and delivery point while they are still separate, and the
 * address type is cleared only after its last use. Prepare a record once per load, with the level
 * it was loaded with.
 */
#include "lists/export_record.h"

#include <cctype>
#include <cstring>
#include <string>

#include "common/address_lines.h"
#include "lists/field_ids.h"
#include "lists/list_context.h"
#include "lists/record_results.h"
#include "lists/stage_row.h"
#include "lists/user_flags.h"

namespace {

// Stage columns (lists/list_tables.h order).
enum stage_column { kApk = 0, kFirstLine = 1, kFirstField = 5, kMsg = 36, kErc, kTyp, kUk4, kAno };

const char* text(const char* column) { return column != nullptr ? column : ""; }
// Ids count from 1 and slots from 0, so only ids of record fields may be passed, not the negative
// ids of general lines.
char* field(address_record& r, int id) { return r.field[id - 1]; }
bool has(const address_record& r, int id, char ch) { return std::strchr(r.field[id - 1], ch) != nullptr; }
// A column of -1 means that the output description doesn't declare the field.
bool places(const imp_def& def, int id) { return def.field_column[id - 1] != -1; }

void copy_value(char* slot, int size, const char* value) { std::snprintf(slot, size_t(size), "%s", text(value)); }

// User flags of the output description that the list also holds.
void set_output_flags(lists_context& c) {
  address_record& r = c.record;
  const char* flags = field(r, kIdUserFlags);
  if (flags[0] == '\0' || c.file_desc.flag_count == 0 || c.list_desc.flag_count == 0) return;
  std::string upper;
  for (int k = 0; k < c.file_desc.flag_count; ++k) {
    if (!c.file_desc.flag_available[k]) continue;
    // A list with a single flag stores the bare value as its whole USER Flags text. With several
    // flags, each value has to be picked out by name.
    if (c.list_desc.flag_count == 1) {
      copy_value(r.flag_value[k], kFieldValueSize, flags);
      continue;
    }
    std::string value;
    set_user_flag(value, flags, upper, c.file_desc.flag_name[k]);
    copy_value(r.flag_value[k], kFieldValueSize, value.c_str());
  }
}

void prepare_uncoded(lists_context& c) {
  address_record& r = c.record;
  const char* flags = field(r, kIdCassFlags);
  // The number runs from behind the marker to the next '>', or to the end of the text if there is
  // none: "<<NP>123>" gives "PO BOX 123".
  if (const char* np = std::strstr(flags, "<<NP>")) {
    const char* number = np + 5;
    const char* end = std::strchr(number, '>');
    const std::string box(number, end != nullptr ? size_t(end - number) : std::strlen(number));
    std::snprintf(r.pobox_line, sizeof r.pobox_line, "PO BOX %s", box.c_str());
  }
  if (std::strstr(flags, "<<4F>>") != nullptr) field(r, kIdZip)[0] = '\0';
  if (std::strstr(flags, "<<EWS>>") != nullptr && places(c.file_desc, kIdCassEws)) set_record_field(r, kIdCassEws, "Y");
  if (c.file_desc.lacs_count != 0) fill_lacs_fields(r, 0, flags);
}

void prepare_zip4(lists_context& c) {
  address_record& r = c.record;
  // Read before prepare_coded turns the type into upper case, so 'h' and 'H' still differ here:
  // both can set the default mark, but only 'H' gets a SuiteLink value.
  const char type = field(r, kIdCassAddressType)[0];
  if (has(r, kIdCassFlags, 'D') && (type == 'H' || type == 'h' || type == 'R'))
    set_record_field(r, kIdCassDefault, "Y");
  // A copy, because unpack_f30 is given the same record that holds the packed text.
  const std::string packed = field(r, kIdCassCheckDigit);
  unpack_f30(packed, r);
  if (places(c.file_desc, kIdCassRdi)) set_record_field(r, kIdCassRdi, has(r, kIdCassFlags, 'H') ? "Y" : "N");
  if (places(c.file_desc, kIdCassSuiteLink) && type == 'H') {
    // The 'G' flag wins over the default mark set above; with neither, the field is left as it is.
    if (has(r, kIdCassFlags, 'G')) {
      set_record_field(r, kIdCassSuiteLink, "A");
    } else if (field(r, kIdCassDefault)[0] == 'Y') {
      set_record_field(r, kIdCassSuiteLink, "00");
    }
  }
  // Has to run before prepare_coded, which may append the ZIP+4 to the ZIP and the check digit to
  // the delivery point; those digits would then appear twice. Example: 12345, 6789, 01 and 4 give
  // 123456789014.
  const std::string barcode = std::string(field(r, kIdCassZip)) + field(r, kIdCassZip4) +
                              field(r, kIdCassDeliveryPoint) + field(r, kIdCassCheckDigit);
  set_record_field(r, kIdCassBarcode, barcode.c_str());
}

void prepare_coded(lists_context& c) {
  address_record& r = c.record;
  const imp_def& out = c.file_desc;
  char* type = field(r, kIdCassAddressType);
  // Type 'M' goes out as 'S' without its PMB. Emptying the field here also keeps the PMB steps
  // further down from running.
  if (type[0] == 'M') {
    type[0] = 'S';
    field(r, kIdPmb)[0] = '\0';
  }
  type[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
  if (has(r, kIdCassFlags, 'Q')) r.firm_source = r.general[0];
  const char* state = field(r, kIdCassState);
  const bool pr = std::strcmp(state, "PR") == 0;
  // The building survives only with the 'Y' flag. Otherwise it is emptied, except for a Puerto
  // Rico address with an urbanization whose output doesn't overlay the two fields.
  const bool kept_building = field(r, kIdCassBuilding)[0] != '\0' && has(r, kIdCassFlags, 'Y');
  char* urbanization = field(r, kIdCassUrbanization);
  if (!(pr && urbanization[0] != '\0')) {
    if (!kept_building) field(r, kIdCassBuilding)[0] = '\0';
  } else {
    // The '^' flag decides whether the urbanization is passed as the second or the third argument;
    // the other one is empty.
    const bool second = has(r, kIdCassFlags, '^');
    const std::string urb = urbanization;
    const char* aux =
        ams_line_aux(type, second ? "" : urb.c_str(), second ? urb.c_str() : "",
                     out.urb_building_overlay ? field(r, kIdCassBuilding) : "", field(r, kIdCassStreetName), state);
    const std::string chosen = aux;
    set_record_field(r, kIdCassUrbanization, chosen.c_str());
    if (out.urb_building_overlay && !kept_building) field(r, kIdCassBuilding)[0] = '\0';
  }
  if (out.lacs_count != 0) fill_lacs_fields(r, 1, field(r, kIdCassFlags));
  std::string own_line_pmb;
  const std::string pmb = field(r, kIdPmb);
  if (!pmb.empty()) {
    int lines = 0;
    for (const auto& g : r.general) lines += g[0] != '\0' ? 1 : 0;
    if (pr && urbanization[0] != '\0') ++lines;
    if (ams_pmb_alternate(type, urbanization, "", "", field(r, kIdCassStreetName), pmb.c_str(), state, lines) == 0) {
      own_line_pmb = pmb;
    } else {
      const std::string line = std::string(field(r, kIdCassDeliveryLine)) + " " + pmb;
      set_record_field(r, kIdCassDeliveryLine, line.c_str());
    }
  }
  const std::string building = kept_building ? field(r, kIdCassBuilding) : "";
  if (!building.empty() || !own_line_pmb.empty()) {
    const std::string line2 = building.empty()       ? own_line_pmb
                              : own_line_pmb.empty() ? building
                                                     : building + " " + own_line_pmb;
    set_record_field(r, kIdCassDeliveryLine2, line2.c_str());
  }
  if (has(r, kIdCassFlags, 'L') && places(out, kIdCassLacs)) set_record_field(r, kIdCassLacs, "L");
  if (out.cass_city_state_joined) {
    const std::string city = std::string(field(r, kIdCassCity)) + " " + state;
    set_record_field(r, kIdCassCity, city.c_str());
  }
  if (out.cass_zip_plus4_joined && field(r, kIdCassZip4)[0] != '\0') {
    // Only a fixed field whose length isn't 10 goes without the hyphen: length 9 gets 123456789,
    // length 10 or a delimited output gets 12345-6789.
    const bool hyphen = out.type != kDescFixed || out.field_length[kIdCassZip - 1] == 10;
    const std::string zip = std::string(field(r, kIdCassZip)) + (hyphen ? "-" : "") + field(r, kIdCassZip4);
    set_record_field(r, kIdCassZip, zip.c_str());
  }
  if (out.dp_with_check_digit) {
    const std::string dp = std::string(field(r, kIdCassDeliveryPoint)) + field(r, kIdCassCheckDigit);
    set_record_field(r, kIdCassDeliveryPoint, dp.c_str());
  }
}

}  // namespace

// Counts leading stars only and stops at 4: "**X" gives 2, "X" and null give 0.
int stage_result_level(const char* erc) {
  int level = 0;
  while (erc != nullptr && erc[level] == '*' && level < 4) ++level;
  return level;
}

// Fields not taken at this level stay empty because the record is cleared first. Field ids map to
// consecutive columns: id 1 is column 5 and id 31 is column 35, just before kMsg.
void load_stage_row(const stage_row& row, int level, address_record& r) {
  clear_address_record(r);
  r.record_number = static_cast<uint32_t>(std::strtoul(text(row[kApk]), nullptr, 10));
  r.result_digit = static_cast<uint8_t>(level);
  set_record_field(r, kIdCassErrorCode, row[kErc]);
  for (int g = 0; g < kGeneralSlots; ++g) copy_value(r.general[g], kFieldValueSize, row[kFirstLine + g]);
  for (int id = 1; id <= 31; ++id) {
    const bool take = id <= 15 || level >= 3 ||
                      (level >= 1 && id != kIdCassZip4 && id != kIdCassDeliveryPoint && id != kIdCassCheckDigit);
    if (take) set_record_field(r, id, row[kFirstField + id - 1]);
  }
  set_record_field(r, kIdUserFlags, row[kMsg]);
  if (level >= 1) set_record_field(r, kIdCassAddressType, row[kTyp]);
  set_record_field(r, kIdCassFlags, row[kUk4]);
  set_record_field(r, kIdPmb, row[kAno]);
}

void prepare_export_record(int level) {
  lists_context& c = lists();
  address_record& r = c.record;
  // The prefix must come before prepare_coded, which places the PMB text in a delivery line. A
  // second call on the same record would give "PMB PMB 45".
  if (field(r, kIdPmb)[0] != '\0') {
    const std::string pmb = std::string("PMB ") + field(r, kIdPmb);
    set_record_field(r, kIdPmb, pmb.c_str());
  }
  set_output_flags(c);
  if (level == 0) prepare_uncoded(c);
  if (level >= 3) prepare_zip4(c);
  if (level >= 1) prepare_coded(c);
  // Cleared only now, since prepare_coded still needs the type at levels 1 and 2.
  if (level < 3) field(r, kIdCassAddressType)[0] = '\0';
  if (c.file_desc.city_state_joined) {
    const std::string city = std::string(field(r, kIdCity)) + " " + field(r, kIdState);
    set_record_field(r, kIdCity, city.c_str());
  }
}
