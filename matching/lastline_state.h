// The state of the last line, read from the tokens before the ZIP (or at
// the end of the address): a 2-letter code, possibly split over two
// one-letter tokens, a full name of the ZIP's state, or any state name.
//
// Each function, on success, sets city_cz's state code, key and score and
// the state's first and last token in r.analysis; it reads the ZIP that
// ResolveZipcode left in r.zip_cz when zip_found is set. They read the
// token and line tables of r and change nothing on failure. No lookups.
#pragma once

struct thread_record;

// A state code (state_key_of) in the token before the ZIP, or, without a
// ZIP token, before the state token or at the end. A ZIP alone on its line
// takes the code from the line before only when it is a later line than
// the first and the code is the found ZIP's own (any code when the ZIP's
// state is unknown, as in the reading from the tokens alone). Score 100, or 90 for a
// code split over two one-letter tokens ("N Y"), set in zip_cz too.
// Returns 1 when found.
int state_by_code(thread_record& r, bool zip_found);

// With a ZIP found: the best full name of the ZIP's state (state_names)
// that the tokens before the ZIP spell, by name_words_score, when it
// scores above 65. Returns 1 when found.
int state_from_zip_names(thread_record& r);

// The longest, best-scoring state name (state_code_of) that ends at the
// token before the ZIP (which must not end its line), or without a ZIP
// before the state token or at the end; a name of the found ZIP's state
// scores 15 more (the score kept is at most 100). Returns 1 when found.
int state_by_name(thread_record& r, bool zip_found);
