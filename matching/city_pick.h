// The best city of one city search (by name or by keys) and how a search
// hands it over to the work record.
#pragma once

#include <cstdint>

#include "matching/city_tie_rules.h"
#include "matching/cityzip.h"

struct thread_record;

// A city name that matched fewer tokens than the city text: its score
// drops by the penalty for each end it leaves out, and the search's result
// gives back the bonus.
constexpr int CITY_PARTIAL_PENALTY = 10;
constexpr int CITY_PARTIAL_BONUS = 5;

// The city a search holds as its best so far.
struct city_pick {
  int score = 0;  // 0: none yet
  int first = -1;  // the tokens it matched
  int last = -1;
  int name_key = -1;  // cnm
  int city_key = -1;  // apc; -1 for a non-postal name
  char name[CITY_NAME_SIZE] = {};
  bool open_tie = false;  // another city of the same score that no rule separates

  city_candidate candidate() const { return {name, name_key, city_key}; }
};

// Ends a search whose best is `best` and whose result is `result` (the
// best's score with the search's own additions): sets *postal and
// *nonpostal (the name has non-postal rows) of the best; in a probe writes
// the best's name into work_cz's city name and returns result; in a real
// run returns -result for an open tie, else sets work_cz to city_cz with
// the best city (city key, name and name key when postal; non-postal name
// and key when it has non-postal rows) and city score result, and returns
// result. No best (score 0): 0, flags 0, nothing written.
int city_pick_finish(thread_record& r, int probe, int state_key, const city_pick& best, int result,
                     std::uint8_t* postal, std::uint8_t* nonpostal);
