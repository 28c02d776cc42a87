// The state lists behind the engine's exported state-list functions.
//
// They read the state table (common/state_table.h); ams_map2_stc_list also
// marks states loaded in it, so it runs before other threads read the table
// (a client calls it once with the server's state map).
#pragma once

#include <cstddef>

// Size of a text that holds the list of every state.
constexpr std::size_t STATE_LIST_SIZE = 512;

// Line of one state in a list: "%d\t%s\r\n" (state key, code).

// For the loaded state whose key is the decimal `key_text`: writes its line
// into `out` and returns 1. Else (no such loaded state, a text that is not a
// key) returns 0 with `out` empty.
int ams_ape2_ape_stc_list(const char* key_text, char* out, std::size_t size);

// Lists loaded states, in table order, one line each, into `out`:
//   - an empty text: every loaded state; returns their number;
//   - one letter: the loaded states whose code begins with it; their number;
//   - a longer text: the loaded state whose code equals it: 1, or 0;
//   - a text not beginning with A to Z: 0.
// A line that would not fit in `size` bytes, NUL included, is left out
// (STATE_LIST_SIZE holds every state).
int ams_stc2_ape_stc_list(const char* text, char* out, std::size_t size);

// Learns the loaded states from a state map: the text's first character is
// followed by a decimal 64-bit mask, which becomes loaded_states; every
// state whose key's bit is set (0 to 61) gets the row count 1, marking it
// loaded. Returns the number of bits set among 0 to 61, or -1 (nothing
// changed) for a text without a decimal number after its first character.
int ams_map2_stc_list(const char* text);
