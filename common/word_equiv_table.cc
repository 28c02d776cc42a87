// Word pairs that name the same thing, by kind of word.
#include "common/word_compare.h"

// Columns: mode (street or city words), short form, long form.
const fcmn_equiv_row fcmn_equiv_table[8] = {
    {FCMN_EQUIV_CITY, "STA", "SANTA"},
    {FCMN_EQUIV_CITY, "FCO", "FRANCISCO"},
    {FCMN_EQUIV_CITY, "FDZ", "FERNANDEZ"},
    {FCMN_EQUIV_STREET, "ST", "SAINT"},
    {FCMN_EQUIV_STREET, "UNIV", "UNIVERSITY"},
    {FCMN_EQUIV_STREET, "CHAS", "CHARLES"},
    {FCMN_EQUIV_STREET, "CO", "COUNTY"},
    {FCMN_EQUIV_STREET, "RT", "ROUTE"},
};
