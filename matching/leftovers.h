// Leftover words of a PO box or route search: words that follow the form
// on its line and belong to no name (a unit or department written after a
// PO box). The search takes them as used, so that they cost its candidates
// nothing, and keeps their text.
//
// Every function works on the calling thread's record only.
#pragma once

struct thread_record;

// The leftover-word flag of the form ending at token `last`: set (1) when
// the delivery part holds that form alone (no second kind) and a token of
// its line follows it before the last delivery token; else 0. Stored in
// r.search.record_type.leftover_flag and returned.
int leftover_flag(thread_record& r, int last);

// From token k, a token that is no name word and lies before the last
// delivery token, to the end of its run (run_end): when none of those
// tokens is used yet, their texts joined by single blanks become the
// leftover text (r.search.record_type.leftover_text), each is taken once
// and scores 100. Then, in Puerto Rico, collect_leftovers.
void leftover_words(thread_record& r, int k);

// Walks the delivery tokens in runs of tokens that are no name words and
// remembers up to two runs without a used token. With exactly one such
// run, or two of which the second ends at the last delivery token and that
// token is no name word, the first run becomes the leftover text, taken
// and scored as in leftover_words.
void collect_leftovers(thread_record& r);
