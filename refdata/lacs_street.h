// LACSLink street matching: the street records of llk_strname.txt
// (lacs_format.h) found by exact key, and by a scored comparison of names,
// directionals and suffixes.
//
// A street record is a pointer to its 42 bytes in the loaded table, valid
// until lax_close. Input texts may be of any length: each is cut to its
// field when a key is built.
//
// Thread-safety: any thread between lax_cln_open and lax_close; the table
// is only read and the outcome is written to the calling thread's
// lax_thread_state (lacs_lookup.h).
#pragma once

// Outcomes of the scored search (lax_thread_state::street_outcome).
constexpr int kLaxStreetNotScored = 0;
constexpr int kLaxStreetBest = 1;
constexpr int kLaxStreetTie = 2;

// The score of a rejected record.
constexpr int kLaxRejected = -100;

// The record whose first 41 bytes equal the key made of the arguments, or
// null. kind 'P' makes the PO box key (the ZIP and "PO BOX" as the name,
// the other texts ignored); kind 'R' puts only `name` (the route name,
// "RR 2") in the name field; any other kind makes the full street key.
// Texts may be null.
const char* lax_street_key(const char* zip, const char* predir, const char* name, const char* suffix,
                           const char* postdir, char kind);

// The record of the ZIP whose name, directionals and suffix score best
// against the input: name similarity (at least 75) plus lax_dir_score, at
// least 65 in all; records whose name begins with another character are
// not scored. `required`: a word the record's name must hold (null or empty
// for none). Returns the record and sets the thread's outcome to 1; on a
// tie for the best score returns null with outcome 2; when no record scores
// returns null and leaves the outcome as it was.
const char* lax_street_match(const char* zip, const char* predir, const char* name, const char* suffix,
                             const char* postdir, const char* required);

// The directional and suffix score of a record against the input's
// predirectional P, suffix S and postdirectional Q (null counts as empty),
// or kLaxRejected. Directionals one compass step apart (common/compass.h)
// score as near misses.
int lax_dir_score(const char* predir, const char* suffix, const char* postdir, const char* record);
