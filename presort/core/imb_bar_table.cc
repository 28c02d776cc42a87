// The bar table of the Intelligent Mail barcode (USPS-B-3200): for each of
// the 65 bars from left to right, the character and bit that raise its
// descender and the character and bit that raise its ascender. Characters
// are A to J (the ten characters in codeword order), bits 0 to 12.
#include "presort/core/imb_bar_table.h"

// Columns: descender character, descender bit, ascender character,
// ascender bit; the comment is the bar number from 1.
const imb_bar kImbBars[kImbBarCount] = {
    {'H', 2, 'E', 3},    // 1
    {'B', 10, 'A', 0},   // 2
    {'J', 12, 'C', 8},   // 3
    {'F', 5, 'G', 11},   // 4
    {'I', 9, 'D', 1},    // 5
    {'A', 1, 'F', 12},   // 6
    {'C', 5, 'B', 8},    // 7
    {'E', 4, 'J', 11},   // 8
    {'G', 3, 'I', 10},   // 9
    {'D', 9, 'H', 6},    // 10
    {'F', 11, 'B', 4},   // 11
    {'I', 5, 'C', 12},   // 12
    {'J', 10, 'A', 2},   // 13
    {'H', 1, 'G', 7},    // 14
    {'D', 6, 'E', 9},    // 15
    {'A', 3, 'I', 6},    // 16
    {'G', 4, 'C', 7},    // 17
    {'B', 1, 'J', 9},    // 18
    {'H', 10, 'F', 2},   // 19
    {'E', 0, 'D', 8},    // 20
    {'G', 2, 'A', 4},    // 21
    {'I', 11, 'B', 0},   // 22
    {'J', 8, 'D', 12},   // 23
    {'C', 6, 'H', 7},    // 24
    {'F', 1, 'E', 10},   // 25
    {'B', 12, 'G', 9},   // 26
    {'H', 3, 'I', 0},    // 27
    {'F', 8, 'J', 7},    // 28
    {'E', 6, 'C', 10},   // 29
    {'D', 4, 'A', 5},    // 30
    {'I', 4, 'F', 7},    // 31
    {'H', 11, 'B', 9},   // 32
    {'G', 0, 'J', 6},    // 33
    {'A', 6, 'E', 8},    // 34
    {'C', 1, 'D', 2},    // 35
    {'F', 9, 'I', 12},   // 36
    {'E', 11, 'G', 1},   // 37
    {'J', 5, 'H', 4},    // 38
    {'D', 3, 'B', 2},    // 39
    {'A', 7, 'C', 0},    // 40
    {'B', 3, 'E', 1},    // 41
    {'G', 10, 'D', 5},   // 42
    {'I', 7, 'J', 4},    // 43
    {'C', 11, 'F', 6},   // 44
    {'A', 8, 'H', 12},   // 45
    {'E', 2, 'I', 1},    // 46
    {'F', 10, 'D', 0},   // 47
    {'J', 3, 'A', 9},    // 48
    {'G', 5, 'C', 4},    // 49
    {'H', 8, 'B', 7},    // 50
    {'F', 0, 'E', 5},    // 51
    {'C', 3, 'A', 10},   // 52
    {'G', 12, 'J', 2},   // 53
    {'D', 11, 'B', 6},   // 54
    {'I', 8, 'H', 9},    // 55
    {'F', 4, 'A', 11},   // 56
    {'B', 5, 'C', 2},    // 57
    {'J', 1, 'E', 12},   // 58
    {'I', 3, 'G', 6},    // 59
    {'H', 0, 'D', 7},    // 60
    {'E', 7, 'H', 5},    // 61
    {'A', 12, 'B', 11},  // 62
    {'C', 9, 'J', 0},    // 63
    {'G', 8, 'F', 3},    // 64
    {'D', 10, 'I', 2},   // 65
};
