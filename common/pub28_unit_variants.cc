// Secondary unit designators as mailers write them, each with its standard
// designator (Publication 28, Appendix C2), in byte order of the word. A
// trailing '*' marks a designator that takes no secondary number after it;
// the '*' is part of the value and of its length.
#include "common/pub28_tables.h"

// Columns: designator as written, standard designator.
const XLATE_WORD unit_variants[UNIT_VARIANT_ROWS] = {
    {"APARTMENT", "APT"},
    {"APT", "APT"},
    {"BASEMENT", "BSMT*"},
    {"BLD", "BLDG"},
    {"BLDG", "BLDG"},
    {"BSMT", "BSMT*"},
    {"BUILDING", "BLDG"},
    {"DEPARTMENT", "DEPT"},
    {"DEPT", "DEPT"},
    {"FL", "FL"},
    {"FLOOR", "FL"},
    {"FRNT", "FRNT*"},
    {"FRONT", "FRNT*"},
    {"HANGAR", "HNGR"},
    {"HANGER", "HNGR"},  // Publication 28's spelling
    {"HNGR", "HNGR"},
    {"LBBY", "LBBY*"},
    {"LOBBY", "LBBY*"},
    {"LOT", "LOT"},
    {"LOWER", "LOWR*"},
    {"LOWR", "LOWR*"},
    {"OFC", "OFC*"},
    {"OFF", "OFC*"},
    {"OFFICE", "OFC*"},
    {"PENTHOUSE", "PH*"},
    {"PH", "PH*"},
    {"PIER", "PIER"},
    {"REAR", "REAR*"},
    {"RM", "RM"},
    {"ROOM", "RM"},
    {"SIDE", "SIDE*"},
    {"SLIP", "SLIP"},
    {"SPACE", "SPC"},
    {"SPC", "SPC"},
    {"STE", "STE"},
    {"STOP", "STOP"},
    {"SUITE", "STE"},
    {"TRAILER", "TRLR"},
    {"TRLR", "TRLR"},
    {"UNIT", "UNIT"},
    {"UPPER", "UPPR*"},
    {"UPPR", "UPPR*"},
};
