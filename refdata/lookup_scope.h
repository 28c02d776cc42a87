// The lookup scope: what the reference-data lookups read about the address
// being matched and the search under way.
//
// The street, highrise, alias, ZIP-move, firm and non-postal lookups work
// in the finance area and the ZIP context that the matching engine chose
// for the current search, and some compare with words of the address. The
// engine's thread record embeds one lookup_scope, fills it before each
// search and binds it for its thread, so that this layer never needs the
// engine. A thread that binds none gets a private scope of its own (every
// key -1, every text empty), allocated on first use.
//
// Writers: SetFno (finance_area.h) writes the current state key, city key,
// group and service flags; the engine writes everything else. Puerto Rico
// mode is not kept here: the lookups read the common context's puerto_rico
// flag (common/thread_context.h), which the engine already keeps.
//
// Thread-safety: a scope belongs to one thread; nothing here is shared.
#pragma once

#include <cstddef>
#include <span>

struct lookup_scope {
  static constexpr std::size_t kKeyListSize = 1024;
  static constexpr std::size_t kZipConditionSize = 4096;
  static constexpr std::size_t kOrderSize = 64;
  static constexpr std::size_t kCityWordsSize = 129;  // 128 characters and NUL
  static constexpr std::size_t kNumberSize = 11;      // a primary number of at most 10 characters
  static constexpr std::size_t kWordSize = 129;

  // Scope kinds of the search context (one per kind of ZIP selection).
  static constexpr int kCityGroup = 0;
  static constexpr int kFinanceNumber = 1;
  static constexpr int kCityKeys = 2;
  static constexpr int kZipKeys = 3;
  static constexpr int kOneZip = 4;

  // The current search (SetFno writes these four).
  int state_key = -1;   // `ape` of the search; -1 none
  int city_key = -1;    // -1 when city_keys lists the cities instead
  int city_group = -1;  // may be stored negative; statements use its absolute value
  // One character per `svc` bit 1, 2, 4, 8, 16, 32 and 128 of the finance
  // area's ZIPs: 'X' when some ZIP has the bit, else a blank.
  char service_flags[8] = "       ";
  char city_keys[kKeyListSize] = {};  // comma list of city keys, used when city_key is -1

  // The address's ZIP.
  int zip_key = -1;           // `apz` of the address's ZIP; -1 none
  bool zip_resolved = false;  // the last line resolved zip_key
  int zip_move_state = -1;    // state key whose zmv table holds the address's ZIP; -1 none

  // The ZIP selection of the street searches: kind, condition text (a
  // whole WHERE clause over the column apz, e.g. "WHERE apz IN (3,4)") and
  // its ORDER BY text (may be empty).
  int scope_kind = kCityGroup;
  char zip_condition[kZipConditionSize] = {};
  char order_clause[kOrderSize] = {};

  // Words of the address.
  char zip4_addon[5] = {};                // the current ZIP+4 add-on, 4 digits or empty
  char primary_number[kNumberSize] = {};  // the address's primary number, for alias ranges
  char city_words[kCityWordsSize] = {};   // the city tokens joined by single blanks
  bool city_words_too_long = false;       // they did not fit in 128 characters
  // Puerto Rico mode: the unit word and the extra word that a street name
  // made only of prefix words may take (pr_name_append empties the one it
  // takes).
  char pr_unit_word[kWordSize] = {};
  char pr_extra_word[kWordSize] = {};

  // The firm of the address, for the firm fetch.
  bool has_firm_name = false;  // the address has a firm name
  bool no_firm_mark = false;   // set by candidate scoring: firm rows are not wanted unscored
};

// The calling thread's scope: the bound one, else the thread's own,
// allocated on the thread's first call (throws std::bad_alloc when that
// fails).
lookup_scope& thread_lookup_scope();

// Binds scope for the calling thread (nullptr returns to the thread's
// own). The caller keeps it alive while it is bound.
void bind_thread_lookup_scope(lookup_scope* scope) noexcept;

// Sets city_words to the words joined by single blanks; more than 128
// characters leave it empty with city_words_too_long set.
void lookup_scope_set_city_words(lookup_scope& scope, std::span<const char* const> words);

// The absolute value of the current group.
int lookup_scope_group(const lookup_scope& scope);
