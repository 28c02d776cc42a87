// Landmark lines: delivery lines that carry no leading number. Columns:
// Puerto Rico only (true) or elsewhere only (false); the first one to four
// words of the line (empty: any word); whether the token after the first
// word must be a number of digits.
#include "matching/delivery_line.h"

const landmark_row landmark_rows[LANDMARK_ROWS] = {
    {false, {"ONE", "", "", ""}, false},
    {false, {"FOOT", "FOOT", "OF", "WASHINGTON"}, false},
    {false, {"FOOT", "ALEXANDER", "", ""}, false},
    {false, {"IDS", "BRANDYWINE", "HOUSE", ""}, false},
    {false, {"OFF", "HERBERT", "", ""}, false},
    {false, {"PSC", "5000", "", ""}, false},
    {false, {"THE", "HIGHLANDS", "", ""}, false},
    {true, {"ADM", "", "", ""}, false},
    {true, {"OFC", "", "", ""}, false},
    {true, {"NJA", "", "", ""}, true},
    {true, {"MINI", "", "", ""}, true},
    {true, {"XXA", "CALLE", "14", ""}, false},
};
