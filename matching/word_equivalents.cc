// Word equivalents, tested in row order. Columns: used in Puerto Rico
// (true) or elsewhere (false); the word; its equivalent. CHARLES, COUNTY
// and ROUTE have no row of their own: they have no equivalent that way.
#include "matching/word_class.h"

const word_equivalent_row word_equivalents[WORD_EQUIVALENT_ROWS] = {
    {true, "STA", "SANTA"},
    {true, "SANTA", "STA"},
    {true, "FCO", "FRANCISCO"},
    {true, "FRANCISCO", "FCO"},
    {true, "FDZ", "FERNANDEZ"},
    {true, "FERNANDEZ", "FDZ"},
    {false, "ST", "SAINT"},
    {false, "SAINT", "ST"},
    {false, "UNIV", "UNIVERSITY"},
    {false, "UNIVERSITY", "UNIV"},
    {false, "CHAS", "CHARLES"},
    {false, "CO", "COUNTY"},
    {false, "RT", "ROUTE"},
};
