// City names by name, by pattern, then by sound.
//
// CityByName looks for the rows of a state's cities (cty_N with cnm) and
// non-postal names (npc_N with cnm) that a city text names: by equality,
// or as a LIKE pattern when the text holds '%' or '_'; when nothing is
// found that way, by the sound of the name (the phonetic columns sx1 and
// sx2, the similar-name set, then the name scorer of the engine).
//
// Method codes:
//   1   found by name or pattern       2   found by sound (scored rows)
//   6   nothing found                  7   more than 128 rows counted or accepted
//  -1   a count failed                 -2  the city select failed
//  -3   the non-postal select failed   -4  the sound select failed
//  -5   the scored city select failed (also when the name scorer is not set)
//  -6   the scored non-postal select failed
// A failure is logged with the method as code, the statement and the name
// of the routine that failed ("CountAMSII()", "eval_fetch()",
// "FetchAMSII()", "simset_load()"); it is never read as "nothing found".
//
// Thread-safety: the calling thread's connection, buffers and similar-name
// set only.
#pragma once

// The rows are scored rows (scored_fetch.h) in the thread's scored-rows
// buffer, returned: name, name key, city key (empty for non-postal names),
// and for method 2 the score line. *rows is their number (0 unless the
// method is 1 or 2); *method the method code. last_city_token is the
// anchor and limit token of the sound step's scoring.
char* CityByName(int last_city_token, const char* name, int state_key, int* rows, int* method);
