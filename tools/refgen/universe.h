// A reference universe: the readable description of USPS reference data
// from which refgen builds the AMS-II database and the data files.
//
// The description is a JSON document (testdata/universe/README.md shows the
// whole format with an example of each record). Records refer to each other
// by their texts: a ZIP by its five digits, a city by its name, a street by
// the "id" its entry gives; refgen assigns every record key itself, in the
// order of the description, so the same description always gives the same
// tables.
//
// Thread-safety: plain values; parse_universe keeps no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Two word keys given by the description instead of computed ones;
// `none` gives NULL in both key columns.
struct u_key_override {
  bool none = false;
  int key1 = 0;
  int key2 = 0;
};

// One record of a ZIP+4 block in the form the reader decodes
// (refdata/zip4_format.h); the row that owns the list chooses the block
// kind (tools/refgen/zip4_files.h). Exactly one of a number range, a name
// (special records only) or no number at all ("default") is given.
struct u_range {
  std::string low, high;  // the number range; both "-DR-" for a record without number
  bool text = false;      // keep an all-digit range as a text range
  std::string name;       // a special record's name instead of a number; empty: none
  char parity = 0;        // 'O', 'E' or 'B'; 0: the low's parity
  std::string addon_low, addon_high;  // four digits; addon_high empty: no add-on range
  std::string code;       // "NDEL", "ALTR", "FIRM" or "BLDG" instead of an add-on; empty: none
  std::string route;      // "%c%03d"; empty: the route of the caller (rural blocks only)
  std::string city;       // a non-postal name of the state, whose apn is the city key; empty: none
  int aux = 0;            // the auxiliary number, 0 to 16383
  bool mark_l = false;    // the record is marked L
};

// One entry of an eLOT route (refdata/elot_format.h).
struct u_elot_entry {
  std::string addon_low, addon_high;  // four digits; addon_high equals addon_low for one add-on
  int point_low = 0, point_high = 99; // delivery points
  int sequence = 0;
  char direction = 'A';               // 'A' ascending, 'D' descending
};

// The eLOT sequence of one carrier route of a ZIP.
struct u_elot_route {
  std::string zip;
  std::string route;  // type 'B', 'C', 'H' or 'R' and three digits
  std::vector<u_elot_entry> entries;
};

struct u_city {
  std::string name;
  std::string abbreviation;  // empty: none
  std::string group;         // cities with the same label share a city group; empty: a group of its own
};

struct u_zip {
  std::string zip;          // five digits
  std::string city;
  int finance = 0;          // USPS finance number
  int county = 0;           // county number (3 digits)
  std::vector<u_range> po_box_ranges;  // ZIP+4 ranges of its PO boxes; any makes svc bit 1
  int general_delivery_route = -1;            // grt; -1 none
  bool unique = false;
  int extra_flags = 0;      // svc bits 8 and 32
};

struct u_non_postal {
  std::string name;
  std::vector<std::string> zips;
  int kind = 0;             // the five low bits of svc
  bool mailing = false;     // svc bit 32: may be the mailing city
  std::string full_name;    // an abbreviation's full name; empty: none
};

struct u_street {
  std::string id;
  std::string zip;
  std::string predir, name, suffix, postdir;
  std::string urbanization;  // Puerto Rico: the urbanization's name; empty: none
  int svc = 0;               // flags 2, 4, 8 shown by the browse commands
  std::optional<u_key_override> keys;
  std::vector<u_range> ranges;  // ZIP+4 ranges of the street
};

struct u_highrise {
  std::string street;     // street id
  std::string sno;        // sno: the building's primary number, which the
                          // highrise lookup matches with the address's; empty: none
  std::string unit;       // unit designator; empty: none
  std::string building;   // building name; empty: none
  std::vector<u_range> ranges;
  std::vector<u_range> default_ranges;  // the block of `def`: add-ons of the default secondaries
};

struct u_firm {
  std::string street;
  std::string name;
  int kind = 1;           // hgr svc: 1, 2, 3, 4 or 5
  std::string number;     // kinds 2 and 3: the primary number of def
  std::string word;       // kinds 4 and 5: the word whose phonetic code is def
  std::string sno;        // the building or secondary number of the row; empty: none
  std::string unit;
  std::string addon_low, addon_high;  // frm row: the firm's ZIP+4 add-on range; empty: none
  int route = 0;                      // frm row: carrier route number
  std::vector<u_range> ranges;        // ZIP+4 ranges of the firm row
};

struct u_street_name {
  std::string predir, name, suffix, postdir;
};

struct u_alias {
  std::string street;     // the base street's id
  u_street_name alias;
  char type = 'A';        // 'A', 'C', 'P' or 'E'
  std::string low, high, parity;  // empty: the whole street
};

struct u_zip_move {
  std::string old_zip;
  u_street_name street;
  std::string new_zip;
  std::string low, high, parity;
};

struct u_unique_row {
  std::string zip;
  std::string addon_low, addon_high;
  int route = 0;          // carrier route number; bit 15 writes the letter in lower case
  char type = 'S';
  std::string street;     // street id; empty: none
  int default_flag = 0;
  std::string firm;       // firm name; empty: none
};

struct u_route {
  std::string zip;
  bool rural = true;      // rural route, else highway contract
  int number = 0;
  std::vector<u_range> ranges;
};

struct u_alternate_building {
  std::string street;
  std::string sno;
  std::string alternate_street;
  std::string alternate_sno;
};

struct u_urbanization {
  std::string name;
  std::vector<std::string> zips;
  bool shown = true;      // svc bit 1
  std::optional<u_key_override> keys;
};

struct u_county {
  int number = 0;
  std::string name;
};

struct u_state {
  std::string code;
  std::vector<u_county> counties;
  std::vector<u_city> cities;
  std::vector<u_zip> zips;
  std::vector<u_non_postal> non_postal;
  std::vector<u_urbanization> urbanizations;
  std::vector<u_street> streets;
  std::vector<u_highrise> highrises;
  std::vector<u_firm> firms;
  std::vector<u_alias> aliases;
  std::vector<u_zip_move> zip_moves;
  std::vector<u_unique_row> unique_rows;
  std::vector<u_route> routes;
  std::vector<u_alternate_building> alternate_buildings;
  std::vector<u_elot_route> elot;
};

struct u_congress {
  std::string zip;
  int low = 0, high = 9999;
  std::string district;
};

// A delivery point of the DPV tables, in the fields a lookup gives them.
struct u_dpv_point {
  std::string zip4;  // 9 digits
  std::string primary, designator, secondary;
  bool cmra = false, vacant = false, no_stat = false;
};

// A ZIP+4 whose DPV key takes another add-on (the replacement lists).
struct u_dpv_replacement {
  std::string zip4;   // 9 digits
  std::string addon;  // 4 digits
};

struct u_dpv {
  std::vector<u_dpv_point> points;
  std::vector<u_dpv_replacement> replacements;
};

// A point that RDI does not mark residential.
struct u_rdi_business {
  std::string zip4;            // 9 digits
  std::string delivery_point;  // two digits; empty: every point of the ZIP+4
};

// The suite of a firm at a building: the ZIP+4 and primary number that the
// building's default gives, and the firm name as an address carries it.
struct u_suitelink_record {
  std::string zip4, primary, firm, designator, secondary;
};

struct u_suitelink {
  std::vector<std::string> dropped_words;                          // sl2
  std::vector<std::pair<std::string, std::string>> translations;  // sl1: raw, xlt
  std::vector<std::string> zip9;                                   // sl9
  std::vector<u_suitelink_record> records;                         // slk.asc
};

// An old address line of the LACSLink index and the new address it leads
// to (refdata/lacs_writer.h has the fields' forms).
struct u_lacs_line {
  std::string zip;        // 5 digits, the old address's ZIP
  std::string line;       // at most 50 characters
  std::string new_key;    // 11 digits: ZIP, add-on, delivery point
  std::string secondary;  // a LACSLink secondary value, or empty
};

// A new-address record, keyed by the new address's ZIP+4.
struct u_lacs_record {
  std::string zip4;
  bool no_address = false;  // a record that carries no new address
  char type = 'S';
  std::string predir, street, suffix, postdir;
  std::string primary_low, primary_high, primary_parity;
  std::string designator, secondary_low, secondary_high, secondary_parity;
  std::string addon_low, addon_high;
  std::string last_line, route;
};

struct u_lacs_city {
  std::string last_line, state, city;
};

struct u_lacs_side {
  std::string zip4;
  char side = 'L';
};

struct u_lacs_street {
  std::string zip;
  u_street_name name;
};

struct u_lacs_urbanization {
  std::string zip4, name;
};

struct u_lacslink {
  std::vector<u_lacs_line> lines;
  std::vector<u_lacs_record> records;
  std::vector<u_lacs_city> cities;
  std::vector<u_lacs_side> sides;
  std::vector<u_lacs_street> streets;
  std::vector<u_lacs_urbanization> urbanizations;
};

// A street of the early-warning file (EWS), new and not yet in the AMS-II
// data.
struct u_ews_street {
  std::string zip;
  std::string predir, name, suffix, postdir;
};

struct universe {
  std::vector<std::string> suffixes;          // sfx: apk is the position + 1
  std::vector<std::string> unit_designators;  // uty: apk is the position + 1
  std::vector<u_state> states;
  std::vector<u_congress> congress;
  u_suitelink suitelink;
  u_dpv dpv;
  std::vector<u_rdi_business> rdi_business;
  u_lacslink lacslink;
  std::string ews_description;      // text of the EWS header record
  std::vector<u_ews_street> ews;
};

// The ZIPs of a universe by their number, for the checks that look up the
// ZIP of every record (millions in a generated universe). Holds pointers
// into the universe, which must outlive it and not change.
class universe_zips {
 public:
  explicit universe_zips(const universe& u);
  // The state whose `zips` list holds zip (5 digits), or null.
  const u_state* state_of(std::string_view zip) const;

 private:
  std::vector<const u_state*> by_zip_;  // 100,000 entries
};

// Reads a description. Returns the universe, or nothing with `error` set to
// what is wrong and where ("states[0].streets[3]: unknown suffix XYZ").
std::optional<universe> parse_universe(const std::string& json_text, std::string& error);
