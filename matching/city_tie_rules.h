// The rules that decide between two cities of equal score found for one
// city text, and the non-postal lookups they rest on.
//
// The functions work on the calling thread's connection. A lookup that
// fails in the database is logged with the name of the failed call and sets
// r.data_failure; the rule then decides nothing.
#pragma once

struct thread_record;

// One city of a tie.
struct city_candidate {
  const char* name;  // the city or non-postal name
  int name_key;      // its cnm
  int city_key;      // its apc; -1 for a non-postal name
};

enum city_tie_outcome : int {
  CITY_TIE_OPEN = 0,  // no rule separates them
  CITY_TIE_ROW = 1,   // the new row wins
  CITY_TIE_BEST = 2,  // the best so far stays
};

// Decides a tie between the new row and the best so far, by the first rule
// that separates them:
//   1. real run (probe 0) with a ZIP found: the one whose name is the ZIP's
//      city name (zip_cz), or whose name has non-postal rows that lie in
//      the ZIP's city (apc_in_npc_list);
//   2. a postal city over a non-postal name;
//   3. real run, both names with non-postal rows: the higher
//      mailing_name_rank.
// The rules run as one cascade: a ZIP that names neither (or both) leaves
// the tie to the next rule.
int city_tie_break(thread_record& r, int probe, bool zip_found, int state_key, const city_candidate& row,
                   const city_candidate& best);

// The number of non-postal (npc_N) rows of the name key in the state; -1
// when the count failed (logged, data_failure set).
int npc_name_rows(thread_record& r, int name_key, int state_key);

// 1 when the city key is among the cities of the ZIPs of the non-postal
// name key (NPApcList); 0 when not or when the lookup failed ("NPApcList()"
// logged, data_failure set).
int apc_in_npc_list(thread_record& r, int name_key, int city_key, int state_key);

// How the non-postal rows of the name rank as a mailing name: -1 when the
// name has 29 characters or more or holds anything but letters, digits and
// blanks; 0 when the state has no non-postal row of that name (or the
// lookup failed: "ApzMailingName()" logged, data_failure set); 10 when it
// has rows, 5 when one of them may be used as the mailing city.
int mailing_name_rank(thread_record& r, const char* name, int state_key);
