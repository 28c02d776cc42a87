// The Publication 28 forms of the delivery part: military, PO box, rural
// route and highway contract, general delivery, and the street part beside
// them; and the word classification of every token no form takes.
//
// pub28_analysis runs once per address, after the ZIP and state tokens of
// the last line are known and before the city is resolved. It fills the
// delivery forms (delivery_forms.h) and the token data and lists of the
// record (input_token.h). The recognisers of general delivery and the
// primary-number word test are also used on the name line (match_entry.h).
//
// Every function works on the thread record it is given, which belongs to
// the calling thread; `puerto_rico` arguments say whether the address is a
// Puerto Rico one.
#pragma once

#include <cstdint>

struct thread_record;

// Analyses tokens 0 to the last delivery token for the address whose last
// line has the 2-letter `state_code` (empty when none). Reads the token
// count, the ZIP token and the state's first token of the record; sets the
// last delivery token, the forms, the word data, secondary_hint and
// form_bits.
void pub28_analysis(thread_record& r, const char* state_code);

// The primary-number word test: 1 when the word is a primary-number word,
// with *kind its number kind (KIND_*, input_token.h); else 0 with *kind 0
// or one of the negative kinds. `shape` is fcmn_word_class of the word.
int token_kind(const char* text, int shape, bool puerto_rico, std::int8_t* kind);

// Box-number class of a text: 1 numeric (digits and '.'), 2 letters and
// digits with at most one '.' or '-', -1 letters only (at most 10), else 0.
int box_number_class(const char* text);

// Box and number-marker marks of token t: 0 none, 1 a box word (or '#'
// alone on its line), 9 a number marker; sets mark_flags and word_flags
// and adds to the hash and number-marker lists.
int box_word_mark(thread_record& r, int t);

// The recognisers: each tries its form at token a, with n tokens left on
// a's line after it (not beyond the last delivery token), and returns the
// number of tokens it took (0 when the form is not there). The military
// form is tried at token 0 only, for the state codes AA, AE and AP.
int military_recognise(thread_record& r, const char* state_code, int n);
int pobox_recognise(thread_record& r, int a, int n);
int rural_recognise(thread_record& r, int a, int n);
int gd_recognise(thread_record& r, int a, int n);

// Parts of the general delivery forms: the first and second word of a
// two-word form (with the Puerto Rico words when puerto_rico is set) and
// the one-word forms GD and GENDEL.
int gd_first_word(const char* text, bool puerto_rico);
int gd_second_word(const char* text, bool puerto_rico);
int gd_single_word(const char* text);

// The street span beside the form (PO box, else rural route, else general
// delivery) around token t: 1 when it holds a number. *first and *last get
// the span whenever one was formed (a token inside the form forms none).
int street_span(thread_record& r, int t, int* first, int* last);

// The street part and the kinds mask (form_bits): the forms present when
// exactly two are (KINDS_*, delivery_forms.h), else 0.
int pub28_summary(thread_record& r);

// Shape of the secondary number: 3 or 2 for a hyphenated or lettered
// number that begins a line (3 when no designator or '#' precedes a
// number), 1 for two '#' tokens, 4 for one '#' directly followed by the
// first two numbers, else 0.
int secondary_hint(const thread_record& r);

// A word of a Publication 28 form list, with whether it counts only in
// Puerto Rico.
struct form_word {
  const char* word;
  bool puerto_rico_only;
};
