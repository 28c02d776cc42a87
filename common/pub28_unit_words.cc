// Standard secondary unit designators with their full words.
#include "common/pub28_tables.h"

// Columns: standard designator, full word.
const XLATE_WORD unit_words[UNIT_WORD_ROWS] = {
    {"APT", "APARTMENT"},
    {"BSMT", "BASEMENT"},
    {"BLD", "BUILDING"},
    {"BLDG", "BUILDING"},
    {"DEPT", "DEPARTMENT"},
    {"FL", "FLOOR"},
    {"FRNT", "FRONT"},
    {"HNGR", "HANGAR"},
    {"LBBY", "LOBBY"},
    {"LOWR", "LOWER"},
    {"OFC", "OFFICE"},
    {"PH", "PENTHOUSE"},
    {"RM", "ROOM"},
    {"SPC", "SPACE"},
    {"STE", "SUITE"},
    {"TRLR", "TRAILER"},
    {"UPPR", "UPPER"},
};
