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
// The ZIPs that the street searches cover, the order of their rows and
// the urbanization condition of a street search are held as values (keys
// and named choices), never as SQL: only the statement builder
// (lookup_sql.h) turns them into statement text.
//
// Thread-safety: a scope belongs to one thread; nothing here is shared.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Reads a comma list of decimal keys as FetchAMSII_CD writes it ("7" or
// "7,12,30"; each key 0 to 2147483647) into out. Returns the number of
// keys: 0 for the empty text, -1 for anything else (a malformed list, or
// more keys than out holds).
int parse_key_list(std::string_view text, std::span<int> out);

// A list of record keys, each 0 or more, at most N, in the order given.
template <std::size_t N>
class key_list {
 public:
  // Replaces the list with keys. False, leaving the list empty, when a
  // key is negative or there are more than N.
  bool assign(std::span<const int> keys) {
    size_ = 0;
    if (keys.size() > N) return false;
    for (const int k : keys) {
      if (k < 0) return false;
    }
    for (const int k : keys) keys_[size_++] = k;
    return true;
  }
  // Replaces the list with a comma list (parse_key_list); the empty text
  // gives the empty list. False, leaving the list empty, when malformed.
  bool assign_text(std::string_view text) {
    const int n = parse_key_list(text, keys_);
    size_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    return n >= 0;
  }
  void clear() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  std::span<const int> keys() const { return {keys_.data(), size_}; }

 private:
  std::array<int, N> keys_{};
  std::size_t size_ = 0;
};

// The ZIPs that the street searches of the current context cover.
class zip_selection {
 public:
  enum class kind : std::uint8_t {
    none,        // no ZIP: the searches find nothing, without a statement
    one_zip,     // one ZIP key
    zip_keys,    // a list of ZIP keys (never empty: an empty list is none)
    city_group,  // the ZIPs of a city group
  };
  static constexpr std::size_t kMostZips = 1024;

  kind which() const { return which_; }
  bool empty() const { return which_ == kind::none; }
  int zip_key() const { return key_; }                                // one_zip
  int group() const { return key_; }                                  // city_group, 0 or more
  std::span<const int> zip_keys() const { return zip_keys_.keys(); }  // zip_keys

  // Each setter replaces the selection; when it returns false the
  // selection is none.
  void clear();
  // One ZIP key; false when negative.
  bool select_zip(int zip_key);
  // A list of ZIP keys (none when empty); false when a key is negative or
  // there are more than kMostZips.
  bool select_zip_keys(std::span<const int> keys);
  // A comma list of ZIP keys as FetchAMSII_CD gives it (none when empty);
  // false when malformed or longer than kMostZips keys.
  bool select_zip_key_list(std::string_view comma_list);
  // The ZIPs of a city group, given as stored (the engine may keep it
  // negative): its absolute value is kept. False for INT_MIN.
  bool select_group(int group);

 private:
  kind which_ = kind::none;
  int key_ = -1;
  key_list<kMostZips> zip_keys_;
};

// The order of the street rows of a search.
enum class zip_order : std::uint8_t {
  none,           // as the server gives them (one ZIP)
  by_service,     // by the streets' svc
  nearest_first,  // by the distance of the ZIP key from the context's ZIP key, then svc
};

// The condition of a street search on the streets' urbanization key
// (str.apu), in Puerto Rico: the streets of the address's urbanizations,
// or the others.
struct urbanization_condition {
  enum class kind : std::uint8_t {
    none,     // no condition
    within,   // apu is one of the keys
    outside,  // apu is none of the keys, or NULL
  };
  static constexpr std::size_t kMostKeys = 64;
  kind which = kind::none;
  key_list<kMostKeys> keys;
};

struct lookup_scope {
  static constexpr std::size_t kKeyListSize = 1024;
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

  // The street searches of the context: its scope kind, the ZIPs they
  // cover (none until the engine selects some) and the order of their
  // rows; nearest_first measures from order_zip_key (by svc alone when it
  // is -1).
  int scope_kind = kCityGroup;
  zip_selection zips;
  zip_order order = zip_order::none;
  int order_zip_key = -1;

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

// Makes the search the one ZIP key zip_key as the address's resolved ZIP:
// scope kind one ZIP, zip_key and zip_resolved set, the ZIP as the area,
// rows unordered.
void lookup_scope_search_one_zip(lookup_scope& scope, int zip_key);
