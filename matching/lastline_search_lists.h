// The finance-number and city-key lists of the searches of a resolved last
// line: which cities, groups and finance numbers the ZIP contexts cover.
#pragma once

#include <cstddef>

struct thread_record;

// One city of the searches.
struct city_search_entry {
  int city_key;
  int group;
  int finance;
};

// The cities of one city group.
struct city_search_group {
  static constexpr std::size_t kListSize = 256;
  int first_entry = 0;             // index of its first entry
  char finances[kListSize] = {};   // its distinct finance numbers, "%d" joined by ","
  int finance_count = 0;
  char city_keys[kListSize] = {};  // its distinct city keys
  int city_key_count = 0;
};

// What city_search_lists gives. About 40 kB: keep it off small stacks.
struct city_search_lists_out {
  static constexpr int kMostEntries = 256;
  static constexpr int kMostGroups = 64;
  static constexpr std::size_t kListSize = 1024;
  city_search_entry entries[kMostEntries] = {};
  int entry_count = 0;
  int dropped = 0;                 // entries or list items beyond the room here, left out
  char city_keys[kListSize] = {};  // every distinct city key, "%d" joined by ","
  int city_key_count = 0;
  int finance_count = 0;           // distinct finance numbers
  city_search_group groups[kMostGroups];
  int group_count = 0;
};

// Builds the lists from r's last line: with use_zip an entry of zip_cz's
// city; with use_city one entry of city_cz's city per finance number (its
// finance list, or its one finance number); then one entry per item of
// city_cz's three parallel non-postal lists (city keys, groups, finance
// numbers), which always count since a non-postal city has no city key of
// its own. While city_valid_for_zip is set only entries of the ZIP's
// finance number stay. Entries are grouped by city group in order of first
// appearance. Returns the number of groups.
int city_search_lists(const thread_record& r, bool use_zip, bool use_city, city_search_lists_out* out);
