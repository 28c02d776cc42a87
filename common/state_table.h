// The state table: the 62 states and territories with their state keys, and
// which of them the loaded reference data serve.
//
// The state key (`ape`, 0 to 61, in ZIP order) selects a state's database
// tables and ZIP+4 file. The table's keys and codes are constant; its ZIP
// ranges and row counts are filled by the reference-data open (or, in a
// client, by ams_map2_stc_list) on the starting thread before other threads
// read them. After that the table is only read, without locks.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int STATE_COUNT = 62;
// State key of the entry that ends the table.
constexpr uint8_t STATE_KEY_END = 255;
// Size of a 2-letter state code with its NUL.
constexpr std::size_t STATE_CODE_SIZE = 3;

struct state_entry {
  uint8_t key;                  // state key (ape); STATE_KEY_END ends the table
  char code[STATE_CODE_SIZE];   // USPS state code; empty in the end entry
  int zip_min;                  // smallest 5-digit ZIP of its ZIP table; -1 until loaded
  int zip_max;                  // largest 5-digit ZIP; -1 until loaded
  int16_t row_count;            // rows of its ZIP table; -1 while not loaded
};

// 62 entries in alphabetical order of the code, then the end entry
// (state_table_data.cc).
extern state_entry state_table[STATE_COUNT + 1];

// Bit n set when state key n is loaded.
extern uint64_t loaded_states;

// Marks every state not loaded (no ZIP range, no rows, no bit of
// loaded_states), as before any data are opened.
void state_table_unload();

// The entry of a state code or of a state key; nullptr when none.
state_entry* state_by_code(const char* code);
state_entry* state_by_key(int key);

// A state is loaded when its row count is not -1.
inline bool state_is_loaded(const state_entry& e) { return e.row_count != -1; }

// 1 and the code of the loaded state with `key`; else 0 and an empty code.
int ape_to_state(int key, char (&code)[STATE_CODE_SIZE]);

// For a code of the state table, loaded or not: its position + 1 and its
// state key in *key. Else 0 and -1.
int state_key_of(const char* code, int* key);

// The row count of the loaded state with `code`; -1 when the code is not in
// the table or its state is not loaded.
int state_loaded(const char* code);

// Size of the codes written by zip_states: every state's code and a NUL.
constexpr std::size_t ZIP_STATES_CODES_SIZE = 2 * STATE_COUNT + 1;

// The loaded states whose lowest to highest ZIP covers `zip` (5 digits), in
// table order: their codes, 2 characters each one after the other and then
// a NUL, in `codes`, and their state keys, one byte each, in `keys`. Returns
// their number, or -1 (nothing written) when `zip` is not 5 digits.
int zip_states(const char* zip, char (&codes)[ZIP_STATES_CODES_SIZE], uint8_t (&keys)[STATE_COUNT]);

// For each 2-digit ZIP prefix 00 to 99, the codes of the states that use it,
// separated by TAB (zip_prefix_data.cc).
extern const char* const zip_prefix_states[100];
