// The sound-key classes of the letters A to Z.
#include "common/word_key.h"

// Columns: letter, sound class.
const fcmn_sound_class_row fcmn_sound_class_table[26] = {
    {'A', 0},
    {'B', 1},
    {'C', 2},
    {'D', 3},
    {'E', 0},
    {'F', 4},
    {'G', 5},
    {'H', 0},
    {'I', 0},
    {'J', 5},
    {'K', 2},
    {'L', 6},
    {'M', 6},
    {'N', 6},
    {'O', 0},
    {'P', 1},
    {'Q', 2},
    {'R', 7},
    {'S', 2},
    {'T', 3},
    {'U', 0},
    {'V', 4},
    {'W', 0},
    {'X', 2},
    {'Y', 0},
    {'Z', 2},
};
