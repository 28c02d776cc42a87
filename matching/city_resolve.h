// City name resolution of the last line: which tokens before the state (or
// the ZIP) form the city name, and which postal or non-postal (vanity) city
// of the state they name.
//
// Two searches are weighed against each other: the whole city text looked
// up by name (CityByName: exact, pattern or sound), with a spelling variant
// of a known abbreviation as a second try (city_spelling.h), and the search
// by the phonetic keys of the single city words (city_key_search.h).
//
// Every function works on the calling thread's record r, its connection and
// its clue set; no locks. A lookup that fails in the database is logged
// with the name of the failed call and sets r.data_failure; the city search
// then answers "no city".
#pragma once

#include <cstdint>

struct thread_record;

// Resolves the city of the last line in the state (state_key, state_code).
//
// Real run (probe 0): returns 1 when a city was resolved, 0 when not. On 1
// it sets city_cz to the chosen city (with its finance or non-postal
// detail), the city first/last token, city_valid_for_zip, city_name,
// city_is_nonpostal_name, city_text and the last token of the delivery
// part; with a unique ZIP (zip_is_unique) for which the city is not valid
// it sets unique_zip_city_invalid and clears *zip_found. *postal and
// *nonpostal receive whether the city is a postal city name and/or a
// non-postal name (0 and 0 when none). REQUIRES: the state is served
// (resolve_lastline stops a state outside the service area with SCOPE
// before it asks).
//
// Probe (probe 1, the ZIP/state reconciliation): returns the score of the
// best city, 0 when none, with *postal, *nonpostal and its token range in
// *first/*last (-1/-1 when none). A probe leaves the record as it found it
// except work_cz's city name, which becomes the chosen city's name (empty
// when none), and data_failure when a lookup failed; *zip_found is only
// read. A state that is not loaded answers 0.
//
// first and last may be null in a real run; postal, nonpostal and
// zip_found must not be null.
int resolve_city(thread_record& r, int probe, std::uint8_t* zip_found, int state_key, const char* state_code,
                 std::uint8_t* postal, std::uint8_t* nonpostal, int* first, int* last);
