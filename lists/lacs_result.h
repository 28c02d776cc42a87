// The LACSLink indicator and return code of a result text, for the LACS
// Indicator and LACS Footnote fields of a list record.
#pragma once

// Mode 0 searches the text for the tags "<<N00>>", "<<Y14>>" and "<<N13>>";
// any other mode skips a leading "[xxx]" group and searches for the codes
// "92", "01", "00", "13" and "14". The first match, in that order, gives
// the indicator and code (see the tables in lacs_result.cc); with none both
// are empty. indicator holds 2 bytes, code 3.
void lacs_codes(int mode, const char* text, char (&indicator)[2], char (&code)[3]);
