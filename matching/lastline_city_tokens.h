// The city of the last line taken from the tokens as they stand, when no
// city of the reference data was found but the address names one.
#pragma once

struct thread_record;

// True when the address has more than one line and neither the ZIP token
// nor the state's first token begins its line: the words before them on
// that line are then the city.
bool city_tokens_apply(const thread_record& r);

// Takes the city: the tokens from the first of its line to the token
// before the state (without a state token, before the ZIP) become the city
// tokens, city_name and city_text; city_from_tokens is set, the postal
// flags cleared, the delivery part ends before the city and zip_cz's city
// score becomes 100. Returns false, with the city tokens -1 and nothing
// else changed, when the city would end at token 0 (CITY_NOISE).
bool take_city_from_tokens(thread_record& r);
