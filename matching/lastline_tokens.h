// The last line read from the tokens alone, without the reference data.
//
// The engine's last-line resolution looks the ZIP, state and city up in
// the AMS-II data. Until that stage is installed (engine_stages.h), and for
// the diagnostics, this reading stands in for it: it takes the ZIP from the
// form of the last token, the state from a state code or name before it,
// and the city from the words before the state on the last line, as the
// resolution does with a city it cannot look up. Nothing is checked against
// the data: a well-formed ZIP counts as found.
//
// Works on the record it is given (the calling thread's).
#pragma once

struct thread_record;

// Reads the last line, runs pub28_analysis with its state code, sets the
// last delivery token and trims the token lists. Returns 1 when a ZIP was
// found; otherwise 0 with OBSERVATION STATE (neither ZIP nor state), CITY
// (no ZIP) or CITY_NOISE (the city would begin at the first token), and the
// chosen index CHOSEN_STOPPED.
int lastline_from_tokens(thread_record& r);
