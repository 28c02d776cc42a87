/*
 * Looks up states by code, key or ZIP with linear searches that stop at the end entry. The other
 * lookups build on state_by_code and state_by_key; state_key_of answers for any state in the
 * table, while ape_to_state, state_loaded and zip_states count loaded ones only.
 */
#include "common/state_table.h"

#include <cstring>

state_entry* state_by_code(const char* code) {
  if (code == nullptr) return nullptr;
  for (state_entry* e = state_table; e->key != STATE_KEY_END; ++e) {
    if (std::strcmp(e->code, code) == 0) return e;
  }
  return nullptr;
}

void state_table_unload() {
  for (state_entry* e = state_table; e->key != STATE_KEY_END; ++e) {
    e->zip_min = e->zip_max = -1;
    e->row_count = -1;
  }
  loaded_states = 0;
}

// The end entry is never returned, so its own key, 255, gives nullptr.
state_entry* state_by_key(int key) {
  for (state_entry* e = state_table; e->key != STATE_KEY_END; ++e) {
    if (e->key == key) return e;
  }
  return nullptr;
}

int ape_to_state(int key, char (&code)[STATE_CODE_SIZE]) {
  code[0] = '\0';
  const state_entry* e = state_by_key(key);
  if (e == nullptr || !state_is_loaded(*e)) return 0;
  std::memcpy(code, e->code, STATE_CODE_SIZE);
  return 1;
}

int state_key_of(const char* code, int* key) {
  const state_entry* e = state_by_code(code);
  if (e == nullptr) {
    *key = -1;
    return 0;
  }
  *key = e->key;
  // Counting from 1 leaves 0 free to mean not found.
  return static_cast<int>(e - state_table) + 1;
}

int state_loaded(const char* code) {
  const state_entry* e = state_by_code(code);
  return e != nullptr && state_is_loaded(*e) ? e->row_count : -1;
}

int zip_states(const char* zip, char (&codes)[ZIP_STATES_CODES_SIZE], uint8_t (&keys)[STATE_COUNT]) {
  if (zip == nullptr || std::strlen(zip) != 5) return -1;
  int value = 0;
  for (int i = 0; i < 5; ++i) {
    if (zip[i] < '0' || zip[i] > '9') return -1;
    value = value * 10 + (zip[i] - '0');
  }
  int count = 0;
  for (const state_entry* e = state_table; e->key != STATE_KEY_END; ++e) {
    // Ranges may overlap: with NY at 501 to 14925 and PR at 601 to 988, ZIP 00700 becomes 700 and
    // gives both.
    if (!state_is_loaded(*e) || value < e->zip_min || value > e->zip_max) continue;
    std::memcpy(codes + 2 * count, e->code, 2);
    keys[count] = e->key;
    ++count;
  }
  codes[2 * count] = '\0';
  return count;
}
