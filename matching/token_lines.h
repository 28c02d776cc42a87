// Token ranges: the line of a token, the first token of its line and the
// end of a run of words.
//
// The functions read the token table and the line table of the record they
// are given; they keep no state.
#pragma once

#include <cstddef>

struct thread_record;

// The index of the token line that holds token t, searched from the last
// line; 0 when no line holds it.
int line_of_token(const thread_record& r, int t);

// The first token of t's line, walking back to a token marked first on its
// line; 0 when t is negative or out of the table, or none is marked.
int line_start(const thread_record& r, int t);

// The first token of the token line that holds t; -1 when no line does.
int line_start_of(const thread_record& r, int t);

// The last token of t's line, walking forward to a token marked last on its
// line (or the last token).
int line_end(const thread_record& r, int t);

// From t forward, the first token that is last on its line or is the last
// delivery token; -1 when t reaches the token count (or is negative).
int run_end(const thread_record& r, int t);

// The texts of tokens first..last joined by single blanks into out (size
// bytes, NUL-terminated, cut to fit). False when it had to be cut.
bool join_tokens(const thread_record& r, int first, int last, char* out, std::size_t size);

// Removes every c from text in place.
void remove_char(char* text, char c);
