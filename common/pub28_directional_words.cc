// Standard directionals (and the short forms NO and SO) with their full
// words, grouped by first letter.
#include "common/pub28_tables.h"

// Columns: directional, full word.
const XLATE_WORD directional_words[DIRECTIONAL_WORD_ROWS] = {
    {"E", "EAST"},
    {"N", "NORTH"},
    {"NO", "NORTH"},
    {"NE", "NORTHEAST"},
    {"NW", "NORTHWEST"},
    {"S", "SOUTH"},
    {"SO", "SOUTH"},
    {"SE", "SOUTHEAST"},
    {"SW", "SOUTHWEST"},
    {"W", "WEST"},
};
