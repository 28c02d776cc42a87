// The delimited reader's state table.
#include "lists/csv_reader.h"

// Rows: states 0-8. Columns: next state on a qualifier, a delimiter, any
// other character, the record end.
const uint8_t csv_state_table[9][4] = {
    {2, 0, 1, 5},  // 0 field start
    {6, 0, 1, 5},  // 1 unquoted text
    {4, 3, 3, 6},  // 2 opening qualifier
    {4, 3, 3, 6},  // 3 quoted text
    {2, 8, 6, 7},  // 4 qualifier inside quotes
    {5, 5, 5, 5},  // 5 end of record
    {6, 6, 6, 6},  // 6 error
    {5, 5, 5, 5},  // 7 closing qualifier at end
    {0, 0, 0, 0},  // 8 closing qualifier before delimiter
};
