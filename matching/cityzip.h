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
