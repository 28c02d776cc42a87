#include "matching/zip_contexts.h"

#include <cstdio>
#include <memory>

#include "matching/lastline_search_lists.h"
#include "matching/lastline_zip.h"
#include "matching/record_text.h"
#include "matching/resolve_status.h"
#include "matching/search_fno.h"
#include "matching/thread_record.h"
#include "matching/usage_rows.h"
#include "refdata/lookup_sql.h"
#include "refdata/zip_state_lookups.h"

namespace {

// Last-line classes that choose the contexts (lastline_class_table.cc).
constexpr int kCityWithoutZip = 10;
constexpr int kNonPostalWithoutZip = 11;
constexpr int kZipWithoutCity = 20;
constexpr int kZipInCity = 21;
constexpr int kSameFinance = 22;
constexpr int kUniqueZip =
    23; // also "Zip and City differ": both search the ZIP first
constexpr int kUniqueZipNonPostal = 26;

constexpr int kPassResolveThreshold = 96;

// The finance numbers of the city: the keys of its finance list, which
// holds every finance number of the city.
int city_finance_count(const thread_record& r) {
  int finances[city_search_lists_out::kMostEntries];
  const int n = parse_key_list(r.city_cz.finance_list, finances);
  if (n > 0) return n;
  // A non-postal city has no finance list of its own: its finance numbers
  // are those of the rows that name it.
  return r.city_cz.npc_finances > 0 ? r.city_cz.npc_finances : 0;
}

void write_city_key_list(thread_record& r, int city_key) {
  std::snprintf(r.search.context.city_key_list,
                sizeof r.search.context.city_key_list, "%d", city_key);
}

// Makes the current context what the strategies read, with its flags.
void begin_context(thread_record& r, bool first, bool alternate) {
  r.search.search_cz = r.work_cz;
  r.search.context.first_context = first ? 1 : 0;
  r.search.context.alternate_zip = alternate ? 1 : 0;
}

// One search of a context alone: cleared usage, level 0.
bool search_alone(thread_record& r) {
  clear_token_usage(r);
  return search_fno(r, PASS_ORDINARY, 0) != 0;
}

// The ZIP-move step after the search of a ZIP's context: the ZIPs its
// streets moved to. True when settled.
bool search_street_moves(thread_record& r) {
  return r.search.counts.street_moves > 0 && search_moved_zips(r) != 0;
}

// Makes ZIP zip (five digits) the current context as the moved-ZIP and
// dropped-ZIP searches take it. 1 done; 0 when the data do not hold the
// ZIP; -1 after a failed lookup (logged).
int zip_text_context(thread_record& r, const char* zip, bool first) {
  zip_city_state found;
  const int rc = Zip2CtyState(zip, &found);
  if (rc < 0) {
    sql_log(rc, "fx()", "Zip2CtyState()");
    r.data_failure = 1;
    return -1;
  }
  if (rc == 0)
    return 0;
  r.work_cz = r.zip_cz;
  take_zip_city_state(r.work_cz, found);
  copy_text(r.work_cz.zip_code, sizeof r.work_cz.zip_code, zip);
  r.work_cz.city_score = r.city_cz.city_score;
  r.work_cz.kind = lookup_scope::kOneZip;
  begin_context(r, first, true);
  return 1;
}

bool stop_flag_set(const thread_record& r) {
  return r.lastline.unique_search[1] != 0 || r.words.street_stop != 0;
}

// The current context takes city group i of the lists: its group, its
// city key (or -1 and its city-key list), its finance number (or -1 and
// its finance list), the city's name and single ZIP, and kind.
void group_context(thread_record& r, const city_search_lists_out& lists, int i,
                   int kind) {
  const city_search_group& g = lists.groups[i];
  const city_search_entry& e = lists.entries[g.first_entry];
  cityzip_record& cz = r.work_cz;
  cz.city_group = e.group;
  copy_text(r.search.context.city_key_list,
            sizeof r.search.context.city_key_list, g.city_keys);
  int name_key = e.city_key;
  if (g.city_key_count >= 2) {
    cz.city_key = -1;
    int keys[city_search_group::kListSize / 2];
    if (parse_key_list(g.city_keys, keys) > 0)
      name_key = keys[0];
  } else {
    cz.city_key = e.city_key;
  }
  copy_text(cz.finance_list, sizeof cz.finance_list, g.finances);
  if (g.finance_count >= 2) {
    cz.finance_number = -1;
    cz.several_finance = 1;
  } else {
    cz.finance_number = e.finance;
  }
  fill_city_name(r, name_key, cz.state_key);
  cz.kind = kind;
  if (kind == lookup_scope::kZipKeys) {
    copy_text(cz.npc_zip_key_list, sizeof cz.npc_zip_key_list,
              r.city_cz.npc_zip_key_list);
  }
}

// How the two passes over the city groups go.
enum class group_passes {
  // The ZIP's and the city's groups: group 0 searches at level 0, and its
  // settled result or a stop flag ends the pass.
  zip_and_city,
  // The city's groups: every group at the pass's level, resolve_status
  // (threshold 96) after each pass.
  city_groups,
};

// Both passes over the groups from `start`: group 0 begins a pass as its
// first context; pass 1 clears each group's usage and saves it after the
// search, pass 2 restores it. kind_of gives a group's context kind.
// Returns true when the address is settled.
template <typename KindOf>
bool search_groups(thread_record& r, const city_search_lists_out& lists,
                   int start, KindOf kind_of, group_passes how) {
  const bool zip_and_city = how == group_passes::zip_and_city;
  for (int pass = 1; pass <= 2; ++pass) {
    for (int i = start; i < lists.group_count; ++i) {
      group_context(r, lists, i, kind_of(i));
      if (i == 0) {
        begin_context(r, true, false);
      } else {
        r.search.search_cz = r.work_cz; // later groups' strategies read their
                                        // own group, not group 0's
        r.search.context.first_context = 0;
      }
      if (pass == 2) {
        restore_token_usage(r, i);
      } else {
        clear_token_usage(r);
      }
      const int level = i == 0 && zip_and_city ? 0 : pass;
      const bool settled = search_fno(r, PASS_ORDINARY, level) != 0;
      if (i == 0 && zip_and_city && settled)
        return true;
      if (pass == 1)
        save_token_usage(r, i);
      if (i == 0 && zip_and_city && r.search.counts.street_moves > 0) {
        if (search_moved_zips(r) != 0)
          return true;
        city_context(r); // the moved ZIPs' contexts took its place
      }
      if (i == 0 && zip_and_city && stop_flag_set(r))
        break;
    }
    if (!zip_and_city && resolve_status(r, kPassResolveThreshold) != 0)
      return true;
  }
  return false;
}

// The unique ZIP alone (classes 23 and 26). True when settled.
bool search_unique_zip(thread_record& r, int lastline_class) {
  r.work_cz = r.zip_cz;
  r.work_cz.city_score = r.city_cz.city_score;
  r.work_cz.kind = lookup_scope::kOneZip;
  begin_context(r, true, true);
  if (lastline_class == kUniqueZip)
    return search_alone(r) || search_street_moves(r);
  if (r.work_cz.zip_key >= 0) {
    write_city_key_list(r, r.work_cz.city_key);
    (void)search_alone(
        r); // as the class-11 searches follow, its result is not taken
  }
  return search_street_moves(r);
}

// Classes 21 to 25: the ZIP's and the city's groups; a city without
// finance numbers is searched alone instead, except in class 22.
void search_zip_and_city(thread_record& r, int lastline_class,
                         bool city_finance) {
  if (!city_finance && lastline_class != kSameFinance) {
    city_context(r);
    r.work_cz.kind = r.work_cz.several_finance != 0
                         ? lookup_scope::kFinanceNumber
                         : lookup_scope::kCityGroup;
    begin_context(r, true, false);
    write_city_key_list(r, r.work_cz.city_key);
    if (!search_alone(r) && !search_street_moves(r))
      (void)resolve_status(r, 0);
    return;
  }
  const auto lists = std::make_unique<city_search_lists_out>();
  (void)city_search_lists(r, true, r.city_cz.city_key >= 0, lists.get());
  city_context(r);
  const bool one_key = lists->city_key_count == 1;
  const auto kind_of = [one_key](int i) {
    if (one_key)
      return lookup_scope::kCityGroup;
    return i == 0 ? lookup_scope::kCityKeys : lookup_scope::kZipKeys;
  };
  if (search_groups(r, *lists, 0, kind_of, group_passes::zip_and_city))
    return;
  (void)resolve_status(r, 0);
}

// Class 11, and class 10 with finance numbers (`city`).
void search_city_groups(thread_record& r, bool city, bool no_zip) {
  const auto lists = std::make_unique<city_search_lists_out>();
  (void)city_search_lists(r, false, city, lists.get());
  r.work_cz = r.city_cz;
  if (no_zip)
    r.work_cz.zip_key = -1;
  int start = 0;
  const bool several_keys = lists->city_key_count > 1;
  if (city) {
    if (lists->group_count > 0)
      group_context(r, *lists, 0,
                    several_keys ? lookup_scope::kCityKeys
                                 : lookup_scope::kCityGroup);
    begin_context(r, true, false);
    if (search_alone(r))
      return;
    start = 1;
  }
  const auto kind_of = [several_keys](int) {
    return several_keys ? lookup_scope::kZipKeys : lookup_scope::kCityGroup;
  };
  if (search_groups(r, *lists, start, kind_of, group_passes::city_groups))
    return;
  (void)resolve_status(r, 0);
}

// Clears what the searches of the previous address left in the context.
void reset_contexts(thread_record& r) {
  r.search.context = search_context{};
  r.scope.zips.clear();
  r.scope.order = zip_order::none;
  r.scope.order_zip_key = -1;
}

} // namespace

void city_context(thread_record& r) {
  r.work_cz = r.city_cz;
  r.work_cz.zip_key = r.zip_cz.zip_key;
  copy_text(r.work_cz.zip_code, sizeof r.work_cz.zip_code, r.zip_cz.zip_code);
}

namespace {

// Searches each ZIP of a ZIP-move list once (search_moved_zips); the list
// is taken whole first, as every search rewrites it. `first` makes each ZIP
// a first context, whose record-type searches run.
int search_move_list(thread_record& r, const zip_move_entry* list, std::uint8_t& list_count, bool first) {
  const int count = list_count < ZIP_MOVE_LIST_SIZE ? list_count : ZIP_MOVE_LIST_SIZE;
  char zips[ZIP_MOVE_LIST_SIZE][ZIP_SIZE];
  for (int i = 0; i < count; ++i)
    copy_text(zips[i], sizeof zips[i], list[i].zip);
  list_count = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && same_text(zips[i], zips[i - 1]))
      continue;
    const int made = zip_text_context(r, zips[i], first);
    if (made < 0)
      break;
    if (made > 0 && search_fno(r, PASS_MOVED_ZIP, 0) != 0)
      return 1;
  }
  return 0;
}

} // namespace

int search_moved_zips(thread_record& r) {
  return search_move_list(r, r.search.street_zip_moves, r.search.counts.street_moves, false);
}

int search_moved_zips_rural(thread_record& r) {
  // The route moved: its search, which runs in a first context only, must
  // run in the ZIP it moved to. A moved ZIP is a one-ZIP context, where the
  // route query is always built, so no further move is followed.
  return search_move_list(r, r.search.rural_zip_moves, r.search.counts.rural_moves, true);
}

int search_dropped_zip(thread_record& r) {
  const int t = r.analysis.state_token;
  if (t < 0)
    return 0;
  char token[TOKEN_TEXT_SIZE];
  copy_text(token, sizeof token, r.tokens[t].text);
  zip_form form;
  if (!read_zip_form(token, sizeof token, &form) ||
      zip_text_context(r, form.zip, true) != 1)
    return 0;
  return search_fno(r, PASS_DROPPED_ZIP, 0) != 0 ? 1 : 0;
}

void search_contexts(thread_record& r) {
  reset_contexts(r);
  int lastline_class = r.lastline.lastline_class;
  // A: the city's own groups are searched (class 10 with finance numbers);
  // B: its ZIP key is not searched (a unique ZIP not valid for the city).
  bool no_zip = false;
  if (lastline_class == kUniqueZip || lastline_class == kUniqueZipNonPostal) {
    if (search_unique_zip(r, lastline_class))
      return;
    lastline_class =
        lastline_class == kUniqueZip ? kCityWithoutZip : kNonPostalWithoutZip;
    no_zip = true;
  } else if (r.lastline.unique_zip_city_invalid != 0) {
    no_zip = true;
  }
  const bool city_finance = city_finance_count(r) > 0;
  // Searched once, before the city's contexts of either class.
  if ((lastline_class == kCityWithoutZip ||
       lastline_class == kNonPostalWithoutZip) &&
      r.lastline.zip_dropped != 0 && search_dropped_zip(r) != 0)
    return;
  if (lastline_class == kCityWithoutZip && !city_finance) {
    r.work_cz = r.city_cz;
    if (no_zip)
      r.work_cz.zip_key = -1;
    r.work_cz.kind = r.work_cz.several_finance != 0
                         ? lookup_scope::kFinanceNumber
                         : lookup_scope::kCityGroup;
    write_city_key_list(r, r.work_cz.city_key);
    begin_context(r, true, false);
    if (search_alone(r))
      return;
  } else if (lastline_class == kCityWithoutZip ||
             lastline_class == kNonPostalWithoutZip) {
    search_city_groups(r, lastline_class == kCityWithoutZip, no_zip);
    return;
  } else if (lastline_class == kZipWithoutCity) {
    r.work_cz = r.zip_cz;
    r.work_cz.kind = r.lastline.city_from_tokens != 0 ? lookup_scope::kOneZip
                     : r.work_cz.several_finance != 0
                         ? lookup_scope::kFinanceNumber
                         : lookup_scope::kCityGroup;
    begin_context(r, true, false);
    write_city_key_list(r, r.work_cz.city_key);
    if (search_alone(r) || search_street_moves(r))
      return;
  } else if (lastline_class >= kZipInCity) {
    search_zip_and_city(r, lastline_class, city_finance);
    return;
  }
  (void)resolve_status(r, 0);
}
