// City and ZIP descriptions of the last line (cityzip_record) and the
// last-line outcome of one address.
//
// The thread record holds four cityzip_records: zip_cz (the ZIP of the last
// line), city_cz (its state and city), work_cz (a work record of the city
// lookups and searches) and apz_cz (the city of a candidate's ZIP key).
// Plain data, copied whole.
#pragma once

#include <cstdint>

constexpr int CITY_NAME_SIZE = 29;
constexpr int ZIP_SIZE = 6;
constexpr int ZIP4_SIZE = 5;
constexpr int CZ_LIST_SIZE = 1024;
constexpr int CZ_FINANCE_LIST_SIZE = 2048;

struct cityzip_record {
  int kind = 0;             // search context kind: 0 city group, 1 finance number, 2 city keys, 3 ZIP keys, 4 one ZIP
  int state_score = 0;      // 0-100
  int city_score = 0;       // 0-100
  int state_key = -1;       // ape
  int city_key = -1;        // apc
  int zip_key = -1;         // apz
  int city_group = 0;       // apg; negative when the city is in no group
  int finance_number = 0;   // fno; -1 when the city has several
  int name_key = -1;        // cnm of the city name
  int abbreviation_key = 0; // cnm of the abbreviation name
  int several_finance = 0;  // 1 when the city spans several finance numbers
  int unique_zip = 0;
  int service_class_16 = 0;
  int single_zip_key = -1;  // apz of a city's only ZIP
  int npc_city_keys = 0;    // distinct city keys of the non-postal city-key list
  int npc_rows = 0;         // rows of the non-postal name; negative when the lookup failed
  int npc_groups = 0;
  int npc_finances = 0;
  int npc_name_key = -1;
  int county = 0;
  char state_code[3] = {};
  char city_name[CITY_NAME_SIZE] = {};
  char abbreviation[CITY_NAME_SIZE] = {};
  char zip_code[ZIP_SIZE] = {};
  char finance_list[CZ_FINANCE_LIST_SIZE] = {};
  char single_zip[ZIP_SIZE] = {};
  char npc_name[CITY_NAME_SIZE] = {};
  char npc_city_key_list[CZ_LIST_SIZE] = {};
  char npc_zip_key_list[CZ_LIST_SIZE] = {};
  char npc_group_list[CZ_LIST_SIZE] = {};
  char npc_finance_list[CZ_LIST_SIZE] = {};
};

// Clears the whole record; state, city, ZIP, name, single-ZIP and
// non-postal name keys become -1.
inline void cityzip_init(cityzip_record& r) { r = cityzip_record{}; }
inline void cityzip_copy(cityzip_record& dst, const cityzip_record& src) { dst = src; }

struct thread_record;

// Fills r.apz_cz with the city of ZIP key `zip_key` of the state
// (state_key, state_code): the record is cleared, takes the state and ZIP
// keys and the state code, then the city key, unique flag, city and
// abbreviation names and keys, county and ZIP text from Apz2CtyZip.
// Returns 0, or the lookup's failure code: then logged under
// "load_apz_city()" with "Apz2CtyZip()", r.data_failure set, and apz_cz
// kept as far as the lookup got.
[[nodiscard]] int load_apz_city(thread_record& r, int state_key, int zip_key, const char* state_code);

// Prepares r.work_cz as a search context of city key `city_key` in state
// `state_key`: its city name (Apc2Cty) and its single ZIP. Without a city
// group the single ZIP comes from Apc2SngZipFno with the record's finance
// number, unless the ZIP is unique or the city spans several finance
// numbers; with a group it is the record's own ZIP when the last line
// holds a unique ZIP valid for the city, else none. A failed lookup is
// logged under "fill_city_name()" with the lookup's name, sets
// r.data_failure and leaves the field empty (-1); a city with several
// ZIPs of the finance number simply has no single ZIP.
void fill_city_name(thread_record& r, int city_key, int state_key);

// Sets the single ZIP (text and key) of cz, the record of city `city_key`
// in state `state_key` with its group and finance fields filled: with a
// city group, the record's own ZIP when the last line holds a unique ZIP
// valid for the city, else none; without a group and unless the ZIP is
// unique or the city spans several finance numbers, the one ZIP of finance
// number `finance` (0: any) from Apc2SngZipFno, none when the city has
// several. False when the lookup failed: logged under `caller` with
// "Apc2SngZipFno()", r.data_failure set, no single ZIP.
bool fill_single_zip(thread_record& r, cityzip_record& cz, int state_key, int city_key, int finance,
                     const char* caller);

// True when the record's city belongs to a city group. The data give every
// grouped city a positive `apg`; 0 (a cleared record) or a negative value
// is no group.
inline bool cityzip_has_group(const cityzip_record& r) { return r.city_group > 0; }

// The last-line outcome of the current address. The token positions of the
// last line are in the token analysis (thread_record.h).
struct lastline_state {
  std::uint8_t zip_found = 0;
  std::uint8_t state_found = 0;
  std::uint8_t city_found = 0;
  std::uint8_t city_valid_for_zip = 0;
  std::uint8_t city_postal = 0;
  std::uint8_t city_nonpostal = 0;
  std::uint8_t city_is_nonpostal_name = 0;
  std::uint8_t city_from_tokens = 0;
  std::uint8_t zip_dropped = 0;
  int lastline_class = 0;   // 10-26 once classified
  int out_city_key = -1;
  int out_zip_city_key = -1;
  int out_zip_key = -1;
  char city_name[128] = {};  // the resolved city name
  char city_text[128] = {};  // the city tokens of the input joined by blanks
  std::uint8_t dropped_zip_state = 0;
  std::uint8_t zip_not_loaded = 0;
  int zip_move_state = -1;   // state key whose ZIP-move table holds the ZIP; -2 lookup error
  std::uint8_t zip_is_unique = 0;
  std::uint8_t unique_zip_city_invalid = 0;
  char unique_zip[ZIP_SIZE] = {};
  char zip4_addon[ZIP4_SIZE] = {};  // input add-on, kept unless 0000 or 9999
  std::uint8_t unique_search[2] = {};  // the two unique-ZIP search flags
  std::uint8_t no_addon = 0;           // the unique-ZIP search fell back to the ZIP's own rows
  std::uint8_t unique_zip_mode = 0;    // 2 or 3 as the unique-ZIP search left it
};
