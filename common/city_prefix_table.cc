// Words that begin city names but are no name by themselves.
#include "common/pub28_words.h"

// Columns: word, mode (English names; Spanish names, as in Puerto Rico).
const city_prefix_row city_prefix_table[CITY_PREFIX_ROWS] = {
    {"JR", CITY_PREFIX_ENGLISH},
    {"NO", CITY_PREFIX_ENGLISH},
    {"SO", CITY_PREFIX_ENGLISH},
    {"ST", CITY_PREFIX_ENGLISH},
    {"THE", CITY_PREFIX_ENGLISH},
    {"LA", CITY_PREFIX_SPANISH},
    {"LOS", CITY_PREFIX_SPANISH},
    {"LAS", CITY_PREFIX_SPANISH},
    {"DE", CITY_PREFIX_SPANISH},
    {"DEL", CITY_PREFIX_SPANISH},
    {"EL", CITY_PREFIX_SPANISH},
    {"SAN", CITY_PREFIX_SPANISH},
    {"THE", CITY_PREFIX_SPANISH},
};
