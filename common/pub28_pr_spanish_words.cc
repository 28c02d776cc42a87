// Spanish unit designators and directionals of Puerto Rico addresses, with
// their English standard forms, grouped by first letter.
#include "common/pub28_tables.h"

// Columns: Spanish word, standard form, kind ('X' unit designator,
// 'D' directional), standard flag (-1: the whole value is the standard form).
const XLATE_WORD pr_spanish_words[PR_SPANISH_WORD_ROWS] = {
    {"APARTAMENTO", "APT", 'X', -1},
    {"ESTE", "E", 'D', -1},
    {"NORTE", "N", 'D', -1},
    {"NORESTE", "NE", 'D', -1},
    {"NOROESTE", "NW", 'D', -1},
    {"OESTE", "W", 'D', -1},
    {"OFICINA", "OFC*", 'X', -1},
    {"PISO", "FL", 'X', -1},
    {"SO", "SW", 'D', -1},
    {"SUR", "S", 'D', -1},
    {"SURESTE", "SE", 'D', -1},
    {"SUROESTE", "SW", 'D', -1},
};
