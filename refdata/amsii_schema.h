// The AMS-II schema: the tables, columns and codes that the lookups, the
// browse commands and the matching engine read. The data of one USPS release
// are installed as the database "usa" (the NUV_AMS_DATABASE setting); the
// system itself creates only the EWS table (ews_load.h) and the server's
// counters table.
//
// Per-state tables carry the state key (`ape`, 0 to 61) as suffix: the ZIP
// table of state key 42 is zp5_42. A state whose data are not installed has
// no tables; statements on them fail with MySQL error 1146, which the query
// layer counts as no rows. Statements join a per-state table under its bare
// name as alias (zp5_42 AS zp5).
//
// Record keys (integers; the tables refer to each other by them):
//   apz  a 5-digit ZIP of a state     apc  a city of a state
//   apg  a group of cities            fno  a USPS finance number
//   aps  a street of a ZIP            apu  an urbanization (Puerto Rico)
//   apn  a non-postal name            cnm  a city or place name text
//   pnm  a street, alias or building name text
//   fnm  a firm name text             unm  an urbanization name text
//   apk  a suffix or a unit designator
//
// Phonetic columns: sx1 and sx2 hold the primary and alternate keys that
// meta_word_key gives for the whole name (0 when there is no alternate);
// key1 and key2 hold 16-bit word keys (fcmn_word_key) of two words of the
// name for the key searches, NULL when the name has none.
//
// The columns of every table, with their types and indexes, are listed in
// amsii_schema_tables.cc, one table per row. Tables use the MyISAM engine,
// whose indexes LOAD INDEX INTO CACHE preloads.
//
// Thread-safety: constant data and pure functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class table_scope { per_state, national };

struct amsii_table_def {
  const char* name;     // table name; per-state tables add "_N"
  table_scope scope;
  const char* columns;  // column definitions, as in CREATE TABLE
  const char* keys;     // index definitions, as in CREATE TABLE; may be empty
};

// Every table of the data release, per-state tables first, in creation order.
std::span<const amsii_table_def> amsii_tables();

// The table of that name (without suffix), or null.
const amsii_table_def* amsii_table(std::string_view name);

// The CREATE TABLE statement of a table: per-state tables get the suffix
// "_state_key". Returns an empty text for a state key outside 0 to 61 of a
// per-state table.
std::string amsii_create_statement(const amsii_table_def& table, int state_key);

// `svc` bits of zp5_N.
enum zp5_service : uint8_t {
  kZp5PoBoxes = 1,          // the ZIP has PO boxes; rng points to their ranges
  kZp5Streets = 2,          // it has street records
  kZp5Firms = 4,            // it has firm records
  kZp5Flag8 = 8,            // reported by the finance-area lookup and the browse
  kZp5GeneralDelivery = 16, // general delivery, on the route grt
  kZp5Flag32 = 32,          // reported by the finance-area lookup and the browse
  kZp5Unique = 128,         // a unique ZIP: its rows are in unq_N
};

// `svc` of npc_N: the five low bits are a kind; kind 24 is the full name of
// the non-postal abbreviation whose apn is one less; bit 32 marks a name
// that may be the mailing city.
constexpr uint8_t kNpcKindMask = 0x1f;
constexpr uint8_t kNpcFullNameKind = 24;
constexpr uint8_t kNpcMailingName = 32;

// `svc` of hgr_N: the row kind.
enum hgr_kind : uint8_t {
  kHgrHighrise = 0,       // building or secondary range of the street
  kHgrFirm = 1,           // firm row selected without a number or word
  kHgrFirmNumber = 2,     // firm row selected when the input's number equals def
  kHgrFirmNumberUp = 3,   // ... or is greater than def
  kHgrFirmWord = 4,       // firm row selected when the input word's phonetic code equals def
  kHgrFirmWordAlways = 5, // ... or always
};

// The directional byte of `sdr` and `adr`: the pre-directional code (1 to 8,
// 0 none; N 1, NE 2, NW 3, S 4, SE 5, SW 6, E 7, W 8) in the high four bits
// and the post-directional code in the low four. 0x14 is N ... S.
constexpr uint8_t sdr_byte(int pre, int post) { return static_cast<uint8_t>((pre & 15) << 4 | (post & 15)); }
constexpr int sdr_pre(uint8_t sdr) { return sdr >> 4; }
constexpr int sdr_post(uint8_t sdr) { return sdr & 15; }

// Route number `rnm` of rhc_N: bit 15 set is a rural route numbered by the
// low 11 bits; otherwise a highway contract numbered by the whole value.
constexpr uint16_t kRuralRouteBit = 0x8000;
constexpr uint16_t rhc_route_key(bool rural, int number) {
  return rural ? static_cast<uint16_t>(kRuralRouteBit | (number & 0x7ff)) : static_cast<uint16_t>(number);
}
constexpr bool rhc_is_rural(uint16_t rnm) { return (rnm & kRuralRouteBit) != 0; }
constexpr int rhc_route_number(uint16_t rnm) { return rhc_is_rural(rnm) ? (rnm & 0x7ff) : rnm; }
