/*
 * Builds the city, finance and group lists that a search by city uses. entry_builder first gathers
 * flat entries of city key, group and finance number from the ZIP, the city and the non-postal
 * names; group_entries then folds them into lists without duplicates. Whatever exceeds a fixed
 * size is left out and counted in dropped, so a caller can tell that the lists are incomplete.
 */
#include "matching/lastline_search_lists.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "common/words.h"
#include "matching/thread_record.h"
#include "refdata/lookup_scope.h"

namespace {

// Adds key to a comma list unless it is there already; false when it was
// there. A key that does not fit is left out and counted in *dropped.
bool add_distinct(char* list, std::size_t size, int* count, int key, int* dropped) {
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%d", key);
  if (fcmn_in_list(text, list, ',') != 0) return false;
  const std::size_t used = std::strlen(list);
  // Adding 345 to "12" needs 2 + 1 + 3 = 6 characters, and the size must be at least 7 to leave
  // room for the terminator.
  const std::size_t need = used + (used > 0 ? 1 : 0) + static_cast<std::size_t>(n);
  if (need >= size) {
    ++*dropped;
    return false;
  }
  std::snprintf(list + used, size - used, used > 0 ? ",%s" : "%s", text);
  ++*count;
  return true;
}

// Keeps a reference to the record and the caller's pointer, so both must outlive the builder.
class entry_builder {
 public:
  entry_builder(const thread_record& r, city_search_lists_out* out) : r_(r), out_(out) {}

  void add(int city_key, int group, int finance) {
    // Once the city is valid for the ZIP, only entries with the ZIP's finance number count. The
    // others are filtered out on purpose and do not raise dropped.
    if (r_.lastline.city_valid_for_zip != 0 && finance != r_.zip_cz.finance_number) return;
    if (out_->entry_count == city_search_lists_out::kMostEntries) {
      ++out_->dropped;
      return;
    }
    out_->entries[out_->entry_count++] = {city_key, group, finance};
  }

  // A city with three finance numbers gives three entries with the same key and group; one with an
  // empty list gives a single entry with its own number.
  void add_city(const cityzip_record& city) {
    int finances[city_search_lists_out::kMostEntries];
    const int n = parse_key_list(city.finance_list, finances);
    if (n < 0) ++out_->dropped;  // more finance numbers than entries: the city's own stands for them
    if (n <= 0) {
      add(city.city_key, city.city_group, city.finance_number);
      return;
    }
    for (int i = 0; i < n; ++i) add(city.city_key, city.city_group, finances[i]);
  }

  void add_nonpostal(const cityzip_record& city) {
    int keys[city_search_lists_out::kMostEntries];
    int groups[city_search_lists_out::kMostEntries];
    int finances[city_search_lists_out::kMostEntries];
    int n = parse_key_list(city.npc_city_key_list, keys);
    // A key list that is too long is dropped whole and counts once, however many keys it held.
    if (n < 0) {
      ++out_->dropped;
      n = 0;
    }
    const int g = parse_key_list(city.npc_group_list, groups);
    const int f = parse_key_list(city.npc_finance_list, finances);
    // The three lists are read in step; an item missing from the group or
    // finance list reads as none (-1).
    for (int i = 0; i < n; ++i) add(keys[i], i < g ? groups[i] : -1, i < f ? finances[i] : -1);
  }

 private:
  const thread_record& r_;
  city_search_lists_out* out_;
};

// Entries (5, 1, 300), (6, 1, 300) and (7, 2, 400), as key, group and finance, give three city
// keys, two finance numbers and two groups; group 1 lists 300 once and the keys 5 and 6.
void group_entries(city_search_lists_out* out) {
  // Serves only to count distinct finance numbers; the list itself is not handed out.
  char finances[city_search_lists_out::kListSize] = {};
  for (int i = 0; i < out->entry_count; ++i) {
    const city_search_entry& e = out->entries[i];
    if (e.city_key >= 0) {
      add_distinct(out->city_keys, sizeof out->city_keys, &out->city_key_count, e.city_key, &out->dropped);
    }
    if (e.finance >= 0) add_distinct(finances, sizeof finances, &out->finance_count, e.finance, &out->dropped);
    int g = 0;
    while (g < out->group_count && out->entries[out->groups[g].first_entry].group != e.group) ++g;
    if (g == out->group_count) {
      // The entry's key and finance number are already in the overall lists here; only its group
      // is lost.
      if (g == city_search_lists_out::kMostGroups) {
        ++out->dropped;
        continue;
      }
      out->groups[g] = city_search_group{};
      // A group is known by its first entry, whose group number the search above compares.
      out->groups[g].first_entry = i;
      ++out->group_count;
    }
    city_search_group& group = out->groups[g];
    if (e.finance >= 0) {
      add_distinct(group.finances, sizeof group.finances, &group.finance_count, e.finance, &out->dropped);
    }
    if (e.city_key >= 0) {
      add_distinct(group.city_keys, sizeof group.city_keys, &group.city_key_count, e.city_key, &out->dropped);
    }
  }
}

}  // namespace

int city_search_lists(const thread_record& r, bool use_zip, bool use_city, city_search_lists_out* out) {
  *out = city_search_lists_out{};
  entry_builder entries(r, out);
  // Added first, so with use_zip the ZIP's group is always group 0; its entry passes the finance
  // filter by definition.
  if (use_zip) entries.add(r.zip_cz.city_key, r.zip_cz.city_group, r.zip_cz.finance_number);
  if (use_city) entries.add_city(r.city_cz);
  // Non-postal entries are added whatever use_city says. With no entries at all the result is 0.
  entries.add_nonpostal(r.city_cz);
  group_entries(out);
  return out->group_count;
}
