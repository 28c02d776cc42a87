// The street-name variants of the Publication 28 strategy: when the street
// as the tokenizer read it finds nothing good, its name is tried in other
// shapes — a directional word that is really the pre-directional, a suffix
// or unit word that belongs to the name, a word run together with its
// suffix or directional, a grid address ("1200N 300W"), a wrong ordinal
// ending, "&" for AND, a suffix word in its plural form.
//
// Each variant rewrites the single street reading (r.parse.chosen_street)
// and, where it moves a unit, the first unit reading; runs one exact
// street search of it (Pub28ExecuteSearch, street_searches.h: the name as
// written, never by sound) with the match method that says which variant
// found the candidates; and puts the readings back from their saved copies
// (r.parse.chosen_saved, r.parse.unit_saved[0]), so that every variant
// leaves the readings as it found them. The candidates land in the pool
// and the candidate list like those of any street search.
//
// Pub28Strategy runs them in this order: street_variants, grid_variant,
// directional_name_variant, directional_word_variants. Without a street
// name in the single reading (no single reading) they search nothing.
// Each returns 1 when one of its searches kept a candidate, else 0.
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

struct thread_record;

// Match methods of the variants' candidates (match_method_names of the
// CASS log); the scorers read them (delivery_scorers.h).
constexpr int VARIANT_LEFT_SHIFT = 4;   // a directional name word read as pre-directional
constexpr int VARIANT_PSD_SHIFT = 5;    // the post-directional, or a suffix's full word, in the name
constexpr int VARIANT_UTY_SHIFT = 6;    // the unit words SIDE and FRONT in the name
constexpr int VARIANT_GRID = 7;         // a grid address: "1200N 300W" as N 300 W
constexpr int VARIANT_PREFIX_SPLIT = 8;   // EAST, WEST, NORTH, SOUTH split off the name's front
constexpr int VARIANT_DIRECTIONAL_WORD = 9;  // a directional's full word joined to the name
constexpr int VARIANT_SUFFIX_JOINED = 10;    // the suffix's word joined to the name
constexpr int VARIANT_SUFFIX_SPLIT = 12;     // a suffix word split off the name's end
constexpr int VARIANT_DIRECTIONAL_NAME = 13;  // a directional name as its full word
constexpr int VARIANT_SPELLING = 14;  // ordinal ending, "&", a directional name before a suffix
constexpr int VARIANT_NUMBER_INTO_NAME = 22;  // the primary number into the name, the unit's number as primary

// In order: the primary number into the name (22); a directional name
// before a suffix (4, also run together with the suffix's word); the
// post-directional into the name (5); the unit words SIDE and FRONT into
// the name (6, run together and apart); a suffix written as its standard
// form inside the name as its full word (5); a wrong ordinal ending
// ("21TH" as "21ST") and "&" as AND (14).
int street_variants(thread_record& r);

// A primary number and a one-token name both ending in a direction
// ("1200N 300W"): searched as the pre-directional N, the name 300 and the
// post-directional W with the primary number 1200 (7, restricted to those
// directionals).
int grid_variant(thread_record& r);

// A name that is a directional's full word before a suffix ("NORTH AVE"):
// searched as that directional before the suffix's full word (N AVENUE),
// and its other plural form where it has one (14, restricted to the
// directional and no suffix).
int directional_name_variant(thread_record& r);

// With a pre-directional: its full word joined to the name (9). Without
// one: EAST, WEST, NORTH or SOUTH split off the name's front (8); a
// directional name as its full word (9, and 9 again run together with the
// suffix's word when that found nothing; then 13). With a suffix: its
// word joined to the name, run together and apart (10). Every suffix word
// that ends the name split off as the suffix (12).
int directional_word_variants(thread_record& r);
