// The state of the searches of one address: the current search context,
// token usage, the positions a candidate takes, the key lists of the
// phonetic searches, the street strategy, alias and ZIP-move lists, the
// unique-ZIP table and the firm word workspace.
//
// The searches rewrite these per context or per search. The parts with a
// per-address start value say so; default-constructed is that start.
#pragma once

#include <cstdint>

#include "matching/cityzip.h"
#include "matching/input_token.h"

// The usage value and lock of one token.
struct usage_pair {
  std::uint8_t value;
  std::uint8_t lock;
};

// City groups of the ZIP contexts whose pass-1 token usage is kept.
constexpr int SAVED_USAGE_ROWS = 16;

// The input tokens a candidate takes, and how often each is taken. Reset
// per search (positions -1, counts 0) and per address.
struct usage_positions {
  std::int8_t postdir = -1;  // a later-round match is stored as -2 - token
  std::int8_t predir = -1;
  std::int8_t suffix = -1;
  std::int8_t primary_first = -1;
  std::int8_t primary_last = -1;
  std::int8_t urb_first = -1;
  std::int8_t urb_last = -1;
  std::int8_t noise = -1;  // first token of leading noise before the last line
  std::int8_t unit[2] = {-1, -1};
  std::int8_t secondary_first[2] = {-1, -1};
  std::int8_t secondary_last[2] = {-1, -1};
  std::uint8_t taken[MAX_TOKENS] = {};  // 0 never, 1 once, 166 dual exemption, other several
  std::uint8_t unused_count = 0;
  std::uint8_t trailing_marker = 0;
  // Usage counts of the taken bytes.
  std::uint8_t never = 0;
  std::uint8_t once = 0;
  std::uint8_t dual = 0;
  std::uint8_t several = 0;
  std::int8_t dual_token = -1;
  std::int8_t suffix_substitution = -1;
};

// The current search context. The ZIPs and the order of the street
// searches are the lookup scope's typed selection (refdata/lookup_scope.h),
// which only the statement builder turns into SQL.
struct search_context {
  std::uint8_t first_context;
  std::uint8_t alternate_zip;
  std::uint8_t single_zip;
  char city_key_list[1024];  // city-key list text of the last line
};

// The outputs of the finance-number lookup (SetFno).
struct finance_context {
  char service_flags[8];  // one character per svc bit 1, 2, 4, 8, 16, 32, 128
  std::uint8_t flags[7];
};

// Key list of the phonetic street search.
struct street_key_state {
  std::int16_t keys[9];
  std::uint8_t key_tokens[9];
  std::uint8_t key_count;
  std::int16_t row_counts[2][9];
  // 1 where key column c's key i was too common in the context and is
  // counted and fetched in the written ZIP alone (key_count).
  std::uint8_t in_written_zip[2][9];
  std::uint8_t priority;
  std::uint8_t tries;
  std::int8_t range[2];
  std::int16_t used_keys[MAX_TOKENS];
  std::uint8_t fewest_words[MAX_TOKENS];
  std::uint8_t most_words[MAX_TOKENS];
};

// Key list of the city search.
struct city_key_state {
  std::int16_t keys[9];
  std::uint8_t key_tokens[9];
  std::uint8_t key_count;
  std::uint8_t passes;
  std::int16_t used_keys[MAX_TOKENS];
  std::int16_t row_counts[2][2][9];  // per key column, table (cty, npc) and key
  // Diagnostic mode: the key counts of the last real search, as
  // cty_key_count writes them (cut to fit).
  char count_text[1024];
};

// One alias row.
struct alias_entry {
  int street_key;
  int zip_key;
  char predir[3];
  char street[29];
  char suffix[5];
  char postdir[3];
  char low[11];
  char high[11];
  char odd_even[2];
  char name[65];
};
constexpr int ALIAS_LIST_SIZE = 32;

// One ZIP move: the ZIP a street's (or route's) numbers moved to.
struct zip_move_entry {
  char zip[6];
  char street[29];
  char odd_even[2];
  char low[11];
  char high[11];
};
// The ZIP-move lookups refuse 128 rows or more, so a list holds every row
// they admit.
constexpr int ZIP_MOVE_LIST_SIZE = 127;

// One row of the unique-ZIP table.
struct unique_zip_entry {
  int street_key;  // -1 none
  int firm_key;    // -1 none
  char addon_low[5];
  char addon_high[5];
  char carrier_route[5];
  char record_type[2];
  std::uint8_t is_default;
};
constexpr int UNIQUE_ZIP_SIZE = 256;

// The street strategy's state.
struct street_strategy_state {
  std::int8_t alternate_kind;
  std::uint8_t pr_mode;
  int pr_word_score;
  std::uint8_t stage;  // 0 none, 1-5 while Pub28Strategy tries its stages
  std::uint8_t found;
  std::uint8_t alias_stage;
  std::uint8_t retry;
  std::int8_t secondary_tokens[2];  // the secondary token pair
  std::uint8_t has_unit;            // cleared while a street variant drops the unit
  int suitelink_street_key;         // the keys SuiteLink looks up for a highrise or firm default
  int suitelink_zip_key;
  int generic_alias_count;
  int ranged_alias_count;
  alias_entry generic_alias[ALIAS_LIST_SIZE];
  alias_entry ranged_alias[ALIAS_LIST_SIZE];
};

// State of the PO box, rural route, general delivery and military searches.
struct record_type_search_state {
  std::uint8_t box_continues;   // the next token belongs to the box number
  std::uint8_t military_extra;
  std::uint8_t rural_found;
  std::int8_t military_unit_first;
  std::int8_t military_unit_last;
  std::uint8_t leftover_flag;  // words follow the form on its line (leftovers.h)
  char leftover_text[65];      // the words a form search took as leftovers
};

// The per-address scalars of the searches; default-constructed is the
// start of an address.
struct search_counts {
  std::uint8_t street_moves = 0;  // entries of the street ZIP-move list
  std::uint8_t rural_moves = 0;   // entries of the rural ZIP-move list
  int unique_zip_count = 0;       // unique-ZIP table rows
  std::uint8_t unique_zip_mode = 0;
  int unique_zip_result = 0;      // result of the unique-ZIP search
  std::uint8_t unsaved_groups = 0;  // city groups past SAVED_USAGE_ROWS, searched with cleared usage
};

struct search_state {
  search_counts counts;
  usage_positions positions;
  std::uint8_t kind_taken[MAX_TOKENS];  // tokens taken by the current Publication 28 kind
  usage_pair usage[MAX_TOKENS];         // token usage
  // The token usage saved after pass 1 for each city group of the
  // contexts (usage_rows.h), one row per group up to SAVED_USAGE_ROWS.
  usage_pair saved_usage[SAVED_USAGE_ROWS][MAX_TOKENS];
  search_context context;
  cityzip_record search_cz;
  finance_context finance;
  street_key_state street_keys;
  city_key_state city_keys;
  street_strategy_state street;
  record_type_search_state record_type;
  zip_move_entry street_zip_moves[ZIP_MOVE_LIST_SIZE];
  zip_move_entry rural_zip_moves[ZIP_MOVE_LIST_SIZE];
  unique_zip_entry unique_zip[UNIQUE_ZIP_SIZE];
};
