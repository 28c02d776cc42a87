// Whether the reference data know a text as a primary name: the
// primary_name_count stage (engine_stages.h), which the tokenizer asks
// about a line and the resolution about a candidate.
//
// Thread-safety: the calling thread's record and connection only.
#pragma once

struct thread_record;

// Longest name counted; a longer one is no primary name.
constexpr int PRIMARY_NAME_SIZE = 40;

// The number of rows of the state of r.city_cz that know `name`: its
// highrise rows by primary-name key when the name is a primary name and
// some are there, else its firm-name rows of that name. 0 for a null
// name, one longer than PRIMARY_NAME_SIZE (no statement runs), a city
// without state, or a failed statement (logged with "FetchAMSII_CD()" or
// "CountAMSII()"). The name goes into the statements escaped.
int primary_name_count(thread_record& r, const char* name);

// The line status of token line `line` (line_table.h): whether the
// reference data know the line's text (its tokens joined by blanks) as a
// primary name, 1 yes, -1 no. Asked once through the installed
// primary_name_count stage and kept in the line table; 0 (not known)
// without that stage or for a line that gave no tokens.
int token_line_status(thread_record& r, int line);
