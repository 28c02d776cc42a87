// The address lines of a request: split into lines, stored in the line
// table and turned into input tokens.
//
// Works in place on the caller's request text; the record given is the
// calling thread's.
#pragma once

#include "matching/match_slot.h"

struct thread_record;

// Splits text in place into lines at each `separator`: a CR before the
// separator is dropped when drop_cr is set, each piece is squeezed (trim,
// single blanks) and empty pieces are skipped. The first four pieces go to
// lines[0..3]; every further piece is appended to the fourth after one
// blank. Returns the number of pieces kept in lines (0-4); lines not filled
// are left as they were.
int split_address_lines(char* text, char separator, bool drop_cr, char* (&lines)[SLOT_ADDRESS_LINES]);

// Rebuilds the line table and the tokens from `first_line` (null: address
// line 1 of the slot) and address lines 2 to 4 of the slot. A first line
// that begins with "//" gives no tokens. Returns the token count.
int load_address_lines(thread_record& r, char* first_line);

// Adds one line (edited in place) to the line table and the token table.
// A word "PMB" followed by another word sets the PMB number and gives no
// tokens. Words beyond the 32 tokens of the address are left out and
// counted in the record's input cuts.
void add_line_tokens(thread_record& r, char* line);
