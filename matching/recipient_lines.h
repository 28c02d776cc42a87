// Recipient lines: lines of the delivery part that hold no delivery
// address form (a firm, an attention or another recipient line) above or
// below the line that does. They are no part of the delivery line: the
// searches take no keys from them, their tokens cost the candidates
// nothing, and a firm line serves the firm search as a name line does.
//
// Every function works on the calling thread's record only.
#pragma once

struct thread_record;

// Gives the role ROLE_RECIPIENT (line_table.h) to every token line before
// the last line that holds no number (a token of positive kind), no
// Publication 28 form token, no unit designator and no '#' word, when
// another line before the last line holds a number or a form; a line that
// ends with a street suffix right below a line with a number continues
// that street instead. Not in
// Puerto Rico, where such a line names an urbanization. The first
// recipient line that is no attention line ("ATTN", "ATTENTION", "C/O"
// first) becomes the record's firm line, in place of the name line.
// Returns the number of recipient lines.
int mark_recipient_lines(thread_record& r);

// Takes every untaken token of the recipient lines once in r's token
// usage, so that no search step uses them and the scoring counts them as
// explained.
void take_recipient_lines(thread_record& r);
