// The key digits of the Double Metaphone code letters. Letters not listed
// never occur in codes and give the digit 0.
#include "common/meta_key.h"

// Columns: code letter, key digit.
const meta_digit_row meta_digit_table[13] = {
    {'A', 0x2},
    {'F', 0x3},
    {'H', 0x4},
    {'J', 0x5},
    {'K', 0x6},
    {'L', 0x7},
    {'M', 0x8},
    {'N', 0x9},
    {'P', 0xA},
    {'R', 0xB},
    {'S', 0x1},
    {'T', 0xC},
    {'X', 0xD},
};
