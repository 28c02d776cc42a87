// Constant tables of the DPV key (dpv_key.h).
#include "refdata/dpv_key.h"

// Secondaries keyed as their first letter.
// Columns: the secondary field (8 characters, blank-padded), the letter kept.
const dpv_secondary_word dpv_secondary_words[6] = {
    {"EAST    ", 'E'},
    {"WEST    ", 'W'},
    {"NORTH   ", 'N'},
    {"SOUTH   ", 'S'},
    {"UPPER   ", 'U'},
    {"LOWER   ", 'L'},
};

// Primaries that begin with four equal digits: the four digits keyed in
// their place. One row per digit, 1 to 9.
const char* const dpv_repeated_digit_primaries[9] = {
    "2345",  // 1111
    "3456",  // 2222
    "4567",  // 3333
    "5678",  // 4444
    "6789",  // 5555
    "2345",  // 6666
    "3456",  // 7777
    "4567",  // 8888
    "5678",  // 9999
};
