// The lookup of a whole city text by name: exact, as a LIKE pattern, or by
// sound (CityByName), and the choice among the rows it gives.
#pragma once

#include <cstdint>

struct thread_record;

// Looks the city text up in the state and chooses the best row. *first and
// *last give the text's token range and receive the chosen row's (exact
// rows cover the whole text). Scores: exact rows 100; rows found by sound
// their name score, less 10 (when above 49) for a row that starts after
// the text's first token and less 10 more for one that ends before its
// last token. Rows of equal score: fcmn_closer to the text, then the tie
// rules (city_tie_rules.h; zip_found: the address has a ZIP). The result
// is the best score plus 5 when the row starts after the text's first
// token and plus 5 more when it ends before its last; 0 when nothing was
// found (also for too many rows, a failed lookup: "CityByName()" logged,
// data_failure set, or a malformed row: "ERROR: is_city_name(mbuf)" and
// the address logged, data_failure set). *postal and *nonpostal, and
// work_cz, as city_pick_finish (city_pick.h); a real-run tie that no rule
// separates gives the negated result.
int is_city_name(thread_record& r, int probe, bool zip_found, int state_key, const char* text, int* first, int* last,
                 std::uint8_t* postal, std::uint8_t* nonpostal);
