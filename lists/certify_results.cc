/*
 * Turns a parsed reply into the result fields of the current record and counts that record once.
 * apply_record_reply derives the coding level, stores the PMB text, error code and DPV byte, and
 * then hands over to apply_coded or apply_uncoded. Both keep their intermediate results in the
 * record itself and read them back, so the order of the steps matters: flags come before the tests
 * on them, and the joins that alter city, state and ZIP come last. The file description in
 * lists().file_desc decides which optional fields and joins apply.
 */
#include "lists/certify_results.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/address_lines.h"
#include "common/config.h"
#include "common/observation_names.h"
#include "lists/field_ids.h"
#include "lists/list_context.h"
#include "lists/record_results.h"

namespace {

constexpr int kObservationEws = 13;  // <CASS_STOP_K8>: an EWS hit

// The CASS Flags of a record without a result, by LACSLink status.
const char* uncoded_flags(int lacs_status) {
  // A status without a case, such as 3 or 4, yields an empty text, to which the caller can still
  // append its own flags.
  switch (lacs_status) {
    case 0:
      return "<<LAX_NOOP>>";
    case 1:
      return "<<N00>>";
    case 2:
      return "<<Y14>>";
    case 5:
      return "<<LAX_RV9>>";
    case 6:
      return "<<N13>>";
    case 7:
      return "<<LAX_NO_STR>>";
    case 8:
      return "<<LAX_AMB_FUZZY>>";
    default:
      return "";
  }
}

// Steps of five points: 96 to 100 give '0', 95 gives '1', 60 gives '8', and anything lower gives
// '9'.
char rel_class(int rel) {
  if (rel >= 100) return '0';
  if (rel >= 60) return char('0' + (100 - rel) / 5);
  return '9';
}

// Field ids count from 1 while the array counts from 0.
char* field(address_record& r, int id) { return r.field[id - 1]; }
// A column of -1 means that the file description does not name the field.
bool declared(int id) { return lists().file_desc.field_column[id - 1] != -1; }
void set(address_record& r, int id, const std::string& text) { set_record_field(r, id, text.c_str()); }
void append(address_record& r, int id, const std::string& text) { set(r, id, field(r, id) + text); }

// The joins that the file description asks for on the input city.
void join_input_city(address_record& r) {
  // "AUSTIN" and "TX" become "AUSTIN TX". Call it once per record, as a second call would add the
  // state again.
  if (lists().file_desc.city_state_joined) set(r, kIdCity, std::string(field(r, kIdCity)) + " " + field(r, kIdState));
}

int apply_uncoded(const record_reply& reply, address_record& r, int result, ps3553_counts& counters) {
  set(r, kIdCassAddressType, std::string(1, reply.address_type == ' ' ? '\0' : reply.address_type).c_str());
  set(r, kIdCassFlags, uncoded_flags(reply.lacs_status));
  bool ews = false;
  // Mark 1 always empties the input ZIP, and mark 2 does so unless the error code contains
  // "SCOPE", so the error code must be set before this point. The EWS test is reached only when
  // neither mark applies.
  if (reply.lastline_mark == '1') {
    append(r, kIdCassFlags, "<<4F>>");
    field(r, kIdZip)[0] = '\0';
  } else if (reply.lastline_mark == '2') {
    append(r, kIdCassFlags, "<<BZ>>");
    if (std::strstr(field(r, kIdCassErrorCode), "SCOPE") == nullptr) field(r, kIdZip)[0] = '\0';
  } else if (reply.observation == kObservationEws) {
    append(r, kIdCassFlags, "<<EWS>>");
    set(r, kIdCassEws, "Y");
    ews = true;
  }
  // A key word of 12 adds "<<NP>12>" to the flags and sets the line "PO BOX 12".
  if (reply.address_type == 'P') {
    append(r, kIdCassFlags, "<<NP>" + reply.key_word + ">");
    std::snprintf(r.pobox_line, sizeof r.pobox_line, "PO BOX %s", reply.key_word.c_str());
  }
  fill_dpv_fields(r, false, reply.address_type, field(r, kIdState), r.dpv_result);
  // Blanked after fill_dpv_fields, so that the blanks stand whatever that call left here.
  r.dpv[4][0] = ' ';
  r.dpv[5][0] = ' ';
  if (lists().file_desc.lacs_count != 0) fill_lacs_fields(r, 0, field(r, kIdCassFlags));
  join_input_city(r);
  ps3553_count(counters, kNoRecordType, result, "", "", ews);
  return result;
}

// Where the PMB text may go on the delivery line, by PMB_FORMAT.
bool pmb_on_delivery_line(const record_reply& reply, const address_record& r, bool building) {
  const int format = nuv_config.PMB_FORMAT;
  const bool urbanization = r.field[kIdCassUrbanization - 1][0] != '\0';
  // Format 1 needs reply.mode and either an urbanization or a building that PR_BLDG allows. Format
  // 0 keeps the PMB off the delivery line, and values other than 0, 1 and 3 put it there.
  if (format == 1) return reply.mode && (urbanization || (nuv_config.PR_BLDG && building));
  if (format == 3) {
    // Format 3 counts the general lines in use, plus the input urbanization when reply.mode is
    // set. One line at most is accepted, or two when reply.mode is set and a CASS urbanization
    // exists.
    int lines = 0;
    for (const auto& g : r.general) lines += g[0] != '\0' ? 1 : 0;
    if (reply.mode && r.field[kIdUrbanization - 1][0] != '\0') ++lines;
    return lines <= 1 || (lines <= 2 && reply.mode && urbanization);
  }
  return format != 0;
}

void place_urbanization_building_pmb(const record_reply& reply, address_record& r, char type) {
  const std::string& firm_or_building = reply.field[9];
  if (reply.mode) {
    std::string urb = reply.field[8];
    // Without field 8 the alternate in field 10 may stand in. Types G and P need PR_PO_SHD for
    // that, type R needs PR_RR_SHD, and other types need no setting.
    if (urb.empty()) {
      const bool po = type == 'G' || type == 'P';
      const bool allowed = po ? nuv_config.PR_PO_SHD != 0 : type == 'R' ? nuv_config.PR_RR_SHD != 0 : true;
      if (allowed) urb = reply.field[10];
    }
    set(r, kIdCassUrbanization, urb);
    if (lists().file_desc.urb_building_overlay && field(r, kIdCassUrbanization)[0] == '\0' && nuv_config.PR_BLDG) {
      set(r, kIdCassUrbanization, firm_or_building);
    }
  } else if (nuv_config.PR_BLDG) {
    set(r, kIdCassBuilding, firm_or_building);
  }
  // Read back from the record because apply_coded may have stored a building there even when
  // PR_BLDG is off.
  const std::string building = field(r, kIdCassBuilding);
  const bool building_line = std::strchr(field(r, kIdCassFlags), 'Y') != nullptr && !building.empty();
  if (building_line) set(r, kIdCassDeliveryLine2, building);
  const std::string pmb = field(r, kIdPmb);
  if (pmb.empty()) return;
  if (pmb_on_delivery_line(reply, r, !building.empty())) {
    append(r, kIdCassDeliveryLine, " " + pmb);
  } else {
    set(r, kIdCassDeliveryLine2, building_line ? building + " " + pmb : pmb);
  }
}

int apply_coded(const record_reply& reply, address_record& r, int level, ps3553_counts& counters) {
  const auto& f = reply.field;
  const std::string& aqf = f[1];
  // The level digit stays at the front: "S4" leaves "4" here, and it ends up in the CASS Flags.
  const std::string flags_from_aqf = aqf.size() > 1 ? aqf.substr(1) : "";
  set(r, kIdCassUrbanization, f[8]);
  set(r, kIdCassStreetNumber, f[12]);
  set(r, kIdCassUnitType, f[17]);
  set(r, kIdCassUnitNumber, f[18]);
  set(r, kIdCassCity, f[2]);
  set(r, kIdCassState, f[3]);
  set(r, kIdCassZip, f[4]);
  set(r, kIdCassCarrierRoute, f[7]);
  // Field 9 is a firm name only for type F without a G flag; otherwise it is stored as the
  // building.
  const bool firm_record = !aqf.empty() && aqf[0] == 'F' && flags_from_aqf.find('G') == std::string::npos;
  set(r, firm_record ? kIdCassFirm : kIdCassBuilding, f[9]);
  const char aqf_type = aqf.empty() ? ' ' : aqf[0];
  char type = char(std::toupper(static_cast<unsigned char>(aqf_type)));
  // Type M is reported as S and loses its PMB here, before place_urbanization_building_pmb could
  // put it on a line.
  if (type == 'M') {
    type = 'S';
    field(r, kIdPmb)[0] = '\0';
  }
  set(r, kIdCassAddressType, std::string(1, type));
  char flags[kFieldValueSize];
  // A rel of 100, code "01" and "S4" give "[001]4". The letter tests below search this whole text,
  // the bracketed part included.
  std::snprintf(flags, sizeof flags, "[%c%s]%s", rel_class(reply.rel), f[21].c_str(), flags_from_aqf.c_str());
  set(r, kIdCassFlags, flags);
  if (std::strchr(flags, 'L') != nullptr) set(r, kIdCassLacs, "L");
  if (std::strchr(flags, 'D') != nullptr && (aqf_type == 'H' || aqf_type == 'h' || aqf_type == 'R')) {
    set(r, kIdCassDefault, "Y");
  }
  if (std::strchr(flags, 'Q') != nullptr) r.firm_source = r.general[0];
  const bool cmra = std::strchr(flags, '$') != nullptr;
  fill_dpv_fields(r, cmra, type, field(r, kIdCassState), r.dpv_result);
  if (lists().file_desc.lacs_count != 0) fill_lacs_fields(r, 1, flags);
  if (level > 2) {
    if (declared(kIdCassRdi)) set(r, kIdCassRdi, std::strchr(flags, 'H') != nullptr ? "Y" : "N");
    if (declared(kIdCassSuiteLink) && type == 'H') {
      if (std::strchr(flags, 'G') != nullptr) {
        set(r, kIdCassSuiteLink, "A");
      } else if (field(r, kIdCassDefault)[0] == 'Y') {
        set(r, kIdCassSuiteLink, "00");
      }
    }
  } else {
    // Levels 1 and 2 show no address type. It is cleared only now, and fill_dpv_fields above was
    // given the local copy.
    field(r, kIdCassAddressType)[0] = '\0';
  }
  char line[kFieldValueSize];
  addr_join(line, sizeof line, f[13].c_str(), f[14].c_str(), f[15].c_str(), f[16].c_str());
  set(r, kIdCassStreetName, line);
  const char type_text[2] = {aqf_type, '\0'};
  const int split = addr_box_line(line, sizeof line, type_text, f[12].c_str(), f[13].c_str(), f[14].c_str(),
                                  f[15].c_str(), f[16].c_str(), f[17].c_str(), f[18].c_str(), f[19].c_str(), 0);
  // Stored in one byte, so only splits from 1 to 254 are kept and others become 0.
  r.delivery_split = uint8_t(split > 0 && split < 255 ? split : 0);
  set(r, kIdCassDeliveryLine, line);
  // Field 6 "563" splits into delivery point "56" and check digit "3". With ZIP 78701 and add-on
  // 1234 the barcode is "787011234563".
  if (level >= 3) {
    set(r, kIdCassZip4, f[5]);
    set(r, kIdCassDeliveryPoint, f[6].substr(0, 2));
    set(r, kIdCassCheckDigit, f[6].size() > 2 ? f[6].substr(2, 1) : "");
    set(r, kIdCassBarcode,
        std::string(field(r, kIdCassZip)) + field(r, kIdCassZip4) + field(r, kIdCassDeliveryPoint) +
            field(r, kIdCassCheckDigit));
  }
  // Must precede the joins below: once the city reads "AUSTIN TX", the last line would name the
  // state twice.
  addr_last_line(line, sizeof line, field(r, kIdCassCity), field(r, kIdCassState), field(r, kIdCassZip),
                 field(r, kIdCassZip4));
  set(r, kIdCassLastLine, line);
  if (!reply.elot.empty()) {
    set(r, kIdLotAscDesc, reply.elot.substr(0, 1));
    set(r, kIdLotSequence, reply.elot.substr(1));
  }
  set(r, kIdCountyCode, std::to_string(reply.county));
  place_urbanization_building_pmb(reply, r, aqf_type);
  const imp_def& d = lists().file_desc;
  if (d.cass_city_state_joined) append(r, kIdCassCity, std::string(" ") + field(r, kIdCassState));
  if (d.cass_zip_plus4_joined && field(r, kIdCassZip4)[0] != '\0') {
    // Gives "78701-1234", but "787011234" in a fixed field of nine characters, where a hyphen
    // would not fit.
    const bool hyphen = !(d.type == kDescFixed && d.field_length[kIdCassZip - 1] == 9);
    append(r, kIdCassZip, (hyphen ? "-" : "") + std::string(field(r, kIdCassZip4)));
  }
  if (d.dp_with_check_digit) append(r, kIdCassDeliveryPoint, field(r, kIdCassCheckDigit));
  join_input_city(r);
  ps3553_count(counters, aqf_type, level, flags_from_aqf, reply.elot, false);
  return level;
}

}  // namespace

int uncoded_dpv_byte(const char* observation, bool has_pmb) {
  const std::string name = observation != nullptr ? observation : "";
  // The "_NO_PRIMARY>" test comes first, so "<POB_NO_PRIMARY>" gives 4 and not '$'. "<PHY_MLC>"
  // with a PMB gives 20 + 8 = 28.
  int byte = 4;
  if (name.size() > 4 && name.compare(4, std::string::npos, "_NO_PRIMARY>") == 0) {
    byte = 4;
  } else if (name.rfind("<MIL", 0) == 0) {
    byte = '4';
  } else if (name.rfind("<POB", 0) == 0) {
    byte = '$';
  } else if (name.rfind("<RHC", 0) == 0) {
    byte = 36;
  } else if (name.rfind("<PHY", 0) == 0) {
    byte = 20;
  }
  return byte + (has_pmb ? 8 : 0);
}

int apply_record_reply(const record_reply& reply, ps3553_counts& counters) {
  address_record& r = lists().record;
  int level = 0;
  // "S4" gives level 4. No chosen candidate, a code of one character or a second character that is
  // not a digit leaves 0, and "S0" also takes the uncoded path.
  if (reply.chosen > 0 && reply.field[1].size() > 1 && std::isdigit(static_cast<unsigned char>(reply.field[1][1]))) {
    level = reply.field[1][1] - '0';
  }
  r.result_digit = uint8_t(level);
  set(r, kIdPmb, reply.pmb.empty() ? "" : "PMB " + reply.pmb);
  if (level >= 1) {
    set(r, kIdCassErrorCode, std::string(size_t(level), '*'));
    // Level 1 ignores the DPV byte of the reply and takes '@'.
    r.dpv_result = uint8_t(level >= 2 ? reply.dpv_byte : '@');
    return apply_coded(reply, r, level, counters);
  }
  const char* name = observation_name(reply.observation);
  set(r, kIdCassErrorCode, name);
  r.dpv_result = uint8_t(uncoded_dpv_byte(name, !reply.pmb.empty()));
  // Mark 3 also gives -1, although apply_uncoded adds no flag and clears no ZIP for it.
  const bool unresolved = reply.lastline_mark == '1' || reply.lastline_mark == '2' || reply.lastline_mark == '3';
  return apply_uncoded(reply, r, unresolved ? -1 : 0, counters);
}
