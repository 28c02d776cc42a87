// Last-line resolution: which tokens at the end of the address are the
// ZIP, the state and the city, what the reference data say of each, and
// how they relate (the last-line class).
//
// Runs once per address, after the tokenizer and before any search, as the
// resolve_lastline stage of the delivery-line driver (engine_stages.h).
// Works on the calling thread's record r and its AMS-II connection; no
// locks.
#pragma once

struct thread_record;

// Resolves the last line of r: ResolveZipcode, the state (state_by_code,
// state_from_zip_names, state_by_name), reconcile_zip_state, the service
// area, pub28_analysis with the state code, resolve_city, the city taken
// from the tokens when the data know none, the class, the unique-ZIP search
// flags, trim_token_lists and the output keys; then the ZIP, add-on and
// city words of r's lookup scope.
//
// Returns 1 when a ZIP or a city was resolved. Returns 0 with the chosen
// index CHOSEN_STOPPED and OBSERVATION STATE (neither ZIP nor state),
// SCOPE (a state the limited service area does not load), CITY (no ZIP and
// no city) or CITY_NOISE (the city would begin at the first token); when a
// lookup of this address failed in the database (r.data_failure, logged
// where it failed) the observation is CALL_NUV_SUPPORT instead, since the
// data may well have held what was missed.
int resolve_lastline(thread_record& r);
