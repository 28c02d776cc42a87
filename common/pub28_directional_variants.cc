// Directionals as mailers write them, each with its standard directional,
// in byte order of the word.
#include "common/pub28_tables.h"

// Columns: directional as written, standard directional.
const XLATE_WORD directional_variants[DIRECTIONAL_VARIANT_ROWS] = {
    {"E", "E"},
    {"EAST", "E"},
    {"N", "N"},
    {"NE", "NE"},
    {"NO", "N"},
    {"NORTH", "N"},
    {"NORTHEAST", "NE"},
    {"NORTHWEST", "NW"},
    {"NW", "NW"},
    {"S", "S"},
    {"SE", "SE"},
    {"SO", "S"},
    {"SOUTH", "S"},
    {"SOUTHEAST", "SE"},
    {"SOUTHWEST", "SW"},
    {"SW", "SW"},
    {"W", "W"},
    {"WEST", "W"},
};
